// The three built-in tables reached through the escape opcodes: entries
// that store a menu number, that show their "not found" box, that do
// nothing, and entries without a routine, whose boxes and error 82 follow
// the tables' own rules.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "macro/builtins/builtin_dispatch.h"
#include "macro/machine/host_bridge.h"
#include "macro/macro_test.h"

namespace krvn::test {
namespace {

using MacroBuiltinsTest = MacroTest;

struct BuiltinCase {
  int table;
  uint8_t entry;
  int32_t menu;       // the state stored, 0 for none
  int32_t error;      // 0: the macro goes on to its halt
  std::string box;    // the message box shown, "" for none
};

TEST_F(MacroBuiltinsTest, EscapesFollowTheirTablesRows) {
  const BuiltinCase cases[] = {
      {1, 10, 2007, 0, ""},
      {1, 150, 2030, 0, ""},
      {1, 253, 2050, 0, ""},
      {1, 162, 0, 0, ""},  // nop
      {1, 146, 0, 0, "evm 146 not found"},
      {1, 240, 0, 0, "evm 240 not found"},
      {1, 3, 0, kEvmErrNoOpcode, ""},
      {1, 255, 0, kEvmErrNoOpcode, ""},
      {1, 44, 0, kEvmErrNoOpcode, ""},  // a routine taken out below
      {2, 8, 2021, 0, ""},
      {2, 133, 2035, 0, ""},
      {2, 60, 0, kEvmErrNoOpcode, "Unknown op in opcode 2 : 60"},
      {3, 0, 500, 0, ""},
      {3, 25, 330, 0, ""},
      {3, 69, 2043, 0, ""},
      {3, 104, 1000, 0, ""},
      {3, 106, 560, 0, ""},
      {3, 181, 0, 0, ""},  // nop
      {3, 107, 0, kEvmErrNoOpcode, "unknown op in opcode3 : 107"},
  };
  // Routines stay entered for the whole run: a named one without its
  // routine is made by taking it out.
  RegisterEvmBuiltin(1, 44, nullptr);
  for (const BuiltinCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + "." + std::to_string(c.entry));
    ClearErrorLine();
    dialogs.clear();
    MacroAssembler a;
    a.Line(5).Builtin(c.table, c.entry).PushI(1).StAbs(2, 0x800).Op("op_halt");
    EXPECT_EQ(Run(a), c.menu);
    if (c.error) {
      EXPECT_EQ(ErrorLine(), ErrorText(c.error, 5));
      EXPECT_EQ(EvmRegs.evm_runstate, kEvmEnded);
    } else if (c.menu == 0) {
      EXPECT_EQ(ErrorLine(), "");
      EXPECT_EQ(ImageValue<int16_t>(0x800), 1);
    }
    if (c.box.empty()) {
      EXPECT_TRUE(dialogs.empty());
    } else {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0].text, c.box);
    }
    evm_close();
  }
}

TEST_F(MacroBuiltinsTest, TheThreeDimensionalEntriesSetTheirVariantFirst) {
  const std::tuple<uint8_t, int32_t, int32_t> cases[] = {{86, 1012, 1}, {87, 1012, 2}, {88, 1010, 1},
                                                         {91, 1011, 2}, {92, 1015, 1}, {93, 1015, 2}};
  for (const auto& [entry, menu, variant] : cases) {
    SCOPED_TRACE(entry);
    set3dvariant(variant == 1 ? 1 : 0);  // the other one
    MacroAssembler a;
    a.Builtin(3, entry).Op("op_halt");
    EXPECT_EQ(Run(a), menu);
    EXPECT_EQ(Entry3DVariant(), variant);
    evm_close();
  }
}

TEST_F(MacroBuiltinsTest, AFamilyEntersItsRoutinesByEntry) {
  EXPECT_FALSE(RegisterEvmBuiltin(1, 3, [](int32_t&) {}));    // no entry
  EXPECT_FALSE(RegisterEvmBuiltin(3, 25, [](int32_t&) {}));   // a state
  ASSERT_TRUE(RegisterEvmBuiltin(2, 6, [](int32_t&) { evm_pushint(12); }));  // sym_count
  EXPECT_STREQ(EvmBuiltinRow(2, 6).name, "sym_count");
  MacroAssembler a;
  a.Builtin(2, 6).StAbs(2, 0x800).Op("op_halt");
  Run(a);
  RegisterEvmBuiltin(2, 6, nullptr);
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(ImageValue<int16_t>(0x800), 12);
}

}  // namespace
}  // namespace krvn::test
