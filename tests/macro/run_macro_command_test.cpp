// The run-macro command as a user starts it: Shift+F9 on the first root
// page, the open dialog answered, or names queued for it. The macro runs in
// the machine's state and the command closes it when its states end; macro
// libraries run their own states through Main and are freed afterwards.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/messages.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "controls/file_name_input.h"
#include "edit2d/copy.h"
#include "files/kv_loader_macro.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "platform/paths.h"
#include "support/command_driver.h"
#include "support/macro_assembler.h"

namespace krvn::test {
namespace {

constexpr int32_t kShiftF9 = 19;

class RunMacroCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The root waits for a function key through the escape-key state and
    // its point request; a command that ends comes back to that.
    rootMenu = Menu();
    rootDepth = Depth();
    InstallMacroMachine();
    RegisterDialogStates();
    SetFileDialogRunner([this](const FileDialogQuestion& q, std::string& chosen, int32_t& index) {
      questions.push_back(q);
      index = 1;
      if (answers.empty()) return false;
      chosen = answers.front();
      answers.pop_front();
      return !chosen.empty();
    });
  }
  void TearDown() override {
    SetFileDialogRunner(nullptr);
    evm_close();
    macroq_clear();
    CommandTest::TearDown();
  }

  // A compiled macro written into the program folder; its program path.
  std::string Macro(const MacroAssembler& a, const std::string& name) {
    writeFile(name, a.Bytes());
    return path(name);
  }
  // A macro that marks its line and then divides an integer by zero.
  std::string FailingMacro(const std::string& name, uint16_t line) {
    MacroAssembler a;
    a.Line(line).PushI(1).PushI(0).Op("op_divi").Op("op_halt");
    return Macro(a, name);
  }
  // The numbers written on the error line with the lines they carry.
  std::string ErrorText() const { return sink.line(platform::Panel::Error); }
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> out;
    for (const PanelWrite& w : sink.writes)
      if (w.panel == platform::Panel::Error && w.text.size() > 2) out.push_back(w.text.substr(2));
    return out;
  }
  static std::string DivZeroText(int line) { return msg_get(kEvmErrDivZero) + " " + std::to_string(line); }
  bool AtRoot() const { return Menu() == rootMenu && Depth() == rootDepth; }

  std::deque<std::string> answers;
  std::vector<FileDialogQuestion> questions;
  int32_t rootMenu = 0;
  int32_t rootDepth = 0;
};

TEST_F(RunMacroCommandTest, ShiftF9RunsTheChosenImageAndClosesItWhenItsStatesEnd) {
  // The image computes 7 - 3 into 0x800, asks for an integer (state 2002,
  // scripted here: it reads the image while the macro waits) and halts.
  MacroAssembler a;
  a.PushI(7).PushI(3).Op("op_subi").StAbs(2, 0x800).Op("getint").Op("op_halt");
  std::vector<uint8_t> seen(2);
  Script(2002, 4, [&seen](uint8_t action, void*, void*) {
    if (action == kActionEnter) Macro_get(EvmRegs.evm_image, seen.data(), 0x800, 2);
    return kResultDone;
  });
  answers.push_back(Macro(a, "first.kmc"));
  FnKey(kShiftF9);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].title, msg_get(kMsgMacroTitle));
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x04, 0x00}));
  EXPECT_EQ(calls, (std::vector<StateCall>{{2002, kActionEnter}}));
  EXPECT_EQ(EvmRegs.evm_runstate, kEvmHalted);
  EXPECT_FALSE(MacroActive());
  EXPECT_EQ(MacroImagesOpen(), 0);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(LastMacroName(), "first.kmc");
  // The name is offered the next time.
  answers.push_back("");
  FnKey(kShiftF9);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1].fileName, "first");
  EXPECT_TRUE(AtRoot());
}

TEST_F(RunMacroCommandTest, ACommandOfTableThreeIsEnteredFromTheMacro) {
  ScriptWaiting(500);
  MacroAssembler a;
  a.Builtin(3, 0).Op("op_halt");
  answers.push_back(Macro(a, "move.kmc"));
  FnKey(kShiftF9);
  EXPECT_EQ(Menu(), 500);
  EXPECT_EQ(calls, (std::vector<StateCall>{{500, kActionEnter}}));
  Exit();
  // The move ended: the macro steps on to its halt and is closed.
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(MacroActive());
}

TEST_F(RunMacroCommandTest, FilesThatAreNoMacroAreNamedAndTheDialogAsksAgain) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  MacroAssembler wrongMark, wrongSecond, entryOutside, baseOutside;
  wrongMark.Mark(0).Op("op_halt");
  wrongSecond.Mark(-1, 1).Op("op_halt");
  entryOutside.Entry(kMacroImageLast + 1).Op("op_halt");
  baseOutside.StackBase(-4).Op("op_halt");
  const Case cases[] = {{"a text file", "not a macro"},
                        {"a mark other than -1 and -2", wrongMark.Bytes()},
                        {"a second word other than 0", wrongSecond.Bytes()},
                        {"an entry beyond the image", entryOutside.Bytes()},
                        {"a stack base outside the image", baseOutside.Bytes()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.writes.clear();
    questions.clear();
    writeFile("bad.kmc", c.bytes);
    answers = {path("bad.kmc"), ""};
    FnKey(kShiftF9);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(Errors(), std::vector<int>{kMsgMacroNoImage});
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(MacroActive());
    EXPECT_EQ(MacroImagesOpen(), 0);
  }
}

TEST_F(RunMacroCommandTest, OnALockedLayerNoMacroRuns) {
  layer.lock = 1;
  lyr_put(layer);
  FnKey(kShiftF9);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgMacroLayerLocked});
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(AtRoot());
}

TEST_F(RunMacroCommandTest, ElevenQueuedNamesKeepTheFirstTenAndTheTenthRunsFirst) {
  for (int i = 1; i <= 11; ++i) {
    const std::string file = FailingMacro("q" + std::to_string(i) + ".kmc", static_cast<uint16_t>(i));
    EXPECT_EQ(macroq_push(file), i <= 10) << i;
  }
  FnKey(kShiftF9);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{DivZeroText(10)});
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(MacroActive());
  // The others wait, newest first.
  std::string next;
  ASSERT_TRUE(macroq_pop(next));
  EXPECT_EQ(next, path("q9.kmc"));
}

TEST_F(RunMacroCommandTest, AQueuedNameTakesTheExtensionItsFileHasAndAMissingOneIsPassedOver) {
  // The two macro extensions; the frozen message file leaves them blank.
  setMessageTexts("KrvnWin.Msg", {{kMsgMacroExt, ".kmc"}, {kMsgMacroExt2, ".mac"}});
  FailingMacro("onlymac.mac", 31);
  FailingMacro("both.kmc", 32);
  FailingMacro("both.mac", 33);
  macroq_push(path("both"));
  macroq_push(path("missing"));
  macroq_push(path("onlymac"));
  FnKey(kShiftF9);
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{DivZeroText(31)});
  FnKey(kShiftF9);
  EXPECT_EQ(ErrorTexts(), (std::vector<std::string>{DivZeroText(31), DivZeroText(32)}));
  FnKey(kShiftF9);  // the queue has run empty: the dialog asks
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(AtRoot());
}

TEST_F(RunMacroCommandTest, AReadOnlyMacroRunsAndStaysAsItWas) {
  const std::string file = FailingMacro("locked.kmc", 12);
  const std::string native = platform::ToNativePath(file);
  namespace fs = std::filesystem;
  fs::permissions(native, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::string before = readFile("locked.kmc");
  answers.push_back(file);
  FnKey(kShiftF9);
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{DivZeroText(12)});
  EXPECT_EQ(fs::status(native).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(readFile("locked.kmc"), before);
}

TEST_F(RunMacroCommandTest, TheExitKeyInTheDialogEndsTheCommand) {
  FnKey(kShiftF9);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(Errors().empty());
}

#ifdef KRVN_TEST_MACRO_LIBRARY
// The test library reports every call of its states to the export
// "TestMacroLibraryLog" and walks 8100 -> 8101 -> back.
std::vector<std::pair<int32_t, int32_t>> g_library_calls;
int32_t g_library_inits = 0;
void LogLibraryCall(int32_t menu, int32_t action) {
  if (menu == 0) ++g_library_inits;
  else g_library_calls.emplace_back(menu, action);
}

TEST_F(RunMacroCommandTest, ALibraryGetsTheHostRecordRunsItsStatesThroughMainAndIsFreed) {
  g_library_calls.clear();
  g_library_inits = 0;
  KRVN_REGISTER_EXPORT("TestMacroLibraryLog", &LogLibraryCall, "void TestMacroLibraryLog(int32_t menu, int32_t action)");
  RegisterStateMachineExports();
  const std::string library = KRVN_TEST_MACRO_LIBRARY;
  answers.push_back(platform::FromNativePath(library));
  FnKey(kShiftF9);
  EXPECT_EQ(g_library_inits, 1);
  EXPECT_EQ(g_library_calls, (std::vector<std::pair<int32_t, int32_t>>{
                                 {8100, 3}, {8100, 0}, {8101, 3}, {8101, 0}, {8100, 2}}));
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(MacroActive());
  EXPECT_EQ(macro_lib_handle(), nullptr);
  // Freed: the library is no longer loaded.
  EXPECT_EQ(::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}
#else
TEST_F(RunMacroCommandTest, ALibraryGetsTheHostRecordRunsItsStatesThroughMainAndIsFreed) {
  GTEST_SKIP() << "the test macro library is not built";
}
#endif

}  // namespace
}  // namespace krvn::test
