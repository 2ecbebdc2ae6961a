// The architecture menu (menu 390) through the driver: its two faces and
// F10 between them, the wall kinds and lay-off keys, the smart walls' join
// keys, the value sub-states (a chooser left with the exit key keeps the
// old value, a value out of range is not taken), the menus it enters.

#include <string>

#include "architecture/arch_menu.h"
#include "architecture/arch_menu_settings.h"
#include "architecture/cutout.h"
#include "architecture/wall_edit_menu.h"
#include "architecture/window_lines_settings.h"
#include "architecture/walls.h"
#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

int gLineDialogs = 0;
int gSmartDialogs = 0;

class ArchMenuTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallArchitecture();
    SetSmartWallMode(false);
    SetSavevarWallsOn(0);
    SetWallKind(2);
    SetSavevarWallWidth(100.0);
    SetWallAlign(0);
    SetWallEndMode(0);
    SetSmartWallOptionA(true);
    SetSmartWallOptionB(false);
    SetSmartWallJoin(8);
    SetSavevarCentreLineType(3);
    SetSavevarCentreColour(2);
    gLineDialogs = gSmartDialogs = 0;
    SetArchMenuDialogs([] { ++gLineDialogs; }, [] { ++gSmartDialogs; });
    Ready();
  }
  void TearDown() override {
    SetArchMenuDialogs(nullptr, nullptr);
    CommandTest::TearDown();
  }
  void Start() {
    idle = Depth();
    mstate_result(kMenuArchitecture);
    menu = Depth();
  }
  // The state of a key as the key column shows it.
  uint8_t KeyState(int key) {
    auto* rec = dynamic_cast<RecordingLabelSink*>(&CurrentLabelSink());
    return rec ? rec->button(key).state : 0;
  }
  int32_t idle = 0;
  int32_t menu = 0;
};

TEST_F(ArchMenuTest, F10SwitchesToTheSmartWallMenuAndBack) {
  Start();
  FnKey(10);
  EXPECT_TRUE(SmartWallMode());
  EXPECT_EQ(Depth(), menu);
  FnKey(10);
  EXPECT_FALSE(SmartWallMode());
  // F2 of the line-wall face chooses two-line walls and switches walls on.
  FnKey(2);
  EXPECT_EQ(Depth(), menu);
  EXPECT_EQ(WallKind(), 1);
  EXPECT_EQ(SavevarWallsOn(), 1);
  Exit();
  EXPECT_EQ(Depth(), idle);
}

TEST_F(ArchMenuTest, S3TwiceReturnsTheJoinTo32AndTheKeysNeedOptionAWithoutB) {
  SetSmartWallMode(true);
  Start();
  FnKey(13);
  EXPECT_EQ(SmartWallJoin(), 16);
  FnKey(13);
  EXPECT_EQ(SmartWallJoin(), 32);
  FnKey(14);
  EXPECT_EQ(SmartWallJoin(), 8);
  FnKey(16);  // option B on: the join keys do nothing
  EXPECT_TRUE(SmartWallOptionB());
  FnKey(13);
  EXPECT_EQ(SmartWallJoin(), 8);
  EXPECT_EQ(Errors().back(), -1526);
}

TEST_F(ArchMenuTest, TheLineWallKeys) {
  Start();
  struct Case {
    int key;
    int32_t kind, walls, align, end, message;
  };
  const Case cases[] = {
      {4, 3, 1, 0, 0, 2406},     // F4: cavity walls, walls on
      {1, 3, 0, 0, 0, 152},      // F1: walls off
      {1, 3, 1, 0, 0, 2406},     // F1: on, with the kind's message
      {13, 3, 1, 1, 0, 522},     // S3: right
      {12, 3, 1, 3, 0, 1341},    // S2: centred
      {15, 3, 1, 3, 1, 943},     // S5 on 0: 1
      {16, 3, 1, 3, 2, 951},     // S6 on 1: 2
      {15, 3, 1, 3, 1, 943},     // S5 on 2: 1
      {15, 3, 1, 3, 0, 944},     // S5 on 1: 0
  };
  for (const Case& c : cases) {
    FnKey(c.key);
    EXPECT_EQ(WallKind(), c.kind) << c.key;
    EXPECT_EQ(SavevarWallsOn(), c.walls) << c.key;
    EXPECT_EQ(WallAlign(), c.align) << c.key;
    EXPECT_EQ(WallEndMode(), c.end) << c.key;
    EXPECT_EQ(Errors().back(), c.message) << c.key;
    EXPECT_EQ(Depth(), menu);
  }
  FnKey(5);
  EXPECT_EQ(gLineDialogs, 1);
  FnKey(10);
  FnKey(5);
  EXPECT_EQ(gSmartDialogs, 1);
}

// The line-type chooser left with the exit key keeps the type; a chosen
// one is stored. A typed width below zero is not taken.
TEST_F(ArchMenuTest, ValuesAreStoredOnlyWhenGiven) {
  Start();
  FnKey(7);  // the middle line (three-line walls)
  FnKey(3);  // its line type
  EXPECT_GT(Depth(), menu);
  Exit();
  EXPECT_EQ(SavevarCentreLineType(), 3);
  EXPECT_EQ(Depth(), menu) << "back in the middle-line menu";
  FnKey(3);
  FnKey(1);  // the first name
  EXPECT_NE(SavevarCentreLineType(), 3);
  EXPECT_GE(SavevarCentreLineType(), 1);
  Exit();  // back to the main menu

  FnKey(6);  // the wall width
  TypeInField("-5");
  EXPECT_EQ(SavevarWallWidth(), 100.0);
  if (Depth() > menu) Exit();
  FnKey(6);
  TypeInField("250");
  EXPECT_GT(SavevarWallWidth(), 100.0) << "taken in the drawing's units";
  EXPECT_EQ(Depth(), menu);
}

TEST_F(ArchMenuTest, TheRefitAsksForAWallAndTheExitKeyGoesBack) {
  SetSmartWallMode(true);
  Start();
  FnKey(3);  // refit: pick a wall
  Click(5000, 5000);  // nothing there: asked again
  EXPECT_TRUE(Errors().empty() || Errors().back() != kMsgNotAWall);
  Exit();
  EXPECT_EQ(Depth(), menu);
  Exit();
  EXPECT_EQ(Depth(), idle);
}

// A key that starts another command leaves the menu waiting under it, and
// leaving that command comes back to the menu on the same face. (The menu
// waits for its key through two states, the command for its point through
// one: the depth alone does not tell them apart, the prompts do.)
TEST_F(ArchMenuTest, TheCommandKeysEnterTheirCommandsAndTheirExitComesBack) {
  MessageTexts({{579, "menu"}, {507, "first point"}, {503, "window end"}, {9459, "wall edit"}});
  SetSavevarWindowByEnds(true);
  struct Case {
    bool smart;
    int key;
    int prompt;
  } cases[] = {
      {false, 19, 507},   // Shift+F9: the cut-wall command
      {false, 18, 503},   // Shift+F8: the windows command
      {true, 2, 9459},    // F2: the wall edit menu
      {true, 19, 507},    // Shift+F9: the cut-out command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    SetSmartWallMode(c.smart);
    Start();
    FnKey(c.key);
    ASSERT_FALSE(Prompts().empty());
    EXPECT_EQ(Prompts().back(), c.prompt) << "the command waits for its input";
    const size_t before = Prompts().size();
    Exit();
    // The menu's prompt, then the first-point prompt of the clicks that
    // draw walls while it waits for its key.
    const std::vector<int> all = Prompts();
    ASSERT_GE(all.size(), before);
    const std::vector<int> after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(after, (std::vector<int>{579, 546}));
    EXPECT_EQ(Depth(), menu);
    EXPECT_EQ(SmartWallMode(), c.smart);
    Exit();
    EXPECT_EQ(Depth(), idle);
  }
}

}  // namespace
}  // namespace krvn::test
