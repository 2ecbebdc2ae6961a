// The macro machine: runs a compiled macro image one opcode at a time
// inside the command loop. It is reached as two command states (2014 steps
// on, 2000 steps on from a given address), steps until an opcode asks for
// input or a program command (the step then hands that menu number to the
// command loop), halts, queues keys or fails, and resumes with the opcode
// after the one that asked when the command loop returns to it.
#pragma once

#include <cstdint>

#include "macro/machine/machine_registers.h"

namespace krvn {

inline constexpr int32_t kMenuMacroMachine = 2014;
inline constexpr int32_t kMenuMacroMachineAt = 2000;

void evm_step(int32_t& menu);
void evm_run(int32_t& menu);

// The states 2014 and 2000.
int32_t evm_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t evm_state_at(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
