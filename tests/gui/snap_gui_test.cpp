// Object snap in the real window: the snap popup on a Shift+middle click,
// and the dynamic-snap marker of the snap timer.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QMenu>

#include "commands/cursor_snap.h"
#include "commands/pick_state.h"
#include "core/drawing_state.h"
#include "core/snap_settings.h"
#include "core/preferences.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/view_window.h"
#include "shell/drawform.h"
#include "shell/dynamic_snap.h"
#include "shell/snap_popup.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SnapGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Snap.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();  // points compare with the pixels clicked
    SetSavevarPickBoxHalfSize(8);
    Prefs.ShowAbsoluteZero = false;
  }
  void TearDown() override {
    if (window() && window()->SnapMenu()) window()->SnapMenu()->close();
    RealWindowTest::TearDown();
  }

  std::vector<std::string> VisibleItems() const {
    std::vector<std::string> names;
    for (QAction* a : window()->SnapMenu()->actions())
      if (a->isVisible() && !a->isSeparator()) names.push_back(a->objectName().toStdString());
    return names;
  }
  static std::vector<EntRecord> Of(int32_t kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  // A circle by centre and radius from the curves menu, back at the root.
  EntCircle DrawCircle(QPoint centre, QPoint onCircle) {
    key(Qt::Key_F5, Qt::ShiftModifier);
    key(Qt::Key_F1, Qt::ShiftModifier);
    click(centre);
    click(onCircle);
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
    const std::vector<EntRecord> circles = Of(kEntCircle);
    EXPECT_EQ(circles.size(), 1u);
    return circles.empty() ? EntCircle{} : circles[0].circle;
  }
};

TEST_F(SnapGuiTest, ShiftMiddleClickOverEmptySpaceOffersOnlyTheCoordinateItems) {
  press(QPoint(300, 200), Qt::MiddleButton, Qt::ShiftModifier);
  release(QPoint(300, 200), Qt::MiddleButton, Qt::ShiftModifier);
  settle();
  ASSERT_NE(window()->SnapMenu(), nullptr);
  EXPECT_TRUE(window()->SnapMenu()->isVisible());
  EXPECT_EQ(PickWindow().snap_type, kSnapMarkerShown);
  const std::vector<std::string> expected = {"pGetSnapTitle", "pGetx",          "pGetY",
                                             "pGetXDistance", "pGetYDistance",  "pGetXYDistance",
                                             "pGetAngle",     "pGetAngleDistance", "pGetAngleAngle",
                                             "pGetMidpoint"};
  EXPECT_EQ(VisibleItems(), expected);
  // Each item shows its text, as the message files give it.
  for (QAction* a : window()->SnapMenu()->actions()) {
    if (a->isVisible() && !a->isSeparator()) {
      EXPECT_FALSE(a->text().trimmed().isEmpty()) << a->objectName().toStdString();
    }
  }
}

// The items read as words a user knows, not as internal names in stars.
TEST_F(SnapGuiTest, ThePopupItemsReadAsPlainWords) {
  press(QPoint(300, 200), Qt::MiddleButton, Qt::ShiftModifier);
  release(QPoint(300, 200), Qt::MiddleButton, Qt::ShiftModifier);
  settle();
  ASSERT_NE(window()->SnapMenu(), nullptr);
  int shown = 0;
  for (QAction* a : window()->SnapMenu()->actions()) {
    if (a->isSeparator() || a->objectName() == QLatin1String("blank1")) continue;
    const QString text = a->text().remove(QLatin1Char('&')).trimmed();
    if (text.isEmpty()) continue;
    ++shown;
    EXPECT_FALSE(text.startsWith(QLatin1Char('*')) || text.endsWith(QLatin1Char('*')))
        << a->objectName().toStdString() << ": " << text.toStdString();
  }
  EXPECT_GE(shown, 10);
}

TEST_F(SnapGuiTest, CentreFromThePopupOverACircleGivesThePickTheCentre) {
  const EntCircle c = DrawCircle(QPoint(400, 300), QPoint(460, 300));
  const QPoint onCircle = pixelOf(point{c.centre.x + c.radius, c.centre.y, 0.0});
  moveTo(onCircle);
  press(onCircle, Qt::MiddleButton, Qt::ShiftModifier);
  release(onCircle, Qt::MiddleButton, Qt::ShiftModifier);
  settle();
  SnapPopup* menu = window()->SnapMenu();
  ASSERT_NE(menu, nullptr);
  for (const char* shown : {"pGetCenter", "pGetNearestPoint", "pGetRadiusPoint", "pGetQuadrantPoint"})
    EXPECT_TRUE(menu->Item(shown)->isVisible()) << shown;
  EXPECT_FALSE(menu->Item("pGetCentroid")->isVisible());
  menu->Item("pGetCenter")->trigger();
  settle();
  // The chosen point starts the root's line chain; a click ends its first line.
  click(QPoint(200, 150));
  const std::vector<EntRecord> lines = Of(kEntLine);
  ASSERT_EQ(lines.size(), 1u);
  const point p1 = lines[0].line.p1;
  EXPECT_NEAR(p1.x, c.centre.x, 1e-6);
  EXPECT_NEAR(p1.y, c.centre.y, 1e-6);
}

TEST_F(SnapGuiTest, TheMarkerIsDrawnOnceWhileTheCursorRestsOnOnePoint) {
  const EntCircle c = DrawCircle(QPoint(400, 300), QPoint(460, 300));
  SetSavevarSnapModes(1 << kSnapBitCentre);
  const point centre{c.centre.x, c.centre.y, 0.0};
  // On the circle, where its centre is the only snap point. The case ticks
  // the timer itself: on a loaded machine its own tick could come while the
  // move is still being delivered and mark the point before the first look.
  const int32_t delay = Prefs.DynamicSnapDelay;
  Prefs.DynamicSnapDelay = 3600 * 1000;
  const QPoint near = pixelOf(point{centre.x + c.radius, centre.y, 0.0}) + QPoint(0, 2);
  moveTo(near);
  Prefs.DynamicSnapDelay = delay;
  window()->Mouse().SnapTimer().stop();
  const QImage before = screen();
  window()->Mouse().SnapTimerTimer();
  settle();
  ASSERT_TRUE(window()->Mouse().HoverShown());
  EXPECT_NEAR(window()->Mouse().HoverPoint().x, centre.x, 1e-9);
  const QImage marked = screen();
  EXPECT_NE(marked, before);
  // A corner of the marker box around the centre.
  const QPoint at = pixelOf(centre);
  const int h = static_cast<int>(kHoverMarkerPixels);
  EXPECT_TRUE(inkNear(marked, at + QPoint(h, h), 1));
  for (int tick = 0; tick < 3; ++tick) {
    window()->Mouse().SnapTimerTimer();
    settle();
    EXPECT_EQ(screen(), marked) << "tick " << tick;
  }
  // A move of less than 0.1 drawing units counts as the same point.
  window()->Mouse().ForceRefresh();
  moveTo(near);
  window()->Mouse().SnapTimer().stop();
  const QImage moved = screen();
  window()->Mouse().SnapTimerTimer();
  settle();
  EXPECT_EQ(screen(), moved);
  EXPECT_TRUE(window()->Mouse().HoverShown());
}

}  // namespace
}  // namespace krvn::test
