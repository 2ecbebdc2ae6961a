#include "commands/dialog_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "commands/escape_input_state.h"
#include "commands/input_field.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "shell/command_states.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class DialogCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root = Menu();
    rootDepth = Depth();
  }
  // The command as a menu item runs it: pending, then the dialog command
  // key delivered to the waiting state.
  void Run(int32_t command) { menu_cmd_run(command); }
  // A value typed in the input field, then Enter.
  static void TypeValue(const std::string& text) {
    TheInputField().SetText(text);
    input_field_keypress(kKeyEnter);
  }
  bool AtRoot() const { return Menu() == root && Depth() == rootDepth; }
  // The error line showed the dispatcher's report since write number from.
  bool ReportedSince(size_t from) const {
    for (size_t i = from; i < sink.writes.size(); ++i)
      if (sink.writes[i].panel == platform::Panel::Error &&
          sink.writes[i].text.find("There is no state") != std::string::npos)
        return true;
    return false;
  }

  int32_t root = 0;
  int32_t rootDepth = 0;
};

TEST_F(DialogCommandTest, NumbersEnterTheirMenuInTheFormTheViewAsksFor) {
  struct Case {
    int32_t command;
    int32_t viewMode;
    uint8_t altInput;  // Savevar byte 1814
    int32_t menu;
  };
  const Case cases[] = {
      {1, 0, 0, 500},  {1, 1, 0, 1027}, {98, 0, 0, 500}, {98, 1, 0, 1027}, {9, 0, 0, 566},
      {102, 1, 0, 1026}, {55, 0, 0, 394}, {55, 0, 1, 4004}, {36, 0, 0, 364}, {171, 0, 0, 581},
      {187, 0, 0, 4031},
  };
  for (const Case& c : cases) {
    ScriptWaiting(c.menu);
    SetSvViewMode(c.viewMode);
    Savevar.Set<uint8_t>(1814, c.altInput);
    Run(c.command);
    EXPECT_EQ(Menu(), c.menu) << c.command << " in view mode " << c.viewMode;
    Exit();  // the command ends and the dispatcher finishes with it
    EXPECT_TRUE(AtRoot()) << c.command;
  }
}

TEST_F(DialogCommandTest, EnteringTheCurvesOrPolygonsMenuHandsItsArgument) {
  ScriptWaiting(539);
  Savevar.Set<uint8_t>(1212, 7);
  Run(172);
  EXPECT_EQ(Menu(), 539);
  EXPECT_EQ(Savevar.Get<uint8_t>(1212), 1);
  Exit();
  Run(12);
  EXPECT_EQ(Savevar.Get<uint8_t>(1212), 0);
  Exit();

  CurveReqRec got{};
  Script(360, 4, [&got](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) std::memcpy(&got, args, sizeof got);
    return kResultDone;
  });
  got.mode = 9;
  Run(13);
  const uint8_t mode = got.mode;  // copied: the request is packed
  uint8_t* const first = got.filled;
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_TRUE(AtRoot());
}

TEST_F(DialogCommandTest, ATargetThatIsNotInTheProgramIsReportedAndEnds) {
  // 1051 has no state; 1105 switches a pair of settings the program does
  // not have.
  for (const int32_t command : {65, 1105, 117}) {
    const size_t from = sink.writes.size();
    Run(command);
    EXPECT_TRUE(AtRoot()) << command;
    EXPECT_TRUE(ReportedSince(from)) << command;
  }
  // Numbers no row names finish at once without a message.
  const size_t from = sink.writes.size();
  Run(2500);
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(ReportedSince(from));
}

TEST_F(DialogCommandTest, SettingCommandsSwitchTheirStoredByte) {
  Run(1000);
  EXPECT_EQ(Savevar.Get<uint8_t>(1186), 1);
  Run(1001);
  EXPECT_EQ(Savevar.Get<uint8_t>(1186), 0);
  Run(1014);
  EXPECT_EQ(Sv.Get<uint8_t>(1073), 1);
  Run(1067);  // the clearing command comes first in this pair
  EXPECT_EQ(Savevar.Get<uint8_t>(1946), 1);
  EXPECT_TRUE(AtRoot());
}

TEST_F(DialogCommandTest, UndoAndRedoStepTheActiveDrawingsBuffer) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p2 = point{10.0, 0.0, 0.0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  const lgl_addr at = e.addr;
  UndoSetStopPoint(buf);
  Run(119);
  EntRecord got;
  EXPECT_FALSE(ent_get(got, at, false));
  Run(120);
  EXPECT_TRUE(ent_get(got, at, false));
  EXPECT_TRUE(AtRoot());
}

TEST_F(DialogCommandTest, Command1026UnwindsARunningCommandToTheRoot) {
  std::vector<uint8_t> actions;
  constexpr int32_t kSize = static_cast<int32_t>(sizeof(DrawAreaInput) + sizeof(ValueRequest));
  Script(101, kSize, [&actions](uint8_t action, void* record, void*) {
    actions.push_back(action);
    if (action == kActionCancel) return kResultDone;
    int32_t next = 0;
    // The command hands the dialog command key to the global key handler,
    // as a pick does with keys it does not know.
    if (action == kActionContinue) {
      DrawAreaInput in;
      std::memcpy(&in, record, sizeof in);
      if (in.value == kKeyDialogCommand) {
        auto* forward = reinterpret_cast<ValueRequest*>(static_cast<uint8_t*>(record) + sizeof(DrawAreaInput));
        callGlobalesc(in.value, forward, &next);
        return next;
      }
    }
    MState().next_args = record;
    return kResultWait;
  });
  mstate_result(101);
  ASSERT_EQ(Menu(), 101);
  Run(1026);
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(actions.back(), kActionCancel);
}

TEST_F(DialogCommandTest, Command3003SetsAllThreeRealsToTheOneValueEntered) {
  Savevar.Set<double>(462, 1.0);
  Savevar.Set<double>(470, 2.0);
  Savevar.Set<double>(478, 3.0);
  Run(3003);
  TypeValue("2.5");
  EXPECT_EQ(Savevar.Get<double>(462), 2.5);
  EXPECT_EQ(Savevar.Get<double>(470), 2.5);
  EXPECT_EQ(Savevar.Get<double>(478), 2.5);
  EXPECT_TRUE(AtRoot());
  // 3001 sets its own only.
  Run(3001);
  TypeValue("4");
  EXPECT_EQ(Savevar.Get<double>(470), 4.0);
  EXPECT_EQ(Savevar.Get<double>(462), 2.5);
}

TEST_F(DialogCommandTest, TheObjectSnapDistanceIsAskedThroughTwoSteps) {
  Savevar.Set<double>(1847, 1.0);
  Run(1020);
  EXPECT_FALSE(AtRoot());  // 191 continued to 192, which asks
  TypeValue("3");
  EXPECT_EQ(Savevar.Get<double>(1847), 3.0 * 384);  // three feet in drawing units
  EXPECT_TRUE(AtRoot());
}

TEST_F(DialogCommandTest, ARequestLeftAsArgumentDoesNotOutliveItsFrame) {
  // The caller of 128, 129, 133 and 134 continues after the frame that held
  // the request is popped: nothing may point into it any more.
  for (const int32_t command : {128, 129, 133, 134}) {
    void* seen = reinterpret_cast<void*>(1);
    int32_t number = command;
    Script(101, 8, [&](uint8_t action, void*, void*) {
      if (action == kActionEnter) {
        int32_t next = 0;
        callMenuCmd(number, &number, &next);
        return next;
      }
      seen = MState().next_args;
      return kResultDone;
    });
    mstate_result(101);
    EXPECT_EQ(seen, nullptr) << command;
    EXPECT_TRUE(AtRoot()) << command;
  }
}

TEST_F(DialogCommandTest, BuiltCommandsFollowTheDispatchTable) {
  EXPECT_TRUE(DialogCommandBuilt(119));
  EXPECT_TRUE(DialogCommandBuilt(1000));
  EXPECT_FALSE(DialogCommandBuilt(1105));
  EXPECT_TRUE(DialogCommandBuilt(108));
  // Menu 400 (templates) lights the command up once it has a state.
  EXPECT_EQ(DialogCommandBuilt(24), RegisteredStateProc(400) != nullptr);
  ScriptWaiting(400);
  EXPECT_TRUE(DialogCommandBuilt(24));
  EXPECT_TRUE(DialogCommandBuilt(1020));
  EXPECT_TRUE(DialogCommandBuilt(5003));   // the Create menu's Boolean item, menu 1128
  EXPECT_TRUE(DialogCommandBuilt(5000));   // enters menu 423
}

TEST_F(DialogCommandTest, EverySubsystemsNumbersAreInTheTableOnceItRegistered) {
  // The numbers the subsystems carry out themselves (exports, clipboard,
  // materials, viewers, shading, text placing, files, PDF tools, symbol
  // imports): each is in the table and built, once and only once.
  const std::pair<int32_t, int32_t> ranges[] = {
      {34, 34},     {108, 108},   {114, 114},   {123, 124},   {131, 131},   {139, 139},   {1023, 1023},
      {1029, 1029}, {1031, 1032}, {1036, 1039}, {1053, 1053}, {1093, 1093}, {3004, 3005}, {3014, 3014},
      {3017, 3018}, {3024, 3024}, {3026, 3026}, {3029, 3049}, {5005, 5007}, {5010, 5010}, {5012, 5012},
      {5015, 5015},
  };
  for (const auto& [first, last] : ranges)
    for (int32_t command = first; command <= last; ++command) {
      const DialogCommandRow* row = FindDialogCommand(command);
      ASSERT_NE(row, nullptr) << command;
      EXPECT_TRUE(DialogCommandBuilt(command)) << command;
      // Taken: no other routines may claim the number.
      EXPECT_FALSE(AddDialogCommands(command, command, {[](DialogCommandRecord&) { return kResultDone; }}))
          << command;
    }
  // Registering everything again leaves the table as it was.
  const DialogCommandRow* before = FindDialogCommand(3040);
  RegisterCommandStates();
  EXPECT_EQ(FindDialogCommand(3040), before);
}

int32_t g_addedSteps = 0;
int32_t AddedStep(DialogCommandRecord& r) {
  ++g_addedSteps;
  r.command = 0;
  return kResultDone;
}
int32_t OtherStep(DialogCommandRecord&) { return kResultDone; }

TEST_F(DialogCommandTest, AddedNumbersRunTheirRoutinesAndAreNotTakenTwice) {
  constexpr int32_t kFree = 9990;
  const DialogCommandRoutines added{&AddedStep};
  struct Case {
    int32_t first;
    int32_t last;
    DialogCommandRoutines routines;
    bool accepted;
  };
  const Case cases[] = {
      {kFree, kFree, added, true},
      {kFree, kFree, added, true},                   // the same again changes nothing
      {kFree, kFree, {&OtherStep}, false},           // other routines for a taken number
      {kFree - 1, kFree + 1, added, false},          // a range over a taken number
      {119, 119, {&OtherStep}, false},               // the dispatcher's own undo
      {kFree + 5, kFree + 4, added, false},          // an empty range
      {kFree + 5, kFree + 5, DialogCommandRoutines{}, false},  // no step
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddDialogCommands(c.first, c.last, c.routines), c.accepted) << c.first << ".." << c.last;
  EXPECT_EQ(FindDialogCommand(kFree - 1), nullptr);
  EXPECT_EQ(FindDialogCommand(kFree + 1), nullptr);
  EXPECT_TRUE(DialogCommandBuilt(kFree));

  g_addedSteps = 0;
  Run(kFree);
  EXPECT_EQ(g_addedSteps, 1);
  EXPECT_TRUE(AtRoot());
}

}  // namespace
}  // namespace krvn::test
