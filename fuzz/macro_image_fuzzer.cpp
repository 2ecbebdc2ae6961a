// Compiled macro images: the loader, then the opcode machine stepping the
// image's own code.
//
// Input: a macro image file whole (header, then the image).
// Seeds: images the tests' assembler makes: arithmetic in a loop, calls with
// frames and static links, reals and blocks.
//
// Checks: no image crashes, over-reads or hangs the loader or the machine:
// it steps from the image's entry, at most 100,000 opcodes, while the next
// opcode is one of the machine's own (arithmetic, comparisons, jumps, loads
// and stores, calls, the conversions). Opcodes that reach the program
// (input, built-ins, layers, redraws) end the run: a fuzzed image must not
// delete files or run commands.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "../tests/support/macro_assembler.h"
#include "fuzz_support.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

bool MachineOwn(uint8_t op) {
  return op <= 88 || op == 117 || op == 118 || op == 120 || op == 121 || op == 179 || op == 180 || op == 229 ||
         op == 247 || op == 248;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    test::MacroAssembler loop;
    loop.Entry(0x100).StackBase(0x1000);
    loop.At(0x100).Call("main").Op("op_halt");
    loop.Label("main").AdjSp(8).PushI(0).StVar(2, 0, 4);
    loop.Label("again").LdVar(2, 0, 4).PushI(1).Op("op_addi").Dup(2).StVar(2, 0, 4).PushI(50).Op("op_lti").Jt("again");
    loop.PushR(1.5f).PushR(2.0f).Op("op_mulr").Op("op_round").StAbs(2, 0x800).AdjSp(-8).Ret(0);
    loop.Write(Native(CaseDir() + "loop.kmc"));
    Seed("loop.kmc", ReadCaseFile("loop.kmc"));
    test::MacroAssembler nested;
    nested.Entry(0x100).StackBase(0x2000);
    nested.At(0x100).Call("outer").Op("op_halt");
    nested.Label("outer").AdjSp(8).PushR(3.0f).StVar(4, 0, 4).Call("inner", 0).AdjSp(-8).Ret(0);
    nested.Label("inner").LdVar(4, 1, 4).Op("op_sin").Op("op_trunc").PushI(7).Op("op_modi").StAbs(2, 0x900).Ret(0);
    nested.Write(Native(CaseDir() + "nested.kmc"));
    Seed("nested.kmc", ReadCaseFile("nested.kmc"));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  WriteCaseFile("In.kmc", std::string(reinterpret_cast<const char*>(data), size));
  // The header as the run command checks it: the format mark, the entry
  // and the stack base.
  uint8_t header[12] = {};
  if (size >= sizeof header) std::memcpy(header, data, sizeof header);
  const bool valid = size >= sizeof header && EvmHeaderValid(header);
  if (!evm_open(CaseDir() + "In.kmc")) return 0;
  if (!valid) {
    evm_close();
    return 0;
  }
  int32_t entry = 0, base = 0;
  std::memcpy(&entry, header + 4, 4);
  std::memcpy(&base, header + 8, 4);
  evm_setstack(base);
  evm_setpc(entry);
  EvmRegisters& r = EvmRegs;
  r.evm_runstate = kEvmStepping;
  r.evm_errorshown = false;
  try {
    for (int32_t steps = 0; steps < 100000 && r.evm_runstate == kEvmStepping && !r.evm_errorshown; ++steps) {
      if (!r.evm_memory || r.evm_pc < 0 || r.evm_pc > kMacroImageLast || !MachineOwn(r.evm_memory[r.evm_pc])) break;
      int32_t menu = 0;
      evm_step(menu);
      if (menu != 0) break;
    }
  } catch (...) {
    // The machine's run ends a macro on an exception as on an error.
  }
  evm_close();
  return 0;
}
