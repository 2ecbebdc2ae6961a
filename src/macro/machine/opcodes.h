// The opcode set of the macro machine: one table of 256 entries, one per
// byte value. The machine's own operations (arithmetic, comparison, jumps,
// memory, frames), the conversions, the host routines that need no
// built-in family, the input requests (each ends the step with the menu
// number of its macro input state) and the three escapes into the built-in
// tables are entered here. The rows of the built-in families are entered by
// the families as they are built (SetEvmOpcode); until then they, and 229,
// end the macro with error 82.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

// An opcode's routine; menu is the step's menu-number slot (0 on entry).
using EvmOpcode = void (*)(int32_t& menu);

const EvmOpcode* EvmOpcodeTable();
// Enters a family's routine in the row of an opcode that calls it.
void SetEvmOpcode(uint8_t op, EvmOpcode fn);

// The pair of op_scramble, fixed for the whole system: text scrambled by
// one build reads back with every other.
inline constexpr int32_t kScrambleMultiplier = 37;
inline constexpr int32_t kScrambleAddend = 91;
// Scrambles (forward) or unscrambles the text with the key.
void EvmScramble(std::string& text, std::string key, bool forward);

}  // namespace krvn
