#include "macro/machine/macro_machine.h"

#include <cstring>
#include <exception>
#include <string>

#include "commands/command_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "macro/machine/opcodes.h"

namespace krvn {

namespace {

// Steps between two break polls; the poll itself processes pending input at
// most every 50 ms, so a macro that loops without asking for input can
// still be stopped by the break key.
constexpr uint32_t kEvmStepsPerBreakPoll = 4096;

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
