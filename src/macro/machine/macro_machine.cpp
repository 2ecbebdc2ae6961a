#include "macro/machine/macro_machine.h"

#include <exception>
#include <string>

#include "commands/command_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "macro/machine/opcodes.h"

namespace krvn {

EvmRegisters EvmRegs{};

namespace {

// Steps between two break polls; the poll itself processes pending input at
// most every 50 ms, so a macro that loops without asking for input can
// still be stopped by the break key.
constexpr uint32_t kEvmStepsPerBreakPoll = 4096;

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

int32_t EvmRunState(uint8_t action, void** record) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(int32_t));
    return kResultDone;
  }
  int32_t running = 0;
  if (record && *record) std::memcpy(&running, *record, sizeof running);
  if (action == kActionEnter || action == kActionContinue) {
    running = 1;
  } else if (action == kActionCancel) {
    running = 0;
    if (record && *record) std::memcpy(*record, &running, sizeof running);
    return kResultDone;
  }
  if (record && *record) std::memcpy(*record, &running, sizeof running);
  if (!running || !EvmRegs.evm_isopen) return kResultDone;
  brkchk();
  int32_t menu = 0;
  evm_run(menu);
  return menu;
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

void evm_step(int32_t& menu) {
  menu = 0;
  if (!evm_fetchop()) return;
  EvmOpcodeTable()[EvmRegs.evm_opcode](menu);
}

void evm_run(int32_t& menu) {
  EvmRegisters& r = EvmRegs;
  menu = 0;
  r.evm_runstate = kEvmStepping;
  r.evm_tempdrawn = false;
  r.evm_showhints = true;
  r.evm_stepping = true;
  r.evm_errorshown = false;
  const EvmOpcode* table = EvmOpcodeTable();
  uint32_t untilPoll = kEvmStepsPerBreakPoll;
  // An exception of an opcode or a built-in ends the macro like an error;
  // nothing leaves the command loop.
  try {
    while (r.evm_runstate == kEvmStepping && menu == 0) {
      // The fetch of evm_fetchop, in line.
      const int32_t pc = r.evm_pc;
      if (pc < 0 || pc > kMacroImageLast || !r.evm_memory) {
        evm_error(kEvmErrAddress);
        break;
      }
      r.evm_opcode = r.evm_memory[pc];
      r.evm_pc = pc + 1;
      table[r.evm_opcode](menu);
      if (--untilPoll == 0) {
        untilPoll = kEvmStepsPerBreakPoll;
        if (r.evm_runstate == kEvmStepping && menu == 0 && brkpoll() != 0) {
          r.evm_runstate = kEvmEnded;
          evm_error(kEvmErrAbort);
        }
      }
    }
  } catch (const std::exception& e) {
    menu = 0;
    evm_error_text(e.what());
  } catch (...) {
    menu = 0;
    evm_error_text(msg_get(kEvmErrAbort));
  }
  // An opcode that failed after naming a state does not enter it.
  if (r.evm_runstate == kEvmEnded) menu = 0;
  r.evm_stepping = false;
}

int32_t evm_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  return EvmRunState(action, record);
}

int32_t evm_state_at(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionEnter && args && *args) {
    int32_t pc = 0;
    std::memcpy(&pc, *args, sizeof pc);
    EvmRegs.evm_pc = pc;
  }
  return EvmRunState(action, record);
}

}  // namespace krvn
