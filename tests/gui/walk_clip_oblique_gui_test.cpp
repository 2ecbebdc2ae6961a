// The walk-through, the clip cube and the oblique set-up as a user reaches
// them in the real main window: the View menu's items, the 3D view menu's
// keys, clicks and the mouse wheel on the canvas, checked by the view in
// force and the canvas's pixels.
#include <gtest/gtest.h>

#include <cmath>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "views3d/oblique_setup.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "views3d/clip_cube.h"
#include "views3d/view_settings.h"
#include "views3d/walk_through.h"

namespace krvn::test {
namespace {

class WalkClipObliqueGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Walk.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    lo_ = view_window.min;
    w_ = view_window.max.x - view_window.min.x;
    h_ = view_window.max.y - view_window.min.y;
    // Two lines across the window: one low, one high.
    addLine(at(0.1, 0.3), at(0.9, 0.3));
    addLine(at(0.1, 0.7), at(0.9, 0.7));
    menu("mRefresh");
  }
  point at(double fx, double fy) const { return point{lo_.x + w_ * fx, lo_.y + h_ * fy, 0}; }
  static void addLine(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    e.color = 1;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  QImage shownAfterMove() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  int ink(const QImage& image) const { return inkCount(image, image.rect()); }
  void viewMenu() {
    key(Qt::Key_F8, Qt::ShiftModifier);  // the 3D menu from the root keys
    key(Qt::Key_F9, Qt::ShiftModifier);  // its view menu
  }
  point lo_{};
  double w_ = 0, h_ = 0;
};

TEST_F(WalkClipObliqueGuiTest, TheClipCubeFromTheViewMenuCutsTheDrawingToTheBox) {
  menu("mViewIsometric");
  ASSERT_EQ(SvViewMode(), kViewParallel);
  const QImage full = shownAfterMove();
  const int before = ink(full);
  ASSERT_GT(before, 100);
  viewMenu();
  key(Qt::Key_F7, Qt::ShiftModifier);  // the clip cube
  key(Qt::Key_F2);
  ASSERT_EQ(SvViewMode(), kViewPlan) << "the corners are picked in plan";
  // A box around the left half of the low line only.
  click(pixelOf(at(0.05, 0.2)));
  click(pixelOf(at(0.5, 0.4)));
  key(Qt::Key_F10, Qt::ShiftModifier);  // the exit key: back to the parallel view
  ASSERT_EQ(SvViewMode(), kViewParallel);
  key(Qt::Key_F7);  // switching redraws
  ASSERT_TRUE(SvClipRedraw());
  key(Qt::Key_F1);
  EXPECT_TRUE(SvClipCubeOn());
  key(Qt::Key_F10, Qt::ShiftModifier);
  const QImage clipped = shownAfterMove();
  // Where the view puts the lines: the high one is gone, the low one kept
  // inside the box only.
  auto shown = [](point p) {
    point q;
    const mat4 m = CurMat;
    pnt_xform(p, q, m);
    return q;
  };
  const auto along = [&](const QImage& image, point a, point b) {
    return inkAlong(image, pixelOf(shown(a)), pixelOf(shown(b)));
  };
  EXPECT_GT(along(full, at(0.15, 0.7), at(0.85, 0.7)), 0.9) << "the high line was shown";
  EXPECT_LT(along(clipped, at(0.15, 0.7), at(0.85, 0.7)), 0.1) << "the high line is gone";
  EXPECT_GT(along(clipped, at(0.15, 0.3), at(0.45, 0.3)), 0.9) << "what lies in the box stays";
  EXPECT_LT(along(clipped, at(0.55, 0.3), at(0.85, 0.3)), 0.1) << "the rest of the low line is gone";
  ViewRecord v;
  ASSERT_TRUE(view_readslot(v, kViewParallel));
  EXPECT_EQ(+v.clipOn, 1);
}

TEST_F(WalkClipObliqueGuiTest, SetObliqueAndALineShowAnObliqueViewAlongIt) {
  const QImage plan = shownAfterMove();
  menu("mViewSetOblique");
  EXPECT_EQ(SvViewMode(), kViewOblique) << "a new drawing's whole-drawing view at once";
  const QImage whole = shownAfterMove();
  EXPECT_NE(whole, plan);
  key(Qt::Key_F2);
  click(pixelOf(at(0.2, 0.1)));
  click(pixelOf(at(0.8, 0.1)));
  EXPECT_EQ(SvViewMode(), kViewOblique);
  EXPECT_EQ(oblique_mode(), 1);
  const QImage along = shownAfterMove();
  EXPECT_NE(along, whole);
  EXPECT_GT(ink(along), 20);
}

TEST_F(WalkClipObliqueGuiTest, InAPerspectiveTheWheelAndTheWalkKeysMoveTheCamera) {
  SetSavevarPerspOptions(4);
  SetSvEyeHeight(h_ / 10);
  SetSvCentreHeight(h_ / 10);
  menu("mViewSetPerspective");
  click(pixelOf(at(0.5, 0.02)));
  click(pixelOf(at(0.5, 0.5)));
  ASSERT_EQ(SvViewMode(), kViewPerspective);
  const point eye = SvEyePoint();
  const QImage first = shownAfterMove();
  // A notch towards the user zooms in on a plan; in a perspective it walks
  // forward, one away walks back.
  wheel(QPoint(canvas()->width() / 2, canvas()->height() / 2), -1);
  EXPECT_NEAR(SvEyePoint().y - eye.y, WalkStep(), 1e-6);
  const QImage nearer = shownAfterMove();
  EXPECT_NE(nearer, first);
  // The walk-through from the 3D view menu: F1 forward by the walk step.
  viewMenu();
  key(Qt::Key_F2, Qt::ShiftModifier);
  const point before = SvEyePoint();
  key(Qt::Key_F1);
  EXPECT_NEAR(SvEyePoint().y - before.y, WalkStep(), 1e-6);
  EXPECT_NE(shownAfterMove(), nearer);
}

}  // namespace
}  // namespace krvn::test
