// The built-ins that reach outside the drawing, as a compiled macro meets
// them: programs started and waited for, named INI files, the colour-to-pen
// table, and the compatibility entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/export_registry.h"
#include "controls/file_name_input.h"
#include "macro/api/api_exports.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/builtins/program_runs.h"
#include "macro/machine/host_bridge.h"
#include "macro/macro_drawing_test.h"

namespace krvn::test {
namespace {

constexpr int32_t kStr = 0x800;
constexpr int32_t kOut = 0xA00;

class MacroProgramBuiltinsTest : public MacroDrawingTest {
 protected:
  void SetUp() override {
    MacroDrawingTest::SetUp();
    RegisterMacroBuiltins();
  }
  static std::string ErrorText(int32_t n, int32_t line = 0) {
    std::string text = msg_get(n) + " " + std::to_string(line);
    if (text.size() > kEvmErrorWidth) text.resize(kEvmErrorWidth);
    return text;
  }
  template <typename T>
  static T Value(int32_t address) {
    T v{};
    std::memcpy(&v, EvmRegs.evm_memory + address, sizeof v);
    return v;
  }
  static std::string Str(int32_t address) {
    const uint8_t* m = EvmRegs.evm_memory;
    return std::string(reinterpret_cast<const char*>(m + address + 1), m[address]);
  }
};

TEST_F(MacroProgramBuiltinsTest, WaitingForAProgramAnswersItsExitCode) {
  struct Case { const char* line; int16_t code; };
  const Case cases[] = {
      {"sh -c \"exit 3\"", 3},
      {"sh -c \"exit 0\"", 0},
      {"no-such-program-here --flag", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MacroAssembler a;
    a.StrAt(kStr, c.line).IntAt(kOut, 99).PushA(kStr).PushI(1).PushA(kOut).Builtin(2, 120).Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    EXPECT_EQ(Value<int16_t>(kOut), c.code);
    evm_close();
  }
  // The shell is not asked: its operators are plain arguments.
  EXPECT_EQ(RunProgramAndWait("true ; exit 7"), 0);
}

TEST_F(MacroProgramBuiltinsTest, AStartedProgramSetsItsResultAndTheBuiltinAlwaysAnswersOne) {
  struct Case { const char* folder; const char* program; int16_t result; };
  const Case cases[] = {{"/bin", "true", 1}, {"", "true", 1}, {"/no/such/folder", "true", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    MacroAssembler a;
    a.StrAt(kStr, c.folder).StrAt(kStr + 0x100, c.program).StrAt(kStr + 0x200, "");
    a.PushStr(kStr).PushStr(kStr + 0x100).PushStr(kStr + 0x200).PushA(kOut).Builtin(2, 55).StAbs(2, kOut + 2);
    a.Op("op_halt");
    Run(a);
    EXPECT_EQ(Value<int16_t>(kOut), c.result);
    EXPECT_EQ(Value<int16_t>(kOut + 2), 1);
    evm_close();
  }
}

TEST_F(MacroProgramBuiltinsTest, NamedIniFilesAreReadWithTheirDefaults) {
  writeFile("named.ini", "[S]\r\nComma=2,5\r\nPoint=1.5\r\nFlag=7\r\nWord=junk\r\n");
  const std::string file = path("named.ini");
  MacroAssembler a;
  a.StrAt(kStr, file).StrAt(kStr + 0x100, "S");
  auto key = [&](int n, const char* name) {
    a.StrAt(kStr + 0x200 + 0x20 * n, name);
    a.PushA(kStr).PushA(kStr + 0x100).PushA(kStr + 0x200 + 0x20 * n);
  };
  key(0, "Comma");
  a.PushR(9).PushA(kOut).Builtin(2, 119);
  key(1, "Word");
  a.PushR(9).PushA(kOut + 4).Builtin(2, 119);
  key(2, "Flag");
  a.PushB(0).PushA(kOut + 8).Builtin(2, 115);
  key(3, "Missing");
  a.PushI(-4).PushA(kOut + 10).Builtin(2, 117);
  // written, then read back through a new file object
  key(4, "Written");
  a.PushR(1.0f / 3.0f).Builtin(2, 118);
  key(4, "Written");
  a.StrAt(kStr + 0x400, "none").PushA(kStr + 0x400).PushA(kStr + 0x500).Builtin(2, 113);
  // a file that is not there reads as the defaults
  a.StrAt(kStr + 0x600, path("missing.ini")).PushA(kStr + 0x600).PushA(kStr + 0x100).PushA(kStr + 0x200);
  a.PushI(12).PushA(kOut + 12).Builtin(2, 117);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<float>(kOut), 2.5f);
  EXPECT_EQ(Value<float>(kOut + 4), 9.0f);
  EXPECT_EQ(Value<uint8_t>(kOut + 8), 1);
  EXPECT_EQ(Value<int16_t>(kOut + 10), -4);
  EXPECT_EQ(Str(kStr + 0x500), "0.3333333");
  EXPECT_EQ(Value<int16_t>(kOut + 12), 12);
}

TEST_F(MacroProgramBuiltinsTest, ColourNumbersOutsideThePaletteEndTheMacro) {
  struct Case { const char* what; int entry; int16_t colour; int32_t error; };
  const Case cases[] = {
      {"get pen of 0", 148, 0, 1546},
      {"set pen of 256", 149, 256, 1547},
      {"name of 16", 143, 16, 1544},
      {"set pen of 255", 149, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.setPanelText(platform::Panel::Error, "", platform::kNoMessageNumber);
    MacroAssembler a;
    a.Line(6).PushI(c.colour);
    if (c.entry == 149) a.PushI(42);
    if (c.entry == 143) a.StrAt(kStr, "X").PushStr(kStr);
    a.Builtin(1, static_cast<uint8_t>(c.entry)).Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), c.error ? ErrorText(c.error, 6) : "");
    evm_close();
  }
  EXPECT_EQ(ColorPens.pens[254], 42);
}

TEST_F(MacroProgramBuiltinsTest, CompatibilityEntriesTakeTheirOperandsAndAnswerFixedValues) {
  MacroAssembler a;
  a.PushR(1).PushR(2);
  for (int i = 0; i < 6; ++i) a.PushI(static_cast<int16_t>(i));
  a.Builtin(1, 19);
  a.PushR(7.0f).Builtin(3, 186).StAbs(1, kOut);
  a.PushR(7.5f).Builtin(3, 186).StAbs(1, kOut + 1);
  a.Builtin(3, 187).StAbs(2, kOut + 2);
  a.PushI(0).Builtin(3, 189).StAbs(1, kOut + 4);
  a.PushA(kOut + 6).PushA(kOut + 8).Builtin(3, 180);
  a.StrAt(kStr, "gone").PushStr(kStr).Builtin(1, 139);
  // the probe answers its one pair, and 0 for any other
  a.IntAt(kOut + 0x20, 0x4B56).IntAt(kOut + 0x22, 1).PushA(kOut + 0x20).Op(141);
  a.IntAt(kOut + 0x40, 5).IntAt(kOut + 0x42, 1).IntAt(kOut + 0x44, 9).PushA(kOut + 0x40).Op(141);
  a.Builtin(2, 157).StAbs(4, kOut + 10);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(StackUsed(), 0);
  EXPECT_EQ(Value<uint8_t>(kOut), 1);
  EXPECT_EQ(Value<uint8_t>(kOut + 1), 0);
  EXPECT_EQ(Value<int16_t>(kOut + 2), 1);
  EXPECT_EQ(Value<uint8_t>(kOut + 4), 1);
  EXPECT_EQ(Value<int16_t>(kOut + 6), 1);
  EXPECT_EQ(Value<int16_t>(kOut + 8), 1);
  EXPECT_EQ(Str(kStr), "");
  EXPECT_NE(Value<int16_t>(kOut + 0x24), 0);
  EXPECT_EQ(Value<int16_t>(kOut + 0x44), 0);
  EXPECT_EQ(Value<float>(kOut + 10), 210308.0f);
}

TEST_F(MacroProgramBuiltinsTest, SessionSwitchesAreHandedBackAndSet) {
  SetSvClipCubeOn(false);
  SetSvDimScaleValue(96);
  SetSvDimScaling(true);
  SetFileDialogMode(0);
  MacroAssembler a;
  // setclipactive(true) twice: false, then true; the file-dialog context
  // set; dodimscale.
  a.PushB(1).Builtin(1, 252).StAbs(1, kOut);
  a.PushB(1).Builtin(1, 252).StAbs(1, kOut + 1);
  a.Builtin(2, 110);
  a.PushA(kOut + 4).Builtin(1, 246).StAbs(1, kOut + 2);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<uint8_t>(kOut), 0);
  EXPECT_EQ(Value<uint8_t>(kOut + 1), 1);
  EXPECT_TRUE(SvClipCubeOn());
  EXPECT_EQ(FileDialogMode(), 1);
  EXPECT_EQ(Value<uint8_t>(kOut + 2), 1);
  EXPECT_EQ(Value<int16_t>(kOut + 4), 96);
  evm_close();

  MacroAssembler b;
  b.Builtin(2, 111).Op("op_halt");
  Run(b);
  EXPECT_EQ(FileDialogMode(), 0);

  // The exported forms: the same switch, the same values.
  RegisterViewSessionExports();
  const auto setclip = FindExportAs<void (*)(bool, bool&)>("setclipactive");
  const auto dimscale = FindExportAs<bool (*)(int32_t&)>("dodimscale");
  ASSERT_NE(setclip, nullptr);
  ASSERT_NE(dimscale, nullptr);
  bool previous = false;
  setclip(false, previous);
  EXPECT_TRUE(previous);
  setclip(false, previous);
  EXPECT_FALSE(previous);
  EXPECT_FALSE(SvClipCubeOn());
  SetSvDimScaling(false);
  int32_t value = 0;
  EXPECT_FALSE(dimscale(value));
  EXPECT_EQ(value, 96);
}

}  // namespace
}  // namespace krvn::test
