// The macro machine's registers, its stack and its errors.
//
// The image is a byte space of addresses 0 to kMacroImageLast held by the
// loader (files/kv_loader_macro.h); the machine takes its memory once per
// open and checks every access against it: a read, write, jump or fetch
// outside the image is error 81, and nothing is read or written. The stack
// lies in the image from the stack base up to kMacroImageLast; a push that
// would end above it is error 76, a pop below the base error 77, and nothing
// moves. After the first error of a run the macro ends: later pushes and
// errors of the same step change nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "files/kv_loader_macro.h"

namespace krvn {

// Run states.
inline constexpr uint8_t kEvmStepping = 0;
inline constexpr uint8_t kEvmHalted = 1;
inline constexpr uint8_t kEvmKeysQueued = 2;
inline constexpr uint8_t kEvmEnded = 3;

// Machine errors (message numbers).
inline constexpr int32_t kEvmErrStackFull = 76;
inline constexpr int32_t kEvmErrStackEmpty = 77;
inline constexpr int32_t kEvmErrIndex = 80;
inline constexpr int32_t kEvmErrAddress = 81;
inline constexpr int32_t kEvmErrNoOpcode = 82;
inline constexpr int32_t kEvmErrAbort = 1228;
inline constexpr int32_t kEvmErrDivZero = 1540;
// The longest error-line text.
inline constexpr size_t kEvmErrorWidth = 81;

// The machine's registers: one block, swapped with the other per-drawing
// globals when the active drawing window changes, so that each window keeps
// its own macro.
struct EvmRegisters {
  int32_t evm_pc;
  int32_t evm_fp;
  int32_t evm_sp;
  int32_t evm_stackbase;
  int32_t evm_stacklimit;
  int32_t evm_line;
  int32_t evm_line2;
  int32_t evm_image;      // the loader's handle of the open image
  void* evm_libhandle;    // the loaded macro library; null when none
  uint8_t* evm_memory;    // the open image's bytes
  uint8_t evm_runstate;
  uint8_t evm_opcode;
  bool evm_isopen;
  bool evm_stepping;
  bool evm_showhints;
  bool evm_tempdrawn;
  bool evm_errorshown;    // an error of this run is on the error line
};
extern EvmRegisters EvmRegs;

bool evm_fetchop();
// Copies n code bytes from the program counter and advances it; error 81
// and zeros when they leave the image.
void evm_fetch(void* buffer, int32_t n);
bool evm_push(const void* bytes, int32_t n);
// A failed pop delivers zeros.
bool evm_pop(void* bytes, int32_t n);
void evm_error(int32_t n);
// Ends the macro with a text of its own on the error line (the line marker
// appended), as an error does.
void evm_error_text(const std::string& text);
void evm_setpc(int32_t pc);
void evm_setstack(int32_t base);
// The frame of a routine (level) levels out from the running one: the
// static link (the long at frame - 4) followed that many times.
int32_t evm_frame(uint16_t level);

// The machine's registers of a fresh program: nothing open, hints shown.
void EvmRegistersReset();
// A macro is open or its library loaded.
bool MacroActive();
// The open macro steps on or has keys queued.
bool MacroRunning();

// ---- the stack, inline for the opcodes ----

// True when n bytes fit above the stack pointer; else error 76.
inline bool EvmPushRoom(int32_t n) {
  const EvmRegisters& r = EvmRegs;
  if (r.evm_errorshown) return false;
  if (!r.evm_memory) {
    evm_error(kEvmErrAddress);
    return false;
  }
  if (n < 0 || r.evm_sp >= r.evm_stacklimit || r.evm_sp > r.evm_stacklimit - n) {
    evm_error(kEvmErrStackFull);
    return false;
  }
  return true;
}
// True when n bytes lie above the stack base; else error 77.
inline bool EvmPopRoom(int32_t n) {
  const EvmRegisters& r = EvmRegs;
  if (r.evm_errorshown) return false;
  if (!r.evm_memory) {
    evm_error(kEvmErrAddress);
    return false;
  }
  if (n < 0 || r.evm_sp <= r.evm_stackbase || r.evm_sp - n < r.evm_stackbase) {
    evm_error(kEvmErrStackEmpty);
    return false;
  }
  return true;
}

template <typename T>
inline bool EvmPush(T v) {
  if (!EvmPushRoom(static_cast<int32_t>(sizeof(T)))) return false;
  EvmRegisters& r = EvmRegs;
  std::memcpy(r.evm_memory + r.evm_sp, &v, sizeof(T));
  r.evm_sp += static_cast<int32_t>(sizeof(T));
  return true;
}

template <typename T>
inline T EvmPop() {
  T v{};
  if (!EvmPopRoom(static_cast<int32_t>(sizeof(T)))) return v;
  EvmRegisters& r = EvmRegs;
  r.evm_sp -= static_cast<int32_t>(sizeof(T));
  std::memcpy(&v, r.evm_memory + r.evm_sp, sizeof(T));
  return v;
}

// The frame of (level): the running one's without a walk.
inline int32_t EvmFrame(uint16_t level) {
  const EvmRegisters& r = EvmRegs;
  if (level == 0) return r.evm_fp;
  if (level == 1 && r.evm_memory && r.evm_fp >= 4 && r.evm_fp <= kMacroImageSize) {
    int32_t frame;
    std::memcpy(&frame, r.evm_memory + r.evm_fp - 4, sizeof frame);
    return frame;
  }
  return evm_frame(level);
}

// A double as the single the image holds: 0 when it does not fit.
inline float EvmToSingle(double v) {
  constexpr double kLargest = 3.40282346638528859812e+38;  // FLT_MAX
  return v >= -kLargest && v <= kLargest ? static_cast<float>(v) : 0.0f;  // NaN fails both
}

// An inline operand of the code stream.
template <typename T>
inline T EvmOperand() {
  EvmRegisters& r = EvmRegs;
  T v{};
  if (r.evm_memory && r.evm_pc >= 0 && r.evm_pc <= kMacroImageSize - static_cast<int32_t>(sizeof(T))) {
    std::memcpy(&v, r.evm_memory + r.evm_pc, sizeof(T));
    r.evm_pc += static_cast<int32_t>(sizeof(T));
  } else {
    evm_fetch(&v, static_cast<int32_t>(sizeof(T)));
  }
  return v;
}

}  // namespace krvn
