// The perspective set-up, the isometric view and the 3D view menu's compass
// as a user reaches them in the real main window: the View menu's items, the
// function keys, clicks on the canvas, checked by the projection in force
// and the canvas's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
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
  static void addRectangle(point a, point b, point c, point d) {
    const point corners[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = corners[i];
      e.line.p2 = corners[(i + 1) % 4];
      e.color = 1;
      ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    }
  }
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
  EXPECT_FALSE(CompassShown()) << "started from the View menu, the set-up leaves no compass behind";
  const QImage pers = shownAfterMove();
  EXPECT_GT(ink(pers), 20) << "the line is seen in perspective";
  EXPECT_NE(pers, plan);
  EXPECT_LT(inkAlong(pers, pixelOf(far1_), pixelOf(far2_)), 0.9) << "no longer where the plan drew it";
  // The line's middle, straight ahead of the eye, lands where the view and
  // its picture-plane projection put it.
  const point middle{midX, far1_.y, 0};
  point eyeSpace, shown;
  double w = 0, wo = 0;
  pnt4_xform(CurViewMat, middle, eyeSpace, w, 1.0);
  pnt4_xform(CurClipMat, eyeSpace, shown, wo, w);
  ASSERT_NE(wo, 0.0);
  const QPoint at(pixelOf(point{shown.x / wo, shown.y / wo, 0}));
  ASSERT_TRUE(canvas()->rect().contains(at));
  EXPECT_TRUE(inkNear(pers, at, 2)) << "the middle of the line is drawn where the perspective puts it";
}

TEST_F(ViewSetUpGuiTest, IsometricFromTheViewMenu) {
  // A rectangle in plan, in the lower left of the window; its first edge is
  // followed through the view.
  const double w = view_window.max.x - view_window.min.x;
  const point k1{view_window.min.x + w * 0.15, view_window.min.y + height_ * 0.15, 0};
  const point k2{view_window.min.x + w * 0.45, k1.y, 0};
  const point k3{k2.x, view_window.min.y + height_ * 0.45, 0};
  const point k4{k1.x, k3.y, 0};
  addRectangle(k1, k2, k3, k4);
  menu("mRefresh");
  const QImage plan = shownAfterMove();
  ASSERT_GT(inkAlong(plan, pixelOf(k1), pixelOf(k2)), 0.9);

  menu("mViewIsometric");
  EXPECT_EQ(SvViewMode(), kViewParallel);
  // Where the view's matrix takes the corners: the canvas must draw them there.
  point s1, s2;
  pnt_xform(k1, s1, CurMat);
  pnt_xform(k2, s2, CurMat);
  const QPoint at1 = pixelOf(s1), at2 = pixelOf(s2);
  ASSERT_TRUE(canvas()->rect().contains(at1) && canvas()->rect().contains(at2));
  ASSERT_GT(std::hypot(at1.x() - pixelOf(k1).x(), at1.y() - pixelOf(k1).y()), 10) << "the corner moves";
  for (const char* step : {"after the view menu", "after a refresh"}) {
    const QImage iso = shownAfterMove();
    EXPECT_TRUE(inkNear(iso, at1, 2)) << step << ": the corner is drawn where the view puts it";
    EXPECT_GT(inkAlong(iso, at1, at2), 0.9) << step << ": and its edge with it";
    EXPECT_LT(inkAlong(iso, pixelOf(k1), pixelOf(k2)), 0.5) << step << ": the plan's edge is gone";
    menu("mRefresh");
  }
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
