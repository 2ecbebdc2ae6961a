#include "macro/machine/opcodes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "commands/function_labels.h"
#include "commands/status_readouts.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "geometry/vectors.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_dialogs.h"
#include "macro/machine/machine_registers.h"
#include "macro/machine/system_variables.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

EvmRegisters& Regs() { return EvmRegs; }

// ---- the one-piece steps ----
//
// The common opcodes first try their whole step in one piece: the stack
// pointer and the program counter read once, the checks of all their pops,
// pushes and operands folded into one comparison each, and the registers
// written once. Checked one value at a time, every pop and push stored the
// stack pointer and read it back, and that chain, not the arithmetic, set
// the pace of a macro. When any check could fail the opcode takes its
// general path from the start, so an error, its order and what the step
// leaves behind are the general path's.

// True when the step can pop (pop) bytes and then push (push) bytes without
// an error: none shown yet, the image there, the pops above the stack base
// and the pushes below the limit.
inline bool StackFits(const EvmRegisters& r, int32_t sp, int32_t pop, int32_t push) {
  if (r.evm_errorshown || !r.evm_memory) return false;
  const int64_t rest = static_cast<int64_t>(sp) - pop;
  if (pop > 0 && rest < r.evm_stackbase) return false;
  if (push > 0 && rest > static_cast<int64_t>(r.evm_stacklimit) - push) return false;
  return true;
}

// True when n operand bytes at pc lie in the image.
inline bool CodeFits(const EvmRegisters& r, int32_t pc, int32_t n) {
  return r.evm_memory && pc >= 0 && pc <= kMacroImageSize - n;
}

// True when n > 0 bytes at address lie in the image.
inline bool ImageFits(int64_t address, int32_t n) { return n > 0 && address >= 0 && address <= kMacroImageSize - n; }

template <typename T>
inline T ReadAt(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
template <typename T>
inline void WriteAt(uint8_t* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

// The frame of level 0 or 1 when it needs no check that could fail.
inline bool NearFrame(const EvmRegisters& r, uint16_t level, int32_t& frame) {
  if (level == 0) {
    frame = r.evm_fp;
    return true;
  }
  if (level == 1 && r.evm_fp >= 4 && r.evm_fp <= kMacroImageSize) {
    frame = ReadAt<int32_t>(r.evm_memory + r.evm_fp - 4);
    return true;
  }
  return false;
}

// ---- integers, reals and bytes ----

template <typename T, typename F>
[[gnu::noinline]] void EvmBinaryChecked(F f) {
  const T b = EvmPop<T>();
  const T a = EvmPop<T>();
  EvmPush<T>(f(a, b));
}

template <typename T, typename F>
void EvmBinary(F f) {
  constexpr int32_t w = sizeof(T);
  EvmRegisters& r = Regs();
  const int32_t sp = r.evm_sp;
  if (!StackFits(r, sp, 2 * w, w)) return EvmBinaryChecked<T>(f);
  uint8_t* const top = r.evm_memory + sp;
  WriteAt<T>(top - 2 * w, static_cast<T>(f(ReadAt<T>(top - 2 * w), ReadAt<T>(top - w))));
  r.evm_sp = sp - w;
}

// Reals travel as singles and are computed as doubles.
double PopReal() { return EvmPop<float>(); }
void PushReal(double v) { EvmPush<float>(EvmToSingle(v)); }

template <typename F>
[[gnu::noinline]] void EvmRealBinaryChecked(F f) {
  const double b = PopReal();
  const double a = PopReal();
  PushReal(f(a, b));
}

template <typename F>
void EvmRealBinary(F f) {
  EvmRegisters& r = Regs();
  const int32_t sp = r.evm_sp;
  if (!StackFits(r, sp, 8, 4)) return EvmRealBinaryChecked(f);
  uint8_t* const top = r.evm_memory + sp;
  const double a = ReadAt<float>(top - 8);
  const double b = ReadAt<float>(top - 4);
  WriteAt<float>(top - 8, EvmToSingle(f(a, b)));
  r.evm_sp = sp - 4;
}

template <typename F>
[[gnu::noinline]] void EvmRealUnaryChecked(F f) {
  PushReal(f(PopReal()));
}

template <typename F>
void EvmRealUnary(F f) {
  EvmRegisters& r = Regs();
  const int32_t sp = r.evm_sp;
  if (!StackFits(r, sp, 4, 4)) return EvmRealUnaryChecked(f);
  uint8_t* const top = r.evm_memory + sp;
  WriteAt<float>(top - 4, EvmToSingle(f(static_cast<double>(ReadAt<float>(top - 4)))));
}

template <typename T, typename F>
[[gnu::noinline]] void EvmCompareChecked(F f) {
  const T b = EvmPop<T>();
  const T a = EvmPop<T>();
  evm_pushbool(f(a, b));
}

template <typename T, typename F>
void EvmCompare(F f) {
  constexpr int32_t w = sizeof(T);
  EvmRegisters& r = Regs();
  const int32_t sp = r.evm_sp;
  if (!StackFits(r, sp, 2 * w, 1)) return EvmCompareChecked<T>(f);
  uint8_t* const top = r.evm_memory + sp;
  const bool v = f(ReadAt<T>(top - 2 * w), ReadAt<T>(top - w));
  top[-2 * w] = v ? 1 : 0;
  r.evm_sp = sp - 2 * w + 1;
}

int16_t Wrap16(int32_t v) { return static_cast<int16_t>(v); }

// The low 16 bits of an integral real; non-finite reals give 0.
int16_t Low16OfReal(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(static_cast<int32_t>(std::fmod(v, 65536.0)));
}

void OpAddi(int32_t&) { EvmBinary<int16_t>([](int16_t a, int16_t b) { return Wrap16(a + b); }); }
void OpSubi(int32_t&) { EvmBinary<int16_t>([](int16_t a, int16_t b) { return Wrap16(a - b); }); }
void OpMuli(int32_t&) { EvmBinary<int16_t>([](int16_t a, int16_t b) { return Wrap16(a * b); }); }

// Integer and byte division by zero end the macro like a real one.
template <typename T>
void EvmDivide(bool remainder) {
  const T b = EvmPop<T>();
  const T a = EvmPop<T>();
  if (Regs().evm_errorshown) return;
  if (b == 0) {
    evm_error(kEvmErrDivZero);
    return;
  }
  const int32_t q = remainder ? static_cast<int32_t>(a) % b : static_cast<int32_t>(a) / b;
  EvmPush<T>(static_cast<T>(q));
}

void OpDivi(int32_t&) { EvmDivide<int16_t>(false); }
void OpModi(int32_t&) { EvmDivide<int16_t>(true); }
void OpNegi(int32_t&) { EvmPush<int16_t>(Wrap16(-EvmPop<int16_t>())); }
void OpAbsi(int32_t&) {
  const int16_t v = EvmPop<int16_t>();
  EvmPush<int16_t>(Wrap16(v < 0 ? -v : v));
}
void OpNothing(int32_t&) {}

void OpAddr(int32_t&) { EvmRealBinary([](double a, double b) { return a + b; }); }
void OpSubr(int32_t&) { EvmRealBinary([](double a, double b) { return a - b; }); }
void OpMulr(int32_t&) { EvmRealBinary([](double a, double b) { return a * b; }); }
void OpDivr(int32_t&) {
  const double b = PopReal();
  if (Regs().evm_errorshown) return;
  if (b == 0.0) {
    evm_error(kEvmErrDivZero);
    return;
  }
  const double a = PopReal();
  PushReal(a / b);
}
// The top value is the dividend.
void OpModr(int32_t&) { EvmRealBinary([](double r1, double r2) { return r2 - r1 * std::trunc(r2 / r1); }); }
void OpNegr(int32_t&) { EvmRealUnary([](double v) { return -v; }); }
void OpAbsr(int32_t&) { EvmRealUnary([](double v) { return std::fabs(v); }); }

void OpAddb(int32_t&) { EvmBinary<uint8_t>([](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + b); }); }
void OpSubb(int32_t&) { EvmBinary<uint8_t>([](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a - b); }); }
void OpMulb(int32_t&) { EvmBinary<uint8_t>([](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b); }); }
void OpDivb(int32_t&) { EvmDivide<uint8_t>(false); }
void OpModb(int32_t&) { EvmDivide<uint8_t>(true); }
void OpNegb(int32_t&) { EvmPush<uint8_t>(static_cast<uint8_t>(-EvmPop<uint8_t>())); }

void OpGti(int32_t&) { EvmCompare<int16_t>([](int16_t a, int16_t b) { return a > b; }); }
void OpLti(int32_t&) { EvmCompare<int16_t>([](int16_t a, int16_t b) { return a < b; }); }
void OpGei(int32_t&) { EvmCompare<int16_t>([](int16_t a, int16_t b) { return a >= b; }); }
void OpLei(int32_t&) { EvmCompare<int16_t>([](int16_t a, int16_t b) { return a <= b; }); }
void OpGtr(int32_t&) { EvmCompare<float>([](float a, float b) { return a > b; }); }
void OpLtr(int32_t&) { EvmCompare<float>([](float a, float b) { return a < b; }); }
void OpGer(int32_t&) { EvmCompare<float>([](float a, float b) { return a >= b; }); }
void OpLer(int32_t&) { EvmCompare<float>([](float a, float b) { return a <= b; }); }
void OpGtb(int32_t&) { EvmCompare<uint8_t>([](uint8_t a, uint8_t b) { return a > b; }); }
void OpLtb(int32_t&) { EvmCompare<uint8_t>([](uint8_t a, uint8_t b) { return a < b; }); }
void OpGeb(int32_t&) { EvmCompare<uint8_t>([](uint8_t a, uint8_t b) { return a >= b; }); }
void OpLeb(int32_t&) { EvmCompare<uint8_t>([](uint8_t a, uint8_t b) { return a <= b; }); }

// ---- blocks, jumps and memory ----

// Pops two n-byte values; true when they are equal byte for byte.
bool EvmBlocksEqual(int32_t n) {
  if (!EvmPopRoom(n) || !EvmPopRoom(2 * n)) return false;
  EvmRegisters& r = Regs();
  r.evm_sp -= 2 * n;
  return std::memcmp(r.evm_memory + r.evm_sp, r.evm_memory + r.evm_sp + n, static_cast<size_t>(n)) == 0;
}

void OpEqblk(int32_t&) {
  const int32_t n = EvmOperand<uint16_t>();
  const bool eq = EvmBlocksEqual(n);
  evm_pushbool(eq);
}
void OpNeblk(int32_t&) {
  const int32_t n = EvmOperand<uint16_t>();
  const bool eq = EvmBlocksEqual(n);
  evm_pushbool(!eq);
}
void OpNot(int32_t&) { evm_pushbool(EvmPop<uint8_t>() == 0); }

void EvmJumpIf(bool condition, int32_t target) {
  if (condition) Regs().evm_pc = target;
}
// The conditional jumps in one piece; false when they need the general path.
inline bool JumpIfInPiece(bool onTrue) {
  EvmRegisters& r = Regs();
  const int32_t pc = r.evm_pc;
  const int32_t sp = r.evm_sp;
  if (!CodeFits(r, pc, 4) || !StackFits(r, sp, 1, 0)) return false;
  const bool condition = r.evm_memory[sp - 1] != 0;
  r.evm_pc = condition == onTrue ? ReadAt<int32_t>(r.evm_memory + pc) : pc + 4;
  r.evm_sp = sp - 1;
  return true;
}

[[gnu::noinline]] void JumpIfChecked(bool onTrue) {
  const int32_t target = EvmOperand<int32_t>();
  EvmJumpIf((EvmPop<uint8_t>() != 0) == onTrue, target);
}
void OpJf(int32_t&) {
  if (!JumpIfInPiece(false)) JumpIfChecked(false);
}
void OpJnever(int32_t&) {
  EvmOperand<int32_t>();
  EvmPop<uint8_t>();
}
void OpJt(int32_t&) {
  if (!JumpIfInPiece(true)) JumpIfChecked(true);
}
void OpJmp(int32_t&) { Regs().evm_pc = EvmOperand<int32_t>(); }
void OpJind(int32_t&) { Regs().evm_pc = EvmPop<int32_t>(); }

// Copies n bytes inside the image; the common widths without a call.
void ImageCopy(uint8_t* to, const uint8_t* from, int32_t n) {
  switch (n) {
    case 1: *to = *from; return;
    case 2: { uint16_t v; std::memcpy(&v, from, 2); std::memcpy(to, &v, 2); return; }
    case 4: { uint32_t v; std::memcpy(&v, from, 4); std::memcpy(to, &v, 4); return; }
    default: if (n > 0) std::memmove(to, from, static_cast<size_t>(n)); return;
  }
}

// Pushes n bytes of the image at address: the push and the source are
// checked once before the move.
void EvmLoad(int32_t n, int64_t address) {
  if (Regs().evm_errorshown || !EvmPushRoom(n)) return;
  EvmRegisters& r = Regs();
  if (n > 0 && (address < 0 || address > kMacroImageSize - n)) {
    evm_error(kEvmErrAddress);
    return;
  }
  ImageCopy(r.evm_memory + r.evm_sp, r.evm_memory + address, n);
  r.evm_sp += n;
}

// Moves the top n bytes to address, checked once before the move.
void EvmStore(int32_t n, int64_t address) {
  if (Regs().evm_errorshown || !EvmPopRoom(n)) return;
  EvmRegisters& r = Regs();
  if (n > 0 && (address < 0 || address > kMacroImageSize - n)) {
    evm_error(kEvmErrAddress);
    return;
  }
  r.evm_sp -= n;
  ImageCopy(r.evm_memory + address, r.evm_memory + r.evm_sp, n);
}

void OpLdind(int32_t&) {
  const int32_t n = EvmOperand<int16_t>();
  const int32_t a = EvmPop<int32_t>();
  EvmLoad(n, a);
}
void OpLdabs(int32_t&) {
  const int32_t n = EvmOperand<int16_t>();
  const int32_t a = EvmOperand<int32_t>();
  EvmLoad(n, a);
}
void OpStind(int32_t&) {
  const int32_t n = std::max<int32_t>(EvmOperand<int16_t>(), 1);
  const int32_t a = EvmPop<int32_t>();
  EvmStore(n, a);
}
void OpStabs(int32_t&) {
  const int32_t n = EvmOperand<int16_t>();
  const int32_t a = EvmOperand<int32_t>();
  EvmStore(n, a);
}
// The three 16-bit operands of op_ldvar and op_stvar in one read.
struct VarOperands {
  int16_t n;
  uint16_t level;
  uint16_t offset;
};
VarOperands FetchVarOperands() {
  EvmRegisters& r = Regs();
  VarOperands v;
  if (r.evm_memory && r.evm_pc >= 0 && r.evm_pc <= kMacroImageSize - 6) {
    std::memcpy(&v, r.evm_memory + r.evm_pc, 6);
    r.evm_pc += 6;
  } else {
    uint8_t bytes[6];
    evm_fetch(bytes, 6);
    std::memcpy(&v, bytes, 6);
  }
  return v;
}
static_assert(sizeof(VarOperands) == 6);

// The offset of op_ldvar is signed, that of op_stvar unsigned. The
// variable's address is formed in 64 bits: a frame link read from a damaged
// image may lie near the top of the 32-bit range, and the sum must then
// fail the image check, not wrap.
[[gnu::noinline]] void LdvarChecked() {
  const VarOperands v = FetchVarOperands();
  EvmLoad(v.n, static_cast<int64_t>(EvmFrame(v.level)) + static_cast<int16_t>(v.offset));
}
[[gnu::noinline]] void StvarChecked() {
  const VarOperands v = FetchVarOperands();
  EvmStore(v.n, static_cast<int64_t>(EvmFrame(v.level)) + v.offset);
}
// The size and the image address of a variable step's operands (n, level,
// offset) when they need no check that could fail: the operands in the
// image, a near frame and the variable inside the image. A load takes its
// offset signed, a store unsigned, as their general paths read them.
template <typename Offset>
bool VarFits(const EvmRegisters& r, int32_t pc, int32_t& n, int64_t& address) {
  if (!CodeFits(r, pc, 6)) return false;
  const uint8_t* const code = r.evm_memory + pc;
  n = ReadAt<int16_t>(code);
  int32_t frame = 0;
  if (!NearFrame(r, ReadAt<uint16_t>(code + 2), frame)) return false;
  address = static_cast<int64_t>(frame) + ReadAt<Offset>(code + 4);
  return ImageFits(address, n);
}

void OpLdvar(int32_t&) {
  EvmRegisters& r = Regs();
  const int32_t pc = r.evm_pc;
  const int32_t sp = r.evm_sp;
  int32_t n = 0;
  int64_t address = 0;
  if (VarFits<int16_t>(r, pc, n, address) && StackFits(r, sp, 0, n)) {
    ImageCopy(r.evm_memory + sp, r.evm_memory + address, n);
    r.evm_sp = sp + n;
    r.evm_pc = pc + 6;
    return;
  }
  LdvarChecked();
}
void OpStvar(int32_t&) {
  EvmRegisters& r = Regs();
  const int32_t pc = r.evm_pc;
  const int32_t sp = r.evm_sp;
  int32_t n = 0;
  int64_t address = 0;
  if (VarFits<uint16_t>(r, pc, n, address) && StackFits(r, sp, n, 0)) {
    ImageCopy(r.evm_memory + address, r.evm_memory + sp - n, n);
    r.evm_sp = sp - n;
    r.evm_pc = pc + 6;
    return;
  }
  StvarChecked();
}

template <typename T>
[[gnu::noinline]] void PushOperandChecked() {
  EvmPush(EvmOperand<T>());
}
// Pushes the inline operand of T.
template <typename T>
void EvmPushOperand() {
  constexpr int32_t w = sizeof(T);
  EvmRegisters& r = Regs();
  const int32_t pc = r.evm_pc;
  const int32_t sp = r.evm_sp;
  if (!CodeFits(r, pc, w) || !StackFits(r, sp, 0, w)) return PushOperandChecked<T>();
  WriteAt<T>(r.evm_memory + sp, ReadAt<T>(r.evm_memory + pc));
  r.evm_sp = sp + w;
  r.evm_pc = pc + w;
}
void OpPushi(int32_t&) { EvmPushOperand<int16_t>(); }
void OpPushl(int32_t&) { EvmPushOperand<int32_t>(); }
void OpPushr(int32_t&) { EvmPushOperand<float>(); }
void OpPushb(int32_t&) { EvmPushOperand<uint8_t>(); }
void OpPusha(int32_t&) { EvmPushOperand<int32_t>(); }
void OpAddofs(int32_t&) {
  const int32_t n = EvmOperand<int16_t>();
  EvmPush<int32_t>(EvmPop<int32_t>() + n);
}
void OpHalt(int32_t&) { Regs().evm_runstate = kEvmHalted; }

[[gnu::noinline]] void CallChecked() {
  EvmRegisters& r = Regs();
  const int32_t target = EvmOperand<int32_t>();
  const uint16_t level = EvmOperand<uint16_t>();
  const int32_t link = EvmFrame(level);
  if (r.evm_errorshown) return;
  if (!EvmPushRoom(12)) return;
  EvmPush(r.evm_fp);
  EvmPush(link);
  r.evm_fp = r.evm_sp;
  EvmPush(r.evm_pc);
  r.evm_pc = target;
}

void OpCall(int32_t&) {
  EvmRegisters& r = Regs();
  const int32_t pc = r.evm_pc;
  const int32_t sp = r.evm_sp;
  int32_t near = 0;
  if (CodeFits(r, pc, 6) && NearFrame(r, ReadAt<uint16_t>(r.evm_memory + pc + 4), near) &&
      StackFits(r, sp, 0, 12)) {
    uint8_t* const top = r.evm_memory + sp;
    WriteAt<int32_t>(top, r.evm_fp);
    WriteAt<int32_t>(top + 4, near);
    WriteAt<int32_t>(top + 8, pc + 6);
    r.evm_fp = sp + 8;
    r.evm_sp = sp + 12;
    r.evm_pc = ReadAt<int32_t>(r.evm_memory + pc);
    return;
  }
  CallChecked();
}

// The return of a routine whose frame lies at evm_fp, dropping n bytes of
// arguments. A frame pointer that does not leave room for the frame below
// it, or lies outside the image, ends the macro and changes nothing.
void EvmReturn(int32_t n) {
  EvmRegisters& r = Regs();
  const int32_t fp = r.evm_fp;
  const int64_t sp = static_cast<int64_t>(fp) - n - 8;
  if (sp < r.evm_stackbase || sp > r.evm_stacklimit) {
    evm_error(kEvmErrStackEmpty);
    return;
  }
  if (fp < 8 || fp > kMacroImageSize - 4) {
    evm_error(kEvmErrAddress);
    return;
  }
  int32_t pc = 0;
  int32_t callerFp = 0;
  std::memcpy(&pc, r.evm_memory + fp, sizeof pc);
  std::memcpy(&callerFp, r.evm_memory + fp - 8, sizeof callerFp);
  r.evm_sp = static_cast<int32_t>(sp);
  r.evm_pc = pc;
  r.evm_fp = callerFp;
  if (pc == 0) r.evm_runstate = kEvmEnded;
}

void OpRet(int32_t&) { EvmReturn(EvmOperand<uint16_t>()); }

void OpRetval(int32_t&) {
  EvmRegisters& r = Regs();
  const int32_t size = EvmOperand<uint16_t>();
  const int32_t n = EvmOperand<uint16_t>();
  if (r.evm_errorshown || !EvmPopRoom(size)) return;
  const int32_t top = r.evm_sp;
  r.evm_sp -= size;
  EvmReturn(n);
  if (r.evm_errorshown) return;
  if (!EvmPushRoom(size)) return;
  std::memmove(r.evm_memory + r.evm_sp, r.evm_memory + top - size, static_cast<size_t>(size));
  r.evm_sp += size;
}

void OpAbort(int32_t&) {
  Regs().evm_runstate = kEvmEnded;
  evm_error(kEvmErrAbort);
}
void OpMini(int32_t&) { EvmBinary<int16_t>([](int16_t a, int16_t b) { return std::min(a, b); }); }
void OpMove(int32_t&) {
  const int32_t count = EvmPop<int16_t>();
  const int32_t dst = EvmPop<int32_t>();
  const int32_t src = EvmPop<int32_t>();
  if (!Regs().evm_errorshown) evm_move(src, dst, count);
}

[[gnu::noinline]] void DupChecked() {
  EvmRegisters& r = Regs();
  const int32_t n = EvmOperand<int16_t>();
  if (n <= 0) {
    if (r.evm_sp + n < r.evm_stackbase) {
      evm_error(kEvmErrStackEmpty);
      return;
    }
    r.evm_sp += n;
    return;
  }
  if (r.evm_sp - n < r.evm_stackbase) {
    evm_error(kEvmErrStackEmpty);
    return;
  }
  EvmLoad(n, r.evm_sp - n);
}

void OpDup(int32_t&) {
  EvmRegisters& r = Regs();
  const int32_t pc = r.evm_pc;
  const int32_t sp = r.evm_sp;
  if (CodeFits(r, pc, 2)) {
    const int32_t n = ReadAt<int16_t>(r.evm_memory + pc);
    if (ImageFits(static_cast<int64_t>(sp) - n, n) && StackFits(r, sp, n, 0) && StackFits(r, sp, 0, n)) {
      ImageCopy(r.evm_memory + sp, r.evm_memory + sp - n, n);
      r.evm_sp = sp + n;
      r.evm_pc = pc + 2;
      return;
    }
  }
  DupChecked();
}

void OpAdjsp(int32_t&) {
  EvmRegisters& r = Regs();
  const int64_t sp = static_cast<int64_t>(r.evm_sp) + EvmOperand<int16_t>();
  if (sp < r.evm_stackbase) {
    evm_error(kEvmErrStackEmpty);
    return;
  }
  if (sp > r.evm_stacklimit) {
    evm_error(kEvmErrStackFull);
    return;
  }
  r.evm_sp = static_cast<int32_t>(sp);
}

void OpIndex(int32_t&) {
  const int32_t size = EvmOperand<int16_t>();
  const int32_t offset = EvmOperand<int16_t>();
  const int32_t index = EvmPop<int16_t>();
  const int32_t high = EvmPop<int16_t>();
  const int32_t low = EvmPop<int16_t>();
  const int32_t base = EvmPop<int32_t>();
  if (Regs().evm_errorshown) return;
  if (index < low || index > high) {
    evm_error(kEvmErrIndex);
    return;
  }
  // Formed in 32 bits: an array of more than 32 KiB stays addressable.
  const int32_t address = static_cast<int32_t>(static_cast<int64_t>(base) + static_cast<int64_t>(index - low) * size + offset);
  EvmPush(address);
}

void OpVaraddr(int32_t&) {
  const uint16_t level = EvmOperand<uint16_t>();
  const uint16_t offset = EvmOperand<uint16_t>();
  // Formed in 32 bits, as op_index forms its address: a wrapped address
  // fails where it is used.
  EvmPush<int32_t>(static_cast<int32_t>(static_cast<int64_t>(EvmFrame(level)) + offset));
}

void OpLine(int32_t&) {
  EvmRegisters& r = Regs();
  r.evm_line = EvmOperand<uint16_t>();
  r.evm_line2 = EvmOperand<uint16_t>();
}

// ---- conversions ----

void OpSin(int32_t&) { EvmRealUnary([](double v) { return std::sin(v); }); }
void OpCos(int32_t&) { EvmRealUnary([](double v) { return std::cos(v); }); }
void OpArctan(int32_t&) { EvmRealUnary([](double v) { return std::atan(v); }); }
void OpRound(int32_t&) { EvmPush(Low16OfReal(std::nearbyint(PopReal()))); }
void OpTrunc(int32_t&) { EvmPush(Low16OfReal(std::trunc(PopReal()))); }
void OpItor(int32_t&) { PushReal(EvmPop<int16_t>()); }
void OpBtoi(int32_t&) { EvmPush<int16_t>(EvmPop<uint8_t>()); }
void OpItob(int32_t&) { EvmPush<uint8_t>(static_cast<uint8_t>(EvmPop<int16_t>())); }
void OpRadians(int32_t&) { EvmRealUnary([](double v) { return radians(v); }); }
void OpDegrees(int32_t&) { EvmRealUnary([](double v) { return degrees(v); }); }
void OpMinr(int32_t&) { EvmRealBinary([](double a, double b) { return std::min(a, b); }); }
void OpMaxr(int32_t&) { EvmRealBinary([](double a, double b) { return std::max(a, b); }); }
void OpVersion(int32_t&) { PushReal(Savevar.Get<int32_t>(0)); }

std::mt19937& EvmRandom() {
  static std::mt19937 generator;
  generator.seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}
void OpRandom(int32_t&) { PushReal(std::uniform_real_distribution<double>(0.0, 1.0)(EvmRandom())); }
void OpRandomi(int32_t&) {
  const int16_t range = EvmPop<int16_t>();
  if (range <= 0) {
    EvmRandom();
    EvmPush<int16_t>(0);
    return;
  }
  EvmPush<int16_t>(static_cast<int16_t>(std::uniform_int_distribution<int32_t>(0, range - 1)(EvmRandom())));
}

// ---- host routines ----

void OpKeys(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const std::string text = evm_rdstr(s.address, 255);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == 255) {
      if (i + 1 == text.size()) break;  // a trailing marker names no key
      keyqueue_put(static_cast<uint8_t>(text[++i]) + 256);
    } else {
      keyqueue_put(c);
    }
  }
  if (!Regs().evm_errorshown) Regs().evm_runstate = kEvmKeysQueued;
}
void OpLblsinit(int32_t&) { Lblsinit(); }
void OpLblson(int32_t&) { lblson(true); }
void OpRedraw(int32_t&) { SetDrawingChanged(0x40, false); }
void OpBeep(int32_t&) { MsgBeep(1); }
void OpWrtlyr(int32_t&) { wrtlyr(); }
void OpWrtscl(int32_t&) { wrtscl(); }
void OpRefresh(int32_t&) {
  if (evm_popbool()) SetDrawingChanged(0x250, false);
}
void OpScramble(int32_t&) {
  const bool forward = evm_popbool();
  const EvmStringArg key = evm_popstrarg();
  const EvmStringArg text = evm_popstrarg();
  if (Regs().evm_errorshown) return;
  std::string value = evm_rdstr(text.address, 255);
  EvmScramble(value, evm_rdstr(key.address, 255), forward);
  evm_wrstr(text.address, value, 255);
}

void OpNoEntry(int32_t&) { evm_error(kEvmErrNoOpcode); }

// ---- input requests and escapes ----

template <int32_t Menu>
void OpRequest(int32_t& menu) {
  menu = Menu;
}

void OpBuiltinProc(int32_t& menu) {
  if (evm_fetchop()) evm_builtin_proc(menu, Regs().evm_opcode);
}
void OpBuiltinFunc(int32_t& menu) {
  if (evm_fetchop()) evm_builtin_func(menu, Regs().evm_opcode);
}
void OpBuiltinCmd(int32_t& menu) {
  if (evm_fetchop()) evm_builtin_cmd(menu, Regs().evm_opcode);
}

std::array<EvmOpcode, 256> MakeOpcodeTable() {
  std::array<EvmOpcode, 256> t;
  t.fill(&OpNoEntry);
  const EvmOpcode machine[] = {
      &OpAddi, &OpSubi, &OpMuli, &OpDivi, &OpModi, &OpNegi, &OpAbsi,                           // 0-6
      &OpNothing, &OpNothing, &OpNothing, &OpNothing, &OpNothing, &OpNothing, &OpNothing,      // 7-13
      &OpAddr, &OpSubr, &OpMulr, &OpDivr, &OpModr, &OpNegr, &OpAbsr,                           // 14-20
      &OpAddb, &OpSubb, &OpMulb, &OpDivb, &OpModb, &OpNegb, &OpNothing,                        // 21-27
      &OpGti, &OpLti, &OpGei, &OpLei, &OpNothing, &OpNothing, &OpNothing, &OpNothing,          // 28-35
      &OpGtr, &OpLtr, &OpGer, &OpLer, &OpGtb, &OpLtb, &OpGeb, &OpLeb,                          // 36-43
      &op_sysvar_get, &op_sysvar_set,                                                          // 44-45
      &OpEqblk, &OpNeblk, &OpNot, &OpJf, &OpJnever, &OpJt, &OpJmp, &OpJind,                    // 46-53
      &OpLdind, &OpLdabs, &OpStind, &OpStabs, &OpLdvar, &OpStvar,                              // 54-59
      &OpPushi, &OpPushl, &OpPushr, &OpPushb, &OpPusha, &OpAddofs, &OpHalt,                    // 60-66
      &OpCall, &OpRet, &OpRetval, &OpAbort, &OpMini, &OpMove, &OpDup, &OpAdjsp, &OpIndex,      // 67-75
      &OpVaraddr, &OpLine,                                                                     // 76-77
  };
  static_assert(std::size(machine) == 78);
  for (size_t i = 0; i < std::size(machine); ++i) t[i] = machine[i];
  t[83] = &OpSin;
  t[84] = &OpCos;
  t[85] = &OpArctan;
  t[86] = &OpRound;
  t[87] = &OpTrunc;
  t[88] = &OpItor;
  t[99] = &OpKeys;
  t[117] = &OpBtoi;
  t[118] = &OpItob;
  t[120] = &OpRadians;
  t[121] = &OpDegrees;
  t[126] = &OpLblsinit;
  t[128] = &OpLblson;
  t[134] = &OpRedraw;
  t[149] = &OpBeep;
  t[179] = &OpMinr;
  t[180] = &OpMaxr;
  t[207] = &OpWrtlyr;
  t[208] = &OpWrtscl;
  t[232] = &OpRefresh;
  t[233] = &OpScramble;
  t[241] = &OpVersion;
  t[247] = &OpRandom;
  t[248] = &OpRandomi;
  t[245] = &op_showmsg;
  t[246] = &op_msgdlg;
  t[249] = &op_dlgitem;
  t[250] = &op_dlgget;
  t[251] = &op_dlgset;
  t[252] = &op_dlgshow;
  t[253] = &op_dlgcreate;
  t[254] = &op_dlgfree;
  t[255] = &op_dlgpoll;
  // No effect, and the placeholders of older releases.
  for (uint8_t op : {115, 116, 231, 132, 133, 135, 136, 137, 139, 142, 143, 144, 145}) t[op] = &OpNothing;
  t[229] = &OpNoEntry;
  t[92] = &OpRequest<2002>;
  t[93] = &OpRequest<2003>;
  t[94] = &OpRequest<2010>;
  t[95] = &OpRequest<2004>;
  t[96] = &OpRequest<2001>;
  t[119] = &OpRequest<2009>;
  t[164] = &OpRequest<2029>;
  t[165] = &OpRequest<2022>;
  t[167] = &OpRequest<2026>;
  t[169] = &OpRequest<2013>;
  t[172] = &OpRequest<2005>;
  t[174] = &OpRequest<2012>;
  t[214] = &OpRequest<2006>;
  t[215] = &OpRequest<2011>;
  t[226] = &OpRequest<2045>;
  t[230] = &OpRequest<2049>;
  t[222] = &OpBuiltinProc;
  t[223] = &OpBuiltinFunc;
  t[224] = &OpBuiltinCmd;
  return t;
}

std::array<EvmOpcode, 256>& OpcodeTableStore() {
  static std::array<EvmOpcode, 256> table = MakeOpcodeTable();
  return table;
}

}  // namespace

const EvmOpcode* EvmOpcodeTable() { return OpcodeTableStore().data(); }

void SetEvmOpcode(uint8_t op, EvmOpcode fn) { OpcodeTableStore()[op] = fn ? fn : &OpNoEntry; }

void EvmScramble(std::string& text, std::string key, bool forward) {
  if (key.size() < 6) key.append(6 - key.size(), ' ');
  const int32_t d = forward ? 1 : -1;
  size_t k = 2;  // positions from 1; the first key character is never used
  for (size_t i = 0; i < text.size(); ++i) {
    const int32_t code = static_cast<uint8_t>(key[k - 1]);
    const int32_t c = (code * kScrambleMultiplier - static_cast<int32_t>(i) + kScrambleAddend) % 128;
    text[i] = static_cast<char>(static_cast<uint8_t>(static_cast<uint8_t>(text[i]) + c * d));
    if (++k > 6) k = 2;
  }
}

}  // namespace krvn
