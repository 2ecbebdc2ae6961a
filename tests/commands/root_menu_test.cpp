#include <cstring>

#include "commands/escape_input_state.h"
#include "commands/function_labels.h"
#include "commands/dialog_commands.h"
#include "commands/root_menu.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "database/entity_filter.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

// The prompts a case tells apart need texts of their own: the message line
// keeps a text that does not change.
const std::map<int, std::string> kPromptTexts = {{kMsgQuitting, "Quitting"},
                                                 {kMsgEscapePromptPlan, "Choose a key"},
                                                 {kMsgEscapePromptView, "Choose a key in this view"}};

class RootMenuTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    MessageTexts(kPromptTexts);
  }
  // Every menu the root may enter, as a state that waits until the exit key.
  void Commands(std::initializer_list<int32_t> menus) {
    for (int32_t m : menus) ScriptWaiting(m);
  }
  // The menu a function key of the current page enters, the command then
  // ended again; 3 (the key wait's pick) when the key entered nothing.
  int32_t Entered(int32_t key) {
    FnKey(key);
    const int32_t m = Menu();
    if (m != 3) Exit();
    return m;
  }
};

TEST_F(RootMenuTest, ReadyRootWaitsForAFunctionKey) {
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Depth(), 3);
  EXPECT_EQ(Prompts().back(), kMsgEscapePromptPlan);
  EXPECT_EQ(MState().cmd_active, 0);
}

TEST_F(RootMenuTest, PagesLabelTheirKeysAndCaption) {
  EXPECT_EQ(lbl_key_code(1), 22);
  EXPECT_EQ(lbl_key_code(20), 38);
  EXPECT_EQ(lbl_caption_get(1), lbl_caption(22));
  EXPECT_EQ(lbl_level_num(), 14);
  FnKey(20);
  EXPECT_EQ(lbl_key_code(1), 37);
  EXPECT_EQ(lbl_key_code(19), 241);
  // The layout tool's key shows only while a saved view is a layout sheet.
  EXPECT_EQ(lbl_key_code(16), 0);
  EXPECT_EQ(lbl_level_num(), 38);
}

TEST_F(RootMenuTest, EditingKeysEnterThePlanOrThe3DMenu) {
  Commands({500, 501, 516, 518, 563, 517, 566, 1027, 1028, 1029, 1044, 1045, 1030, 1026});
  const struct {
    int32_t viewMode;
    bool force2d;
    std::vector<int32_t> menus;
  } cases[] = {
      {0, false, {500, 501, 516, 518, 563, 517, 566}},
      {1, false, {1027, 1028, 1029, 1044, 1045, 1030, 1026}},
      {3, true, {500, 501, 516, 518, 563, 517, 566}},
  };
  for (const auto& c : cases) {
    SetSvViewMode(c.viewMode);
    Prefs.EditForceTo2D = c.force2d;
    std::vector<int32_t> entered;
    for (int32_t key = 1; key <= 7; ++key) entered.push_back(Entered(key));
    EXPECT_EQ(entered, c.menus) << "view mode " << c.viewMode;
  }
}

TEST_F(RootMenuTest, PagesEnterTheirCommandsAndCommandsReturnToTheirPage) {
  const std::vector<int32_t> page1 = {565, 540, 562, 533, 561, 390, 539, 360, 250, 510, 1063, 538};
  const std::vector<int32_t> page2 = {535, 1006, 519, 400, 351, 560, 200, 300, 550, 100, 507, 549, 515, 512};
  for (int32_t m : page1) ScriptWaiting(m);
  for (int32_t m : page2) ScriptWaiting(m);
  std::vector<int32_t> entered;
  for (int32_t key = 8; key <= 19; ++key) entered.push_back(Entered(key));
  EXPECT_EQ(entered, page1);

  FnKey(20);  // page 2
  entered.clear();
  for (int32_t key : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 18}) entered.push_back(Entered(key));
  EXPECT_EQ(entered, page2);  // each returned to page 2

  FnKey(20);  // page 1 again
  EXPECT_EQ(Entered(8), 565);
}

TEST_F(RootMenuTest, PageTwoKeysOfOtherSubsystemsShowThePageAgain) {
  FnKey(20);
  for (int32_t key : {16, 17}) EXPECT_EQ(Entered(key), 3) << key;
  // Still page 2: its key 1 is the scale menu.
  ScriptWaiting(535);
  EXPECT_EQ(Entered(1), 535);
}

TEST_F(RootMenuTest, PlotterNeedsAPrinter) {
  ScriptWaiting(330);
  FnKey(20);
  const bool printers = PrinterInstalled();
  const int32_t m = Entered(15);
  if (printers) {
    EXPECT_EQ(m, 330);
  } else {
    EXPECT_EQ(m, 3);
    ASSERT_EQ(dialogs.size(), 1u);
    std::string text;
    for (int32_t n = kMsgNoPrinterFirst; n <= kMsgNoPrinterLast; ++n) text += msg_get(n);
    EXPECT_EQ(dialogs[0].text, text);
  }
}

TEST_F(RootMenuTest, QuitAsksTheMainWindowAndComesBackWhenItStays) {
  FnKey(20);
  FnKey(19);
  EXPECT_EQ(Prompts().end()[-2], kMsgQuitting);  // then the root's own prompt again
  EXPECT_EQ(shell.formCloses, 1);
  EXPECT_EQ(shell.terminations, 0);
  EXPECT_EQ(MState().root_mode, 0);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Depth(), 3);

  shell.allowClose = true;
  FnKey(20);
  FnKey(19);
  EXPECT_EQ(shell.terminations, 1);
  EXPECT_EQ(Depth(), 0);
}

TEST_F(RootMenuTest, QuitDuringPlaybackDropsTheRestOfTheKeyString) {
  shell.allowClose = true;
  FnKey(20);
  // Up to the end marker the keys belong to the string; after it they stay.
  Queue({65, 66, kKeyTypedAheadEnd, 67});
  FnKey(19);
  EXPECT_EQ(keyqueue_get(), 67);
  EXPECT_TRUE(keyqueue_empty());
}

TEST_F(RootMenuTest, QuitDuringPlaybackWithoutEndMarkerStopsAtTheEmptyQueue) {
  shell.allowClose = true;
  FnKey(20);
  Queue({65, 66});
  FnKey(19);
  EXPECT_EQ(shell.terminations, 1);
  EXPECT_TRUE(keyqueue_empty());
}

TEST_F(RootMenuTest, EveryCallTurnsTheMaskOffAndEnteringACommandLetsMessagesOut) {
  ScriptWaiting(500);
  ProgramFilter().active = 1;
  SetMsgSuppressed(true);
  FnKey(1);
  EXPECT_EQ(ProgramFilter().active, 0);
  EXPECT_FALSE(MsgSuppressed());
  EXPECT_EQ(Menu(), 500);
  EXPECT_EQ(MState().cmd_active, 1);
}

TEST_F(RootMenuTest, KeyStringPlaybackKeepsThePlanVariantsUntilItSwitchesTo3D) {
  SetSvViewMode(1);
  EXPECT_FALSE(Use2DEdit());
  SetKeyStringPlayback(true, false);
  EXPECT_TRUE(Use2DEdit());
  SetKeyStringPlayback(true, true);
  EXPECT_FALSE(Use2DEdit());
}

// The dialog commands of the 3D editing family (98 to 103) take their 3D
// form while such a key string plays, in plan too, as the 3D edit menu's
// keys do.
TEST_F(RootMenuTest, AnUnswitchedKeyStringTakesThe3DFormOfThe3DDialogCommands) {
  ScriptWaiting(500);
  ScriptWaiting(1027);
  SetSvViewMode(0);
  const struct {
    bool playing, switched;
    int32_t menu;
  } cases[] = {{false, false, 500}, {true, false, 1027}, {true, true, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.playing << c.switched);
    SetKeyStringPlayback(c.playing, c.switched);
    menu_cmd_run(98);
    EXPECT_EQ(Menu(), c.menu);
    SetKeyStringPlayback(false, false);
    Ready();
  }
}

// Menu 11 for a caller of its own.
class EscapeInputTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    MessageTexts(kPromptTexts);
    Script(100, sizeof(EscapeRequest), [this](uint8_t action, void* record, void*) {
      if (action == kActionEnter) {
        const EscapeRequest r{standardPrompts, 0};
        std::memcpy(record, &r, sizeof r);
        MState().next_args = record;
        return kMenuEscapeInput;
      }
      EscapeRequest r;
      std::memcpy(&r, record, sizeof r);
      keys.push_back(Copy(r.KeyCode));
      return kResultDone;
    });
  }
  uint8_t standardPrompts = 1;
  std::vector<int32_t> keys;
};

TEST_F(EscapeInputTest, AFunctionKeyEndsItAndOtherInputAsksAgain) {
  mstate_result(100);
  ASSERT_EQ(Menu(), 3);
  Click(3, 3);
  Key(65);
  Key(4711);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(Menu(), 3);
  Key(342);
  EXPECT_EQ(keys, std::vector<int32_t>{342});
}

TEST_F(EscapeInputTest, AnyKeyEndsItWhileTheInputFlagIsClear) {
  setcallflag(0);
  mstate_result(100);
  Key(65);
  EXPECT_EQ(keys, std::vector<int32_t>{65});
}

TEST_F(EscapeInputTest, PromptsAreItsOwnOrTheCallers) {
  SetSvViewMode(1);
  mstate_result(100);
  EXPECT_EQ(Prompts().back(), kMsgEscapePromptView);
  Key(315);

  standardPrompts = 0;
  wrtmsg("pick a key", true);
  mstate_result(100);
  Key(65);
  EXPECT_EQ(sink.line(platform::Panel::Message), "pick a key");
}

}  // namespace
}  // namespace krvn::test
