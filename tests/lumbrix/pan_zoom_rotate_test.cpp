#include "lumbrix/core/pan_zoom_rotate_widget.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "support/real_window.h"

namespace lumbrix {
namespace {

class PanZoomRotateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    krvn::test::EnsureApplication();
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  }
  // A widget position at a distance and angle (degrees, y up) from the centre.
  static QPoint at(double r, double degrees) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    return QPoint(static_cast<int>(std::lround(50 + r * std::cos(a))), static_cast<int>(std::lround(50 - r * std::sin(a))));
  }
  // The application exists before the control, whichever case runs first.
  struct ApplicationFirst {
    ApplicationFirst() { krvn::test::EnsureApplication(); }
  } application;
  PanZoomRotateWidget control;
};

TEST_F(PanZoomRotateTest, PartsByDistanceAndAngle) {
  const struct {
    double r, angle;
    int part;
  } cases[] = {{40, 90, 3}, {40, 0, 2}, {40, 180, 1}, {40, -90, 4}, {40, 45, 0}, {3, 0, 5},
               {6, 0, 6},   {30, 0, 6}, {31, 0, 2},   {49, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(control.partAt(at(c.r, c.angle)), c.part) << c.r << " " << c.angle;
}

TEST_F(PanZoomRotateTest, AHeldArrowRepeatsOnItsTimerUntilReleased) {
  QSignalSpy press(&control, &PanZoomRotateWidget::pzrButtonPressEventSignal);
  QSignalSpy release(&control, &PanZoomRotateWidget::pzrButtonReleaseEventSignal);
  QElapsedTimer clock;
  clock.start();
  QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
  QTest::qWait(200);
  const qint64 held = clock.elapsed();
  QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
  const qsizetype count = press.count();
  EXPECT_GE(count, 3);
  EXPECT_LE(count, held / PanZoomRotateWidget::kRepeatMs + 2);
  for (const QList<QVariant>& s : press) EXPECT_EQ(s, (QList<QVariant>{3, 0, 0}));
  EXPECT_EQ(release.count(), 1);
  QTest::qWait(100);
  EXPECT_EQ(press.count(), count);

  press.clear();
  QTest::mousePress(&control, Qt::RightButton, Qt::NoModifier, QPoint(50, 10));
  QTest::qWait(100);
  QTest::mouseRelease(&control, Qt::RightButton, Qt::NoModifier, QPoint(50, 10));
  EXPECT_EQ(press.count(), 0);
}

TEST_F(PanZoomRotateTest, HidingTheControlEndsAHoldWhoseReleaseNeverCame) {
  QSignalSpy press(&control, &PanZoomRotateWidget::pzrButtonPressEventSignal);
  QSignalSpy release(&control, &PanZoomRotateWidget::pzrButtonReleaseEventSignal);
  QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, at(40, 0));
  QTest::qWait(50);
  control.hide();
  const qsizetype count = press.count();
  QTest::qWait(100);
  EXPECT_EQ(press.count(), count);
  EXPECT_EQ(release.count(), 1);
  EXPECT_EQ(control.pzrButton(), 0);
}

TEST_F(PanZoomRotateTest, ShiftWhileHeldAndTurnsOnTheZoomRing) {
  QSignalSpy press(&control, &PanZoomRotateWidget::pzrButtonPressEventSignal);
  QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, at(20, 10));
  QTest::keyPress(&control, Qt::Key_Shift);
  press.clear();
  QTest::mouseMove(&control, at(20, 20));  // counter-clockwise
  QTest::mouseMove(&control, at(20, 10));  // clockwise
  QTest::mouseMove(&control, at(20, -10));  // across the 0/360 line: nothing
  // The held ring also repeats with a third value of 0 between the turns.
  QList<QList<QVariant>> turns;
  for (const QList<QVariant>& s : press)
    if (s.at(2).toInt() != 0) turns.append(s);
  EXPECT_EQ(turns, (QList<QList<QVariant>>{{6, 3, 2}, {6, 3, 1}}));
  QTest::keyRelease(&control, Qt::Key_Shift);
  EXPECT_EQ(control.pzrKey(), 0);
  QTest::mouseRelease(&control, Qt::LeftButton, Qt::NoModifier, at(20, -10));
}

}  // namespace
}  // namespace lumbrix
