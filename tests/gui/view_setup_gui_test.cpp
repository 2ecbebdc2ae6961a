// The perspective set-up, the isometric view and the 3D view menu's compass
// as a user reaches them in the real main window: the View menu's items, the
// function keys, clicks on the canvas, checked by the projection in force
// and the canvas's pixels.
#include <gtest/gtest.h>

#include <cstring>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "display/view_window.h"
#include "shell/drawform.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "views3d/compass.h"
#include "views3d/view_settings.h"

namespace krvn::test {
namespace {

class ViewSetUpGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Views.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    // A line across the upper half of the window, something to look at.
    const double w = view_window.max.x - view_window.min.x, h = view_window.max.y - view_window.min.y;
    far1_ = point{view_window.min.x + w * 0.2, view_window.min.y + h * 0.75, 0};
    far2_ = point{view_window.min.x + w * 0.8, view_window.min.y + h * 0.75, 0};
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = far1_;
    e.line.p2 = far2_;
    e.color = 1;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    menu("mRefresh");
    height_ = h;
  }
  QImage shownAfterMove() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  int ink(const QImage& image) const { return inkCount(image, image.rect()); }
  point far1_{}, far2_{};
  double height_ = 0;
};

TEST_F(ViewSetUpGuiTest, SetPerspectiveAndTwoClicksShowAPerspective) {
  const QImage plan = shownAfterMove();
  ASSERT_GT(inkAlong(plan, pixelOf(far1_), pixelOf(far2_)), 0.9);
  SetSavevarPerspOptions(4);  // eye and centre both picked
  SetSvEyeHeight(height_ / 4);
  SetSvCentreHeight(0);
  menu("mViewSetPerspective");
  const double midX = (view_window.min.x + view_window.max.x) / 2;
  click(pixelOf(point{midX, view_window.min.y + height_ * 0.05, 0}));
  EXPECT_EQ(SvViewMode(), kViewPlan) << "the eye alone does not apply the view";
  click(pixelOf(point{midX, view_window.min.y + height_ * 0.5, 0}));
  ASSERT_EQ(SvViewMode(), kViewPerspective);
  const QImage pers = shownAfterMove();
  EXPECT_GT(ink(pers), 20) << "the line is seen in perspective";
  EXPECT_NE(pers, plan);
  EXPECT_LT(inkAlong(pers, pixelOf(far1_), pixelOf(far2_)), 0.9) << "no longer where the plan drew it";
}

TEST_F(ViewSetUpGuiTest, IsometricFromTheViewMenu) {
  const QImage plan = shownAfterMove();
  menu("mViewIsometric");
  EXPECT_EQ(SvViewMode(), kViewParallel);
  const QImage iso = shownAfterMove();
  EXPECT_GT(ink(iso), 20);
  EXPECT_NE(iso, plan);
}

TEST_F(ViewSetUpGuiTest, AClickInsideTheCompassTurnsTheView) {
  menu("mViewIsometric");
  // The 3D menu from the root keys, and its view menu key.
  key(Qt::Key_F8, Qt::ShiftModifier);
  key(Qt::Key_F9, Qt::ShiftModifier);
  ASSERT_TRUE(CompassShown()) << "the 3D view menu shows its compass in a parallel view";
  const QImage before = shownAfterMove();
  const CompassPlace dial = CompassGeometry();
  const mat4 isoMat = CurViewMat;
  click(pixelOf(point{dial.cx + dial.r * 0.3, dial.cy - dial.r * 0.2, 0}));
  const mat4 turned = CurViewMat;
  EXPECT_NE(std::memcmp(&isoMat, &turned, sizeof isoMat), 0) << "the view turned";
  const QImage after = shownAfterMove();
  EXPECT_NE(after, before);
  EXPECT_TRUE(CompassShown());
}

TEST_F(ViewSetUpGuiTest, TheControlsOfTheViewMenuTurnTheViewAStep) {
  menu("mViewIsometric");
  key(Qt::Key_F8, Qt::ShiftModifier);
  key(Qt::Key_F9, Qt::ShiftModifier);
  const QImage before = shownAfterMove();
  const mat4 start = CurViewMat;
  key(Qt::Key_F8);  // the view-rotation controls
  key(Qt::Key_F4);  // one step about x
  const mat4 turned = CurViewMat;
  EXPECT_NE(std::memcmp(&start, &turned, sizeof start), 0);
  EXPECT_NE(shownAfterMove(), before);
  key(Qt::Key_F5);  // and back
  const mat4 back = CurViewMat;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(back[i][j], start[i][j], 1e-9);
}

TEST_F(ViewSetUpGuiTest, TheCompassIsPlacedWithTwoClicksFromTheViewMenu) {
  menu("mViewIsometric");
  key(Qt::Key_F8, Qt::ShiftModifier);
  key(Qt::Key_F9, Qt::ShiftModifier);
  key(Qt::Key_F8, Qt::ShiftModifier);  // the compass placement
  point centre, rim;
  win_fromfraction(point{0.6, 0.5, 0}, centre);
  win_fromfraction(point{0.8, 0.5, 0}, rim);
  click(pixelOf(centre));
  click(pixelOf(rim));
  EXPECT_NEAR(SvCompassX(), 0.6, 0.01);
  EXPECT_NEAR(SvCompassRadius(), 0.2, 0.01);
  const CompassPlace dial = CompassGeometry();
  EXPECT_TRUE(inkNear(shownAfterMove(), pixelOf(point{dial.cx + dial.r, dial.cy, 0}), 2)) << "the circle is drawn";
  key(Qt::Key_F10, Qt::ShiftModifier);  // back to the view menu
  EXPECT_TRUE(CompassShown());
}

}  // namespace
}  // namespace krvn::test
