// The 3D function-key menu as a user reaches it: dialog command 106, keys
// pressed, a command entered and ended, Shift+F10 to leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "macro/machine/fkey_menu3d.h"
#include "macro/machine/run_macro_command.h"
#include "support/command_driver.h"
#include "views3d/model_menus.h"

namespace krvn::test {
namespace {

class FkeyMenu3DTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallMacroMachine();
  }
  // The captions of keys 1 to 19 (the exit key's is the label layer's own).
  static std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (int k = 1; k <= 19; ++k) out.push_back(lbl_caption_get(k));
    return out;
  }
  // What the menu's table puts on the keys.
  static std::vector<std::string> Expected() {
    const int labels[19] = {22, 24, 26, 28, 29, 10, 32, 282, -496, 0, 21, 240, 2, 0, -1, 0, 0, 0, -49};
    std::vector<std::string> out;
    for (int label : labels) out.push_back(label == 0 ? std::string() : lbl_caption(label));
    return out;
  }
};

TEST_F(FkeyMenu3DTest, TheMenuLabelsItsKeysAndLeavesOnTheExitKey) {
  for (size_t at : kSvEdit3DResets) Sv.Set<uint8_t>(at, 1);
  menu_cmd_run(106);
  ASSERT_TRUE(StateOnStack(kMenuFkey3D));
  EXPECT_TRUE(Edit3DMenuActive());
  for (size_t at : kSvEdit3DResets) EXPECT_EQ(Sv.Get<uint8_t>(at), 0) << at;
  const std::vector<std::string> expected = Expected();
  EXPECT_EQ(Captions(), expected);
  EXPECT_FALSE(expected[0].empty());

  // Keys without a command keep the menu and its labels.
  for (int key : {10, 14, 16, 17, 18}) {
    FnKey(key);
    EXPECT_TRUE(StateOnStack(kMenuFkey3D)) << key;
    EXPECT_EQ(Captions(), expected) << key;
  }

  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuFkey3D));
  EXPECT_FALSE(Edit3DMenuActive());
}

TEST_F(FkeyMenu3DTest, AChosenCommandReturnsToTheMenu) {
  struct Case {
    int key;
    int32_t menu;
  } cases[] = {{1, 1027}, {9, 1032}, {11, 519}, {13, 1024}, {15, 1033}, {19, 1001}};
  menu_cmd_run(106);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ScriptWaiting(c.menu);
    Lblsinit();  // the command shows keys of its own
    FnKey(c.key);
    EXPECT_EQ(Menu(), c.menu);
    Exit();
    EXPECT_TRUE(StateOnStack(kMenuFkey3D));
    EXPECT_EQ(Captions(), Expected());
  }
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuFkey3D));
}

}  // namespace
}  // namespace krvn::test
