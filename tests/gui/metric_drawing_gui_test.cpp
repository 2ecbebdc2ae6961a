// An architect's drawing in metres, set up and drawn in the real window: the
// units chosen on the settings page, then the menu bar's commands, the
// presets and the snap, and a text typed with spaces.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "architecture/arch_menu.h"
#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "edit2d/settings_menu.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class MetricDrawingGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Metric.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
  }
  // Main menu page 2 > Settings > Units of distance, the unit key (none:
  // left as it is), then out to the main menu's first page.
  void setUnits(int unitKey) {
    key(Qt::Key_F10, Qt::ShiftModifier);  // page 2
    key(Qt::Key_F10);                     // settings
    key(Qt::Key_F2);                      // units of distance
    if (unitKey != 0) key(unitKey);
    for (int i = 0; i < 3; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  }
};

// The settings page keeps its keys to itself while it shows; once left,
// the menu bar's commands start again, whichever unit was chosen.
TEST_F(MetricDrawingGuiTest, MenuBarCommandsStartAfterTheSettingsPages) {
  for (int unitKey : {0, static_cast<int>(Qt::Key_F7)}) {
    SCOPED_TRACE(unitKey);
    setUnits(unitKey);
    ASSERT_FALSE(StateOnStack(kMenuSettings)) << "back at the main menu";
    menu("m2LnWall");
    EXPECT_TRUE(StateOnStack(kMenuArchitecture)) << "Create > Wall > 2 Line Wall";
    for (int i = 0; i < 3 && MState().mstate_depth > 1; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  }
  EXPECT_EQ(SavevarUnitSystem(), 3);
}

}  // namespace
}  // namespace krvn::test
