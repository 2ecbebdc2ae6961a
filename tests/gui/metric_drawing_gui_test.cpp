// An architect's drawing in metres, set up and drawn in the real window: the
// units chosen on the settings page, then the menu bar's commands, the
// presets and the snap, and a text typed with spaces.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QWidget>
#include <cmath>
#include <string>
#include <vector>

#include "architecture/arch_menu.h"
#include "commands/command_state.h"
#include "commands/distance_entry.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_record.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "architecture/walls.h"
#include "edit2d/settings_menu.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "platform/message_sink.h"
#include "core/screen_config.h"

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

// A room's area typed as a text, in the drawing and in the
// input line: the spaces stay where they were typed.
TEST_F(MetricDrawingGuiTest, SpacesTypedIntoATextAreKept) {
  setUnits(Qt::Key_F7);
  for (bool inDrawing : {true, false}) {
    SCOPED_TRACE(inDrawing);
    key(Qt::Key_F6, Qt::ShiftModifier);  // text
    if (SavevarTextTypeIn() != inDrawing) key(Qt::Key_F9);
    ASSERT_EQ(SavevarTextTypeIn(), inDrawing);
    key(Qt::Key_F1);  // the size
    type("0.3");
    key(Qt::Key_Return);
    click(QPoint(200, inDrawing ? 300 : 400));
    type("34.8 m2  hall");
    key(Qt::Key_Return);
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
  std::vector<std::string> texts;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntText) texts.push_back(e.text.text.str());
  EXPECT_EQ(texts, (std::vector<std::string>{"34.8 m2  hall", "34.8 m2  hall"}));
}

// The text size typed as an architect says it: "0.3 m" and "30 cm" are
// taken in a drawing in metres; a text that is no length is refused with a
// word on the error line, and the size box stays open for the next try.
TEST_F(MetricDrawingGuiTest, ATextSizeTypedWithItsUnitIsTaken) {
  setUnits(Qt::Key_F7);
  const double mm = 1 / 0.79375;
  const auto TextSize = [] { return Savevar.Get<double>(text_settings::kTextSize); };
  key(Qt::Key_F6, Qt::ShiftModifier);  // text
  for (const auto& [typed, size] : {std::pair<std::string, double>{"0.3 m", 300}, {"25 cm", 250}, {"350mm", 350}}) {
    SCOPED_TRACE(typed);
    key(Qt::Key_F1);
    type(typed);
    key(Qt::Key_Return);
    settle();
    EXPECT_NEAR(TextSize(), size * mm, 1e-6);
  }
  key(Qt::Key_F1);
  type("0.3 x");
  key(Qt::Key_Return);
  settle();
  EXPECT_NE(platform::CurrentMessageSink().panelText(platform::Panel::Error).find(msg_get(kMsgNotALength)),
            std::string::npos);
  EXPECT_NEAR(TextSize(), 350 * mm, 1e-6);
  for (int i = 0; i < 5; ++i) key(Qt::Key_Backspace);
  type("0.2");
  key(Qt::Key_Return);
  settle();
  EXPECT_NEAR(TextSize(), 200 * mm, 1e-6) << "the box took the next try";
  click(QPoint(200, 300));
  type("34.8 m2");
  key(Qt::Key_Return);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  std::vector<std::string> texts;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntText) texts.push_back(e.text.text.str());
  EXPECT_EQ(texts, std::vector<std::string>{"34.8 m2"});
}

// The grid menu's snap presets offer 0.5 m; chosen, it takes the picks of
// a wall and its door: the door's hinge lies on the 0.5 m grid (within the
// door frame's fraction of a millimetre).
TEST_F(MetricDrawingGuiTest, DoorPicksSnapToTheSpacingSet) {
  setUnits(Qt::Key_F7);
  key(Qt::Key_F10, Qt::ShiftModifier);  // page 2 > grids > spacings > snap
  key(Qt::Key_F1, Qt::ShiftModifier);
  key(Qt::Key_F5);
  key(Qt::Key_F1);
  int preset = 0;
  const std::vector<std::string> captions = keyCaptions();
  for (size_t i = 0; i < captions.size(); ++i)
    if (QString::fromStdString(captions[i]).trimmed() == "0.500 m") preset = static_cast<int>(i) + 1;
  ASSERT_NE(preset, 0) << "no preset of 0.5 m";
  ASSERT_LE(preset, 10);
  key(Qt::Key_F1 + preset - 1);
  for (int i = 0; i < 3; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  const double step = 500 / 0.79375;
  LyrRecord l;
  lyr_fetchcurr(l);
  ASSERT_NEAR(Copy(l.settingB).x, step, 1e-6);
  ASSERT_NE(l.sflag1, 0) << "the snap is on";
  SetSavevarWallWidth(300 / 0.79375);
  SetSavevarWallSide(0);
  menu("m2LnWall");
  click(QPoint(150, 350));
  click(QPoint(650, 350));
  click(QPoint(400, 250));
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  menu("mDoor");
  settle();
  click(QPoint(311, 350));
  click(QPoint(437, 350));
  click(QPoint(375, 450));
  click(QPoint(375, 450));
  settle();
  std::vector<point> hinges;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntArc) hinges.push_back(point{e.circle.centre});
  ASSERT_FALSE(hinges.empty()) << "no door swing";
  for (const point& h : hinges) {
    EXPECT_NEAR(std::remainder(h.x, step), 0, 1 / 0.79375) << h.x * 0.79375 << " mm";
  }
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// The scale box of a metric drawing: a wheel zoom off the list shows the
// ratio the view is at; To scale at 1:100 names 1:100.
TEST_F(MetricDrawingGuiTest, TheScaleBoxNamesTheRatioTheViewIsAt) {
  setUnits(Qt::Key_F7);
  TStatusToolbar* status = MainToolbars() ? MainToolbars()->Status() : nullptr;
  ASSERT_NE(status, nullptr);
  const auto shown = [status] { return status->ScaleCombo()->currentText().trimmed().toStdString(); };
  const auto ratio = [] { return 1 / (ScaleTable.currentFactor * ScreenPixelSize()); };
  for (int i = 0; i < 8 && (ScaleTable.currentIndex != 0 || ratio() < 100); ++i) {
    wheel(QPoint(300, 300), 1);
    settle();
  }
  ASSERT_EQ(ScaleTable.currentIndex, 0) << "off the list";
  const double n = ratio();
  ASSERT_GT(n, 100);
  EXPECT_EQ(shown(), "1:" + std::to_string(static_cast<long>(std::nearbyint(n))));

  key(Qt::Key_F10, Qt::ShiftModifier);  // page 2 > To scale
  key(Qt::Key_F1);
  int at = 0;
  const std::vector<std::string> captions = keyCaptions();
  for (size_t i = 0; i < captions.size(); ++i)
    if (QString::fromStdString(captions[i]).trimmed() == "1:100") at = static_cast<int>(i) + 1;
  ASSERT_NE(at, 0) << "no key names 1:100";
  key(at <= 10 ? Qt::Key_F1 + at - 1 : Qt::Key_F1 + at - 11, at <= 10 ? Qt::NoModifier : Qt::ShiftModifier);
  settle();
  EXPECT_EQ(shown(), "1:100");
  for (int i = 0; i < 3; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
