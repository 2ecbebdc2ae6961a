// The settings page in the real main window: started as its toolbar button
// starts it, values typed into the input field and keys pressed on the
// canvas; checked by the drawing's settings and the message line.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "edit2d/settings_menu.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr int32_t kCmdSettings = 25;

class SettingsMenuGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Settings.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
  }
};

TEST_F(SettingsMenuGuiTest, PanStepUnitsAndAnglesByKeysAndTypedValues) {
  menu_cmd_run(kCmdSettings);
  settle();
  key(Qt::Key_F7);  // the pan step, as a percentage
  type("50");
  key(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(SavevarPanStep(), 0.5);

  key(Qt::Key_F2);  // units: decimal feet
  key(Qt::Key_F3);
  EXPECT_EQ(SavevarUnitSystem(), 2);
  key(Qt::Key_F10, Qt::ShiftModifier);

  key(Qt::Key_F3);  // angles: radians
  key(Qt::Key_F4);
  EXPECT_EQ(SavevarAngleType(), 4);
  key(Qt::Key_F10, Qt::ShiftModifier);

  key(Qt::Key_F1, Qt::ShiftModifier);  // the point marker
  const bool marker = SavevarPickMarker();
  key(Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_NE(SavevarPickMarker(), marker);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
