// The macro machine stepping assembled images: values computed by the
// machine operations, frames, jumps and the stack's limits, and every way
// a macro ends: halt, queued keys, a return to address 0, its errors, an
// exception inside an opcode and the break key.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "core/key_queue.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/opcodes.h"
#include "macro/macro_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr int32_t kOut = 0x800;

template <typename T>
std::vector<uint8_t> BytesOf(T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

using MacroMachineTest = MacroTest;

TEST_F(MacroMachineTest, TheFirstImageLeavesItsDifferenceAndHalts) {
  // Header FF FF 00 00 00 01 00 00 00 10 00 00; at 0x100: pushi 7, pushi 3,
  // subi, stabs 2 bytes to 0x800, halt.
  std::string file = std::string("\xFF\xFF\x00\x00\x00\x01\x00\x00\x00\x10\x00\x00", 12);
  file.resize(0x100, '\0');
  file += std::string("\x3C\x07\x00\x3C\x03\x00\x01\x39\x02\x00\x00\x08\x00\x00\x42", 15);
  writeFile("first.kmc", file);
  ASSERT_TRUE(evm_open(path("first.kmc")));
  evm_setstack(0x1000);
  evm_setpc(0x100);

  int32_t running = 0;
  void* record = &running;
  void* args = nullptr;
  EXPECT_EQ(evm_state(kMenuMacroMachine, kActionEnter, &record, &args), 0);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmHalted);
  EXPECT_EQ(ImageBytes(kOut, 2), (std::vector<uint8_t>{0x04, 0x00}));
  EXPECT_EQ(StackUsed(), 0);
  EXPECT_EQ(ErrorLine(), "");
}

struct ValueCase {
  const char* name;
  std::function<void(MacroAssembler&)> code;  // leaves the result on the stack
  std::vector<uint8_t> expected;
};

TEST_F(MacroMachineTest, OperationsComputeTheirValues) {
  const ValueCase cases[] = {
      {"addi wraps at 16 bits", [](MacroAssembler& a) { a.PushI(30000).PushI(10000).Op("op_addi"); },
       BytesOf<int16_t>(-25536)},
      {"divi truncates toward zero", [](MacroAssembler& a) { a.PushI(-7).PushI(2).Op("op_divi"); },
       BytesOf<int16_t>(-3)},
      {"modi keeps the dividend's sign", [](MacroAssembler& a) { a.PushI(-7).PushI(2).Op("op_modi"); },
       BytesOf<int16_t>(-1)},
      {"mini", [](MacroAssembler& a) { a.PushI(4).PushI(-9).Op("op_mini"); }, BytesOf<int16_t>(-9)},
      {"absi", [](MacroAssembler& a) { a.PushI(-12).Op("op_absi"); }, BytesOf<int16_t>(12)},
      {"modr takes the top value as dividend", [](MacroAssembler& a) { a.PushR(2.0f).PushR(7.0f).Op("op_modr"); },
       BytesOf<float>(1.0f)},
      {"divr", [](MacroAssembler& a) { a.PushR(1.0f).PushR(4.0f).Op("op_divr"); }, BytesOf<float>(0.25f)},
      {"a real too large for a single is stored as 0",
       [](MacroAssembler& a) { a.PushR(3e38f).PushR(10.0f).Op("op_mulr"); }, BytesOf<float>(0.0f)},
      {"divb is unsigned", [](MacroAssembler& a) { a.PushB(200).PushB(7).Op("op_divb"); }, BytesOf<uint8_t>(28)},
      {"modb", [](MacroAssembler& a) { a.PushB(200).PushB(7).Op("op_modb"); }, BytesOf<uint8_t>(4)},
      {"negb", [](MacroAssembler& a) { a.PushB(1).Op("op_negb"); }, BytesOf<uint8_t>(255)},
      {"addb wraps", [](MacroAssembler& a) { a.PushB(250).PushB(10).Op("op_addb"); }, BytesOf<uint8_t>(4)},
      {"gti", [](MacroAssembler& a) { a.PushI(3).PushI(2).Op("op_gti"); }, BytesOf<uint8_t>(1)},
      {"ltb compares unsigned", [](MacroAssembler& a) { a.PushB(200).PushB(100).Op("op_ltb"); }, BytesOf<uint8_t>(0)},
      {"ler", [](MacroAssembler& a) { a.PushR(1.5f).PushR(1.5f).Op("op_ler"); }, BytesOf<uint8_t>(1)},
      {"not", [](MacroAssembler& a) { a.PushB(2).Op("op_not"); }, BytesOf<uint8_t>(0)},
      {"round ties to even", [](MacroAssembler& a) { a.PushR(2.5f).Op("op_round"); }, BytesOf<int16_t>(2)},
      {"round 3.5", [](MacroAssembler& a) { a.PushR(3.5f).Op("op_round"); }, BytesOf<int16_t>(4)},
      {"round keeps the low 16 bits", [](MacroAssembler& a) { a.PushR(70000.0f).Op("op_round"); },
       BytesOf<int16_t>(4464)},
      {"trunc", [](MacroAssembler& a) { a.PushR(-2.7f).Op("op_trunc"); }, BytesOf<int16_t>(-2)},
      {"itor", [](MacroAssembler& a) { a.PushI(-5).Op("op_itor"); }, BytesOf<float>(-5.0f)},
      {"btoi", [](MacroAssembler& a) { a.PushB(200).Op("op_btoi"); }, BytesOf<int16_t>(200)},
      {"itob keeps the low byte", [](MacroAssembler& a) { a.PushI(300).Op("op_itob"); }, BytesOf<uint8_t>(44)},
      {"maxr", [](MacroAssembler& a) { a.PushR(-1.0f).PushR(3.0f).Op("op_maxr"); }, BytesOf<float>(3.0f)},
      {"degrees", [](MacroAssembler& a) { a.PushR(0.0f).Op("op_degrees"); }, BytesOf<float>(0.0f)},
      {"eqblk of equal longs", [](MacroAssembler& a) { a.PushL(77).PushL(77).Op("op_eqblk").U16(4); },
       BytesOf<uint8_t>(1)},
      {"neblk", [](MacroAssembler& a) { a.PushL(77).PushL(78).Op("op_neblk").U16(4); }, BytesOf<uint8_t>(1)},
      {"addofs", [](MacroAssembler& a) { a.PushA(0x900).Op("op_addofs").I16(-16); }, BytesOf<int32_t>(0x8F0)},
      {"index forms its product in 32 bits",
       [](MacroAssembler& a) { a.PushA(0x1000).PushI(1).PushI(1000).PushI(1000).Index(100, 4); },
       BytesOf<int32_t>(0x1000 + 999 * 100 + 4)},
      {"dup copies the top bytes", [](MacroAssembler& a) { a.PushI(5).Dup(2).Op("op_addi"); }, BytesOf<int16_t>(10)},
      {"ldabs", [](MacroAssembler& a) { a.LdAbs(4, 0x700); }, BytesOf<int32_t>(0x01020304)},
      {"ldind", [](MacroAssembler& a) { a.PushA(0x700).LdInd(2); }, BytesOf<int16_t>(0x0304)},
      {"stind then ldabs",
       [](MacroAssembler& a) { a.PushI(0x1234).PushA(0x710).StInd(2).LdAbs(2, 0x710); },
       BytesOf<int16_t>(0x1234)},
      {"move", [](MacroAssembler& a) { a.PushA(0x700).PushA(0x720).PushI(4).Op("op_move").LdAbs(4, 0x720); },
       BytesOf<int32_t>(0x01020304)},
      {"jnever consumes its boolean and its target",
       [](MacroAssembler& a) { a.PushI(9).PushB(1).Op("op_jnever").L32(0x7F0001); }, BytesOf<int16_t>(9)},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    MacroAssembler a;
    a.LongAt(0x700, 0x01020304);
    c.code(a);
    a.StAbs(static_cast<int16_t>(c.expected.size()), kOut).Op("op_halt");
    EXPECT_EQ(Run(a), 0);
    EXPECT_EQ(EvmRegs.evm_runstate, kEvmHalted);
    EXPECT_EQ(ImageBytes(kOut, static_cast<int32_t>(c.expected.size())), c.expected);
    EXPECT_EQ(StackUsed(), 0);
    EXPECT_EQ(ErrorLine(), "");
    evm_close();
  }
}

TEST_F(MacroMachineTest, RoutinesBuildFramesAndReturnTheirResult) {
  // twice(x) = x + x, called with 21; its result stored at 0x800. The
  // caller's frame pointer lies at frame - 8, the argument below it.
  MacroAssembler a;
  a.PushI(21).Call("twice").StAbs(2, kOut);
  a.VarAddr(0, 0).StAbs(4, kOut + 4);  // the entry frame's pointer, 0
  a.Op("op_halt");
  a.Label("twice");
  a.LdVar(4, 0, -8).StAbs(4, kOut + 8);  // the caller's frame pointer
  a.LdVar(2, 0, -10).LdVar(2, 0, -10).Op("op_addi");
  a.RetVal(2, 2);
  ASSERT_EQ(Run(a), 0);
  EXPECT_EQ(ImageValue<int16_t>(kOut), 42);
  EXPECT_EQ(ImageValue<int32_t>(kOut + 4), 0);
  EXPECT_EQ(ImageValue<int32_t>(kOut + 8), 0);
  EXPECT_EQ(StackUsed(), 0);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmHalted);
}

TEST_F(MacroMachineTest, OuterVariablesAreReachedThroughTheStaticLink) {
  // outer reserves a local, calls inner (level 1 out of inner's frame) which
  // writes it; offset 0xFFF8 of op_stvar addresses frame + 65528.
  MacroAssembler a;
  a.Call("outer").Op("op_halt");
  a.Label("outer").AdjSp(2).Call("inner", 0).LdVar(2, 0, 4).StAbs(2, kOut);
  a.VarAddr(0, 0xFFF8).StAbs(4, kOut + 4);
  a.LdVar(4, 0, 0).StAbs(4, kOut + 8);  // the return address
  a.AdjSp(-2).Ret(0);
  a.Label("inner").PushI(99).StVar(2, 1, 4).Ret(0);
  ASSERT_TRUE(Open(a));
  const int32_t base = EvmRegs.evm_stackbase;
  int32_t menu = 0;
  evm_run(menu);
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(ImageValue<int16_t>(kOut), 99);
  const int32_t outerFrame = base + 8;
  EXPECT_EQ(ImageValue<int32_t>(kOut + 4), outerFrame + 65528);
  EXPECT_EQ(ImageValue<int32_t>(kOut + 8), 0x100 + 7);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmHalted);
}

TEST_F(MacroMachineTest, AReturnToAddressZeroEndsTheMacroWithoutAMessage) {
  MacroAssembler a;
  a.Call("sub").Op("op_halt");
  a.Label("sub").PushL(0).StVar(4, 0, 0).Ret(0);
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmEnded);
  EXPECT_EQ(ErrorLine(), "");
}

struct ErrorCase {
  const char* name;
  std::function<void(MacroAssembler&)> code;
  int32_t error;
  int32_t stackLeft;  // bytes on the stack afterwards
};

TEST_F(MacroMachineTest, FaultsEndTheMacroWithTheirErrorAndMoveNothing) {
  const ErrorCase cases[] = {
      {"229 has no entry", [](MacroAssembler& a) { a.Op(229); }, kEvmErrNoOpcode, 0},
      {"an index above the high bound",
       [](MacroAssembler& a) { a.PushA(0x1000).PushI(1).PushI(10).PushI(11).Index(2, 0); }, kEvmErrIndex, 0},
      {"an index below the low bound",
       [](MacroAssembler& a) { a.PushA(0x1000).PushI(1).PushI(10).PushI(0).Index(2, 0); }, kEvmErrIndex, 0},
      {"integer division by zero", [](MacroAssembler& a) { a.PushI(5).PushI(0).Op("op_divi"); }, kEvmErrDivZero, 0},
      {"integer remainder by zero", [](MacroAssembler& a) { a.PushI(5).PushI(0).Op("op_modi"); }, kEvmErrDivZero,
       0},
      {"byte division by zero", [](MacroAssembler& a) { a.PushB(5).PushB(0).Op("op_divb"); }, kEvmErrDivZero, 0},
      {"byte remainder by zero", [](MacroAssembler& a) { a.PushB(5).PushB(0).Op("op_modb"); }, kEvmErrDivZero, 0},
      {"real division by zero keeps the dividend",
       [](MacroAssembler& a) { a.PushR(5.0f).PushR(0.0f).Op("op_divr"); }, kEvmErrDivZero, 4},
      {"a pop on the empty stack", [](MacroAssembler& a) { a.Op("op_negi"); }, kEvmErrStackEmpty, 0},
      {"a pop of more than the stack holds", [](MacroAssembler& a) { a.PushB(1).Op("op_addi"); },
       kEvmErrStackEmpty, 1},
      {"adjsp below the base", [](MacroAssembler& a) { a.PushI(1).AdjSp(-4); }, kEvmErrStackEmpty, 2},
      {"dup of more than the stack holds", [](MacroAssembler& a) { a.PushI(1).Dup(4); }, kEvmErrStackEmpty, 2},
      {"dup that moves below the base", [](MacroAssembler& a) { a.Dup(-2); }, kEvmErrStackEmpty, 0},
      {"a jump beyond the image", [](MacroAssembler& a) { a.Op("op_jmp").L32(0x7F0001); }, kEvmErrAddress, 0},
      {"an indirect jump to a negative address", [](MacroAssembler& a) { a.PushA(-5).Op("op_jind"); },
       kEvmErrAddress, 0},
      {"a load that leaves the image", [](MacroAssembler& a) { a.LdAbs(4, 0x7F0000); }, kEvmErrAddress, 0},
      {"a store to a negative address", [](MacroAssembler& a) { a.PushL(1).StAbs(4, -4); }, kEvmErrAddress, 4},
      {"an indirect load from a computed address beyond the image",
       [](MacroAssembler& a) { a.PushA(0x7FFFFFF0).LdInd(4); }, kEvmErrAddress, 0},
      {"a move out of the image",
       [](MacroAssembler& a) { a.PushA(0x7EFFF0).PushA(0x700).PushI(300).Op("op_move"); }, kEvmErrAddress, 0},
      {"a return whose frame lies below the stack", [](MacroAssembler& a) { a.Ret(0); }, kEvmErrStackEmpty, 0},
      {"the abort opcode", [](MacroAssembler& a) { a.Op("op_abort"); }, kEvmErrAbort, 0},
      {"table 1 entry 3 has no entry", [](MacroAssembler& a) { a.Builtin(1, 3); }, kEvmErrNoOpcode, 0},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearErrorLine();
    MacroAssembler a;
    a.Line(42);
    c.code(a);
    a.PushI(1).StAbs(2, kOut).Op("op_halt");  // never reached
    EXPECT_EQ(Run(a), 0);
    EXPECT_EQ(EvmRegs.evm_runstate, kEvmEnded);
    EXPECT_EQ(ErrorLine(), ErrorText(c.error, 42));
    EXPECT_EQ(StackUsed(), c.stackLeft);
    EXPECT_EQ(ImageValue<int16_t>(kOut), 0);
    evm_close();
  }
}

TEST_F(MacroMachineTest, TheStackEndsAtTheLastImageAddress) {
  // A push that would end above 0x7F0000 is refused; one that ends there fits.
  struct Case {
    int32_t base;
    int error;
    int32_t left;
  } cases[] = {{kMacroImageLast, kEvmErrStackFull, 0}, {kMacroImageLast - 1, kEvmErrStackFull, 0},
               {kMacroImageLast - 2, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    ClearErrorLine();
    MacroAssembler a;
    a.StackBase(c.base).PushI(7).Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), c.error ? ErrorText(c.error) : "");
    EXPECT_EQ(StackUsed(), c.left);
    evm_close();
  }
}

// A step that reaches an edge exactly fits; one byte further it fails with
// its error, and the stack holds what the step found (or, where a first pop
// succeeded, what that pop left).
struct EdgeCase {
  const char* name;
  std::function<void(MacroAssembler&)> code;  // the step at the edge comes last
  int32_t error;                              // 0: it fits
  int32_t stackLeft;
};

void RoutineF(MacroAssembler& a, const std::function<void(MacroAssembler&)>& body) {
  a.Call("f").Op("op_halt").Label("f");
  body(a);
}

TEST_F(MacroMachineTest, StepsThatReachAnEdgeFitThereAndFailOneByteBeyond) {
  // The stack's top: the base lies (peak) bytes below the last address, so
  // the code's last push ends exactly at it; each case once more with the
  // base one byte higher.
  struct TopCase {
    const char* name;
    std::function<void(MacroAssembler&)> code;
    int32_t peak;
    int32_t before;  // bytes on the stack before the last step
  };
  const TopCase tops[] = {
      {"pushb", [](MacroAssembler& a) { a.PushB(1); }, 1, 0},
      {"pushi", [](MacroAssembler& a) { a.PushI(1); }, 2, 0},
      {"pushr", [](MacroAssembler& a) { a.PushR(1.0f); }, 4, 0},
      {"pusha", [](MacroAssembler& a) { a.PushA(0x700); }, 4, 0},
      {"dup", [](MacroAssembler& a) { a.PushI(5).Dup(2); }, 4, 2},
      {"call", [](MacroAssembler& a) { RoutineF(a, [](MacroAssembler&) {}); }, 12, 0},
      {"call through the static link",
       [](MacroAssembler& a) {
         RoutineF(a, [](MacroAssembler& f) { f.Call("g", 1).Label("g"); });
       },
       24, 12},
      {"ldvar of the frame", [](MacroAssembler& a) { RoutineF(a, [](MacroAssembler& f) { f.LdVar(4, 0, -8); }); },
       16, 12},
      {"ldvar through the static link",
       [](MacroAssembler& a) {
         RoutineF(a, [](MacroAssembler& f) { f.Call("g", 0).Label("g").LdVar(4, 1, -8); });
       },
       28, 24},
  };
  for (const TopCase& c : tops) {
    for (int32_t beyond : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (beyond ? ", one byte beyond" : ", at the limit"));
      ClearErrorLine();
      MacroAssembler a;
      a.StackBase(kMacroImageLast - c.peak + beyond);
      c.code(a);
      a.Op("op_halt");
      Run(a);
      EXPECT_EQ(EvmRegs.evm_runstate, beyond ? kEvmEnded : kEvmHalted);
      EXPECT_EQ(ErrorLine(), beyond ? ErrorText(kEvmErrStackFull) : "");
      EXPECT_EQ(StackUsed(), beyond ? c.before : c.peak);
      evm_close();
    }
  }

  // The stack's base and the image's end. The routine's frame lies at
  // base + 8 with the base 64 bytes below the last address, so offset 53
  // names the last four bytes of the image.
  const EdgeCase others[] = {
      {"mulr one byte short", [](MacroAssembler& a) { a.PushB(1).PushR(2.0f).Op("op_mulr"); }, kEvmErrStackEmpty, 1},
      {"ltr one byte short", [](MacroAssembler& a) { a.PushB(1).PushR(2.0f).Op("op_ltr"); }, kEvmErrStackEmpty, 1},
      {"lti one byte short", [](MacroAssembler& a) { a.PushB(1).PushI(2).Op("op_lti"); }, kEvmErrStackEmpty, 1},
      {"negr one byte short", [](MacroAssembler& a) { a.PushI(1).Op("op_negr"); }, kEvmErrStackEmpty, 2},
      {"jt on the empty stack", [](MacroAssembler& a) { a.Label("x").Jt("x"); }, kEvmErrStackEmpty, 0},
      {"stvar one byte short", [](MacroAssembler& a) { a.PushB(1).PushI(1).StVar(4, 0, 4); }, kEvmErrStackEmpty, 3},
      {"ldvar of the image's last bytes",
       [](MacroAssembler& a) { RoutineF(a, [](MacroAssembler& f) { f.LdVar(4, 0, 53); }); }, 0, 16},
      {"ldvar one byte beyond the image",
       [](MacroAssembler& a) { RoutineF(a, [](MacroAssembler& f) { f.LdVar(4, 0, 54); }); }, kEvmErrAddress, 12},
      {"stvar to the image's last bytes",
       [](MacroAssembler& a) { RoutineF(a, [](MacroAssembler& f) { f.PushL(7).StVar(4, 0, 53); }); }, 0, 12},
      {"stvar one byte beyond the image",
       [](MacroAssembler& a) { RoutineF(a, [](MacroAssembler& f) { f.PushL(7).StVar(4, 0, 54); }); },
       kEvmErrAddress, 16},
      // The routine's static link (base + 4) overwritten with an address
      // near the top of the 32-bit range: the variable beyond it lies
      // outside the image, however far.
      {"ldvar through a static link near the top of the address range",
       [](MacroAssembler& a) {
         RoutineF(a, [](MacroAssembler& f) {
           f.PushA(0x7FFFFFF0).StAbs(4, kMacroImageLast - 60).LdVar(4, 1, 0x7FFF);
         });
       },
       kEvmErrAddress, 12},
      {"stvar through a static link near the top of the address range",
       [](MacroAssembler& a) {
         RoutineF(a, [](MacroAssembler& f) {
           f.PushA(0x7FFFFFF0).StAbs(4, kMacroImageLast - 60).PushL(7).StVar(4, 1, 0xFFFF);
         });
       },
       kEvmErrAddress, 16},
      {"the address of a variable through that link, loaded",
       [](MacroAssembler& a) {
         RoutineF(a, [](MacroAssembler& f) {
           f.PushA(0x7FFFFFF0).StAbs(4, kMacroImageLast - 60).VarAddr(1, 0xFFFF).LdInd(4);
         });
       },
       kEvmErrAddress, 12},
  };
  for (const EdgeCase& c : others) {
    SCOPED_TRACE(c.name);
    ClearErrorLine();
    MacroAssembler a;
    a.StackBase(kMacroImageLast - 64);
    c.code(a);
    a.Op("op_halt");
    Run(a);
    EXPECT_EQ(EvmRegs.evm_runstate, c.error ? kEvmEnded : kEvmHalted);
    EXPECT_EQ(ErrorLine(), c.error ? ErrorText(c.error) : "");
    EXPECT_EQ(StackUsed(), c.stackLeft);
    evm_close();
  }
}

TEST_F(MacroMachineTest, AnOpcodeFetchedAtTheLastAddressRunsOneBeyondFails) {
  MacroAssembler a;
  a.Op("op_jmp").L32(kMacroImageLast).At(kMacroImageLast).Op("op_halt");
  Run(a);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmHalted);
  evm_close();

  MacroAssembler b;
  b.Op("op_jmp").L32(kMacroImageLast).At(kMacroImageLast).Op("op_pushb");  // its operand lies beyond
  Run(b);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmEnded);
  EXPECT_EQ(ErrorLine(), ErrorText(kEvmErrAddress));
}

TEST_F(MacroMachineTest, InputRequestsEndTheStepWithTheirState) {
  const std::pair<int, int32_t> requests[] = {{92, 2002}, {93, 2003}, {94, 2010}, {95, 2004}, {96, 2001},
                                              {119, 2009}, {164, 2029}, {165, 2022}, {167, 2026}, {169, 2013},
                                              {172, 2005}, {174, 2012}, {214, 2006}, {215, 2011}, {226, 2045},
                                              {230, 2049}};
  for (const auto& [op, menu] : requests) {
    SCOPED_TRACE(op);
    MacroAssembler a;
    a.Op(op).PushI(3).StAbs(2, kOut).Op("op_halt");
    EXPECT_EQ(Run(a), menu);
    EXPECT_EQ(EvmRegs.evm_runstate, kEvmStepping);
    // Resumed, it steps on from the opcode after the request.
    int32_t next = 0;
    evm_run(next);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(ImageValue<int16_t>(kOut), 3);
    evm_close();
  }
}

TEST_F(MacroMachineTest, KeysAreQueuedAndEndTheMacro) {
  MacroAssembler a;
  a.StrAt(0x700, std::string("AB\xFF\x3B", 4) + "\xFF");
  a.PushStr(0x700).Op("op_keys").Op("op_halt");
  keyqueue_clear();
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmKeysQueued);
  EXPECT_TRUE(MacroRunning());
  std::vector<int32_t> keys;
  while (keyqueue_haskeys()) keys.push_back(keyqueue_get());
  EXPECT_EQ(keys, (std::vector<int32_t>{65, 66, 0x3B + 256}));
}

TEST_F(MacroMachineTest, ScramblingTwiceGivesTheTextBack) {
  std::string text = "Plan 1:50, level 2";
  EvmScramble(text, "K", true);
  EXPECT_NE(text, "Plan 1:50, level 2");
  // A one-character key is padded with blanks: only blanks are used.
  std::string padded = "Plan 1:50, level 2";
  EvmScramble(padded, "Q     ", true);
  EXPECT_EQ(text, padded);

  MacroAssembler a;
  a.StrAt(0x700, "Plan 1:50, level 2").StrAt(0x780, "secret");
  a.PushStr(0x700).PushStr(0x780).PushB(1).Op("op_scramble");
  a.LdAbs(20, 0x700).StAbs(20, 0x720);
  a.PushStr(0x700).PushStr(0x780).PushB(0).Op("op_scramble").Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(evm_rdstr(0x700, 255), "Plan 1:50, level 2");
  EXPECT_NE(evm_rdstr(0x720, 255), "Plan 1:50, level 2");
  EXPECT_EQ(evm_rdstr(0x720, 255).size(), 18u);
}

TEST_F(MacroMachineTest, AnExceptionInsideAnOpcodeEndsTheMacro) {
  SetEvmOpcode(229, [](int32_t& menu) {
    menu = 500;
    throw std::runtime_error("Damaged record");
  });
  MacroAssembler a;
  a.Line(7).Op(229).Op("op_halt");
  EXPECT_EQ(Run(a), 0);
  SetEvmOpcode(229, nullptr);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmEnded);
  EXPECT_EQ(ErrorLine(), "Damaged record 7");
  EXPECT_FALSE(EvmRegs.evm_stepping);
}

TEST_F(MacroMachineTest, TheBreakKeyEndsAMacroThatLoopsWithoutInput) {
  EnsureApplication();
  QWidget widget;
  QTimer::singleShot(120, &widget, [&widget] {
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
  });
  MacroAssembler a;
  a.Line(3).Label("loop").Jmp("loop");
  EXPECT_EQ(Run(a), 0);
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmEnded);
  EXPECT_EQ(ErrorLine(), ErrorText(kEvmErrAbort, 3));
}

TEST_F(MacroMachineTest, HostBridgeValuesConvertAsTheImageHoldsThem) {
  MacroAssembler a;
  a.Op("op_halt");
  ASSERT_TRUE(Open(a));
  EXPECT_EQ(EvmUnpackAddr(static_cast<int32_t>(0xFFFF0001u)).page, 1);
  EXPECT_EQ(EvmUnpackAddr(static_cast<int32_t>(0xFFFF0001u)).offset, -1);
  EXPECT_EQ(EvmPackAddr(lgl_addr{-1, 0}), 0x0000FFFF);
  evm_pushbyte(2);
  EXPECT_FALSE(evm_popbool());
  evm_pushbyte(3);
  EXPECT_TRUE(evm_popbool());
  evm_pushreal(1e300);
  EXPECT_EQ(evm_popreal(), 0.0);
  evm_pushkeyhit(2);
  EXPECT_EQ(evm_popint(), 1);
  evm_wrstr(0x700, std::string(40, 'x'), 10);
  EXPECT_EQ(evm_rdbyte(0x700), 10);
  EXPECT_EQ(evm_rdstr(0x700, 4), "xxxx");
  evm_wrpnt(0x740, point{1.5, -2.0, 3.25});
  const point p = evm_rdpnt(0x740);
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, -2.0);
  EXPECT_EQ(p.z, 3.25);
  EXPECT_EQ(ErrorLine(), "");
  // Outside the image a read gives zeros and ends the macro.
  EXPECT_EQ(evm_rdlong(kMacroImageLast - 1), 0);
  EXPECT_EQ(ErrorLine(), ErrorText(kEvmErrAddress));
}

}  // namespace
}  // namespace krvn::test
