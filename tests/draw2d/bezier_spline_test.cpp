// The Bezier and B-spline commands run from the Curves menu through the
// driver: picks, keys, then the stored curves and their undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "draw2d/curve_drag.h"
#include "display/line_output.h"
#include "draw2d/bezier_spline.h"
#include "draw2d/curve_fixture.h"

namespace krvn::test {
namespace {

// Shift+F7 of the Curves menu opens the Bezier curve, Shift+F8 the B-spline.
class BezierSplineTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    MessageTexts({{657, "prompt 657"}, {660, "prompt 660"}});
  }
};

TEST_F(BezierSplineTest, TheTwentiethPointStoresABSplineWithoutAKey) {
  Open(18);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(lbl_level_num(), 275);
  EXPECT_EQ(Prompts().back(), 660);
  for (int i = 0; i < 19; ++i) Pick(5.0 * i, (i % 2) * 10.0);
  EXPECT_TRUE(Stored().empty());
  Pick(100.0, 50.0);
  const std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Copy(s[0].kind), kEntBSpline);
  EXPECT_EQ(Copy(s[0].curve.order), 3);
  EXPECT_EQ(Copy(s[0].curve.npts), 20);
  EXPECT_EQ(Copy(s[0].curve.pts[19].x), 100.0);
  EXPECT_EQ(Copy(s[0].curve.z1), 0.0);
  EXPECT_EQ(Copy(s[0].curve.z2), 96.0);
  // The next point starts a new curve.
  Pick(10.0, 10.0);
  EXPECT_EQ(Stored().size(), 1u);
  EXPECT_EQ(lbl_key_code(20), 233);
}

TEST_F(BezierSplineTest, ABezierCurveIsFinishedByTheExitKeyAndUndoneAsOneStep) {
  Open(17);
  EXPECT_EQ(lbl_level_num(), 273);
  EXPECT_EQ(Prompts().back(), 657);
  undo->AddStop();
  const std::string before = Drawing();
  Pick(0, 0);
  EXPECT_EQ(lbl_key_code(17), 0);
  Pick(10, 20);
  EXPECT_EQ(lbl_key_code(17), -55);  // remove the last point
  EXPECT_EQ(lbl_key_code(18), 0);
  EXPECT_EQ(lbl_key_code(20), 233);
  Pick(20, 0);
  EXPECT_EQ(lbl_key_code(18), 231);  // discard
  EXPECT_EQ(lbl_key_code(20), 350);  // finish
  Pick(30, 20);
  Pick(99, 99);
  FnKey(17);  // the last point goes
  Pick(40, 0);
  Exit();
  std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Copy(s[0].kind), kEntBezier);
  EXPECT_EQ(Copy(s[0].curve.npts), 5);
  EXPECT_EQ(Copy(s[0].curve.pts[4].x), 40.0);
  EXPECT_EQ(Copy(s[0].curve.z2), 96.0);

  undo->AddStop();
  ExpectUndoRedo(before, Drawing());

  // No point given: the exit key leaves the command for the Curves menu.
  Exit();
  EXPECT_EQ(lbl_level_num(), 30);
}

TEST_F(BezierSplineTest, ShortCurvesAreDroppedAndDiscardedCurvesNeverStored) {
  Open(18);
  Pick(0, 0);
  Pick(10, 10);
  FnKey(18);  // discard needs three points: nothing happens
  Exit();     // two points are dropped without a word
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(lbl_level_num(), 275);
  Pick(0, 0);
  Pick(10, 10);
  Pick(20, 0);
  FnKey(18);
  Exit();  // the curve was discarded: the command ends
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(lbl_level_num(), 30);
}

TEST_F(BezierSplineTest, FromTwoPointsTheCurveFollowsTheCursor) {
  SetSavevarDragArcs(true);
  Open(18);
  Pick(10, 10);
  EXPECT_EQ(drag_mode, 0);
  Pick(50, 60);
  EXPECT_EQ(drag_mode, kDragCtlCurve);
  const CurveDragData& d = CurveDrag();
  EXPECT_EQ(d.count, 2);
  EXPECT_EQ(d.kind, kEntBSpline);
  EXPECT_EQ(d.param, 3);
  EXPECT_EQ(d.pts[1].x, 50.0);

  // F1 switches the preview off (message 160) and draws the curve instead.
  FnKey(1);
  EXPECT_FALSE(SavevarDragArcs());
  EXPECT_EQ(Errors().back(), 160);
  Pick(90, 10);
  EXPECT_NE(drag_mode, kDragCtlCurve);
}

TEST_F(BezierSplineTest, ThePreviewIsTheCurveWithTheCursorAsItsLastPoint) {
  const point pts[kCurveMaxPoints] = {point{20, 20, 0}, point{100, 90, 0}};
  CurveDragStart(pts, 3, kEntBSpline, 2);
  EXPECT_EQ(drag_mode, kDragCtlCurve);
  const QImage before = surface->WindowImage().copy();
  CurveDragDraw(point{180, 20, 0}, 1);
  int changed = 0;
  const QImage& after = surface->WindowImage();
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) changed += after.pixel(x, y) != before.pixel(x, y);
  EXPECT_GT(changed, 100);
  // A count that leaves no slot for the cursor draws nothing.
  CurveDragStart(pts, 3, kEntBSpline, kCurveMaxPoints);
  const QImage again = surface->WindowImage().copy();
  CurveDragDraw(point{180, 20, 0}, 1);
  EXPECT_EQ(surface->WindowImage(), again);
}

}  // namespace
}  // namespace krvn::test
