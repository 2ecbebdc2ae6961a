#include "macro/machine/machine_registers.h"

#include <string>

#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"

namespace krvn {

EvmRegisters EvmRegs{};

namespace {

void ResetEvmRegisters() { EvmRegistersReset(); }
const GlobalResetRegistration kResetEvmRegisters(&ResetEvmRegisters);

void ShowEvmError(std::string text) {
  EvmRegisters& r = EvmRegs;
  if (r.evm_errorshown) {
    r.evm_runstate = kEvmEnded;
    return;
  }
  text += ' ';
  text += std::to_string(r.evm_line);
  if (text.size() > kEvmErrorWidth) text.resize(kEvmErrorWidth);
  wrterr(text, true);
  r.evm_errorshown = true;
  r.evm_runstate = kEvmEnded;
}

}  // namespace

void EvmRegistersReset() {
  EvmRegs = EvmRegisters{};
  EvmRegs.evm_stacklimit = kMacroImageLast;
  EvmRegs.evm_showhints = true;
}

bool evm_fetchop() {
  EvmRegisters& r = EvmRegs;
  if (r.evm_pc < 0 || r.evm_pc > kMacroImageLast || !r.evm_memory) {
    evm_error(kEvmErrAddress);
    return false;
  }
  r.evm_opcode = r.evm_memory[r.evm_pc];
  ++r.evm_pc;
  return true;
}

void evm_fetch(void* buffer, int32_t n) {
  EvmRegisters& r = EvmRegs;
  if (n <= 0) return;
  if (!r.evm_memory || r.evm_pc < 0 || r.evm_pc > kMacroImageSize - n) {
    std::memset(buffer, 0, static_cast<size_t>(n));
    evm_error(kEvmErrAddress);
    return;
  }
  std::memcpy(buffer, r.evm_memory + r.evm_pc, static_cast<size_t>(n));
  r.evm_pc += n;
}

bool evm_push(const void* bytes, int32_t n) {
  if (!EvmPushRoom(n)) return false;
  EvmRegisters& r = EvmRegs;
  if (n > 0) std::memmove(r.evm_memory + r.evm_sp, bytes, static_cast<size_t>(n));
  r.evm_sp += n;
  return true;
}

bool evm_pop(void* bytes, int32_t n) {
  if (!EvmPopRoom(n)) {
    if (n > 0) std::memset(bytes, 0, static_cast<size_t>(n));
    return false;
  }
  EvmRegisters& r = EvmRegs;
  r.evm_sp -= n;
  if (n > 0) std::memmove(bytes, r.evm_memory + r.evm_sp, static_cast<size_t>(n));
  return true;
}

void evm_error(int32_t n) { ShowEvmError(msg_get(n)); }

void evm_error_text(const std::string& text) { ShowEvmError(text); }

void evm_setpc(int32_t pc) {
  EvmRegs.evm_pc = pc;
  EvmRegs.evm_line = 0;
  EvmRegs.evm_line2 = 0;
}

void evm_setstack(int32_t base) {
  EvmRegs.evm_stackbase = base;
  EvmRegs.evm_sp = base;
  EvmRegs.evm_stacklimit = kMacroImageLast;
}

int32_t evm_frame(uint16_t level) {
  EvmRegisters& r = EvmRegs;
  int32_t frame = r.evm_fp;
  for (uint32_t i = 0; i < level; ++i) {
    if (!r.evm_memory || frame < 4 || frame - 4 > kMacroImageSize - 4) {
      evm_error(kEvmErrAddress);
      return 0;
    }
    std::memcpy(&frame, r.evm_memory + frame - 4, sizeof frame);
  }
  return frame;
}

bool MacroActive() { return EvmRegs.evm_isopen || EvmRegs.evm_libhandle != nullptr; }

bool MacroRunning() {
  return EvmRegs.evm_isopen &&
         (EvmRegs.evm_runstate == kEvmStepping || EvmRegs.evm_runstate == kEvmKeysQueued);
}

}  // namespace krvn
