#include "views3d/view_projection.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"
#include "views3d/view_steps.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

// A drawing window of W x H pixels and a scale list of the given view
// scales, the current view at the given scale.
class ViewProjectionTest : public DrawingTest {
 protected:
  void Area(int32_t w, int32_t h) {
    draw_rects.width = w;
    draw_rects.height = h;
  }
  void List(const std::vector<double>& scales, int32_t count = -1) {
    for (int32_t i = 0; i < kScaleEntries; ++i) ScaleTable.factors[i] = 0;
    for (size_t i = 0; i < scales.size(); ++i) ScaleTable.factors[i] = scales[i];
    SetSavevarScaleCount(count < 0 ? static_cast<int32_t>(scales.size()) : count);
  }
  void Current(double scale, int32_t index = 0) {
    ScaleTable.currentFactor = scale;
    ScaleTable.currentIndex = index;
  }
  ViewRecord Fresh() {
    ViewRecord v;
    view_init(v);
    return v;
  }
};

// A point through the view's matrices as the display takes it: the viewing
// matrix, then in perspective the picture plane and the divide.
point Project(const ViewRecord& v, point p) {
  const mat4 view = v.viewMat, pers = v.clipMat;
  point e;
  double w = 1;
  pnt4_xform(view, p, e, w, 1.0);
  if (v.mode != kViewPerspective) return e;
  point r;
  double wo = 0;
  pnt4_xform(pers, e, r, wo, w);
  return point{r.x / wo, r.y / wo, r.z / wo};
}

TEST_F(ViewProjectionTest, PerspectiveFromAConeAngleMapsThePictureOntoTheWindow) {
  Area(1000, 800);
  List({2, 1});
  Current(1);
  ViewRecord v = Fresh();
  point eye = P(0, -1000, 0), centre = P(0, 0, 0), window = P(500, 400, 0);
  view_calcpers(v, eye, centre, kPi / 2, window, 0);

  EXPECT_EQ(Copy(v.mode), kViewPerspective);
  EXPECT_NEAR(Copy(v.persValue), 500, 1e-9);
  EXPECT_POINT_NEAR(centre, P(0, -500, 0), 1e-9);  // moved onto the picture plane
  EXPECT_POINT_NEAR(Copy(v.targetPnt), P(0, 0, 0), 1e-12);
  EXPECT_POINT_NEAR(Copy(v.eyePnt), P(0, -1000, 0), 1e-12);
  EXPECT_POINT_NEAR(Project(v, P(100, 0, 50)), P(550, 425, Project(v, P(100, 0, 50)).z), 1e-9);
  EXPECT_POINT_NEAR(Project(v, P(0, -500, 0)), P(500, 400, Project(v, P(0, -500, 0)).z), 1e-9);
  EXPECT_EQ(Copy(v.scaleIndex), 0);
  EXPECT_NEAR(Copy(v.winX), 0, 1e-9);
  EXPECT_NEAR(Copy(v.winY), 0, 1e-9);
  EXPECT_EQ(Copy(v.clipOn), 0);
}

// The interactive set-up with the perspective command's offsets turns the
// view as the cone-angle set-up does; its distance is the eye's from the
// target, which stays where it is.
TEST_F(ViewProjectionTest, InteractivePerspectiveMatchesTheConeAngleSetUp) {
  Area(1000, 800);
  List({1});
  Current(1);
  ViewRecord a = Fresh(), b = Fresh();
  point eye = P(0, -1000, 0), centre = P(0, 0, 0), window = P(500, 400, 0);
  view_calcpers(a, eye, centre, kPi / 2, window, 0);
  view_calcpers2(b, P(0, -500, 0), P(0, -1000, 0), false, 0, P(500, 400, 0), -kPi / 2, 0);
  EXPECT_MAT_NEAR(Copy(b.viewMat), Copy(a.viewMat), 1e-9);
  EXPECT_MAT_NEAR(Copy(b.clipMat), Copy(a.clipMat), 1e-9);
  EXPECT_POINT_NEAR(Copy(b.targetPnt), P(0, -500, 0), 0);
  EXPECT_NEAR(Copy(b.persValue), 500, 1e-9);
  // Eye on the target: no distance, and still finite matrices.
  ViewRecord c = Fresh();
  view_calcpers2(c, P(1, 2, 3), P(1, 2, 3), true, 0, P(0, 0, 0), -kPi / 2, 0.5);
  EXPECT_EQ(Copy(c.mode), kViewPerspective);
  EXPECT_EQ(Copy(c.persValue), 0);
  EXPECT_TRUE(std::isfinite(Copy(c.clipMat)[2][3]));
}

// The perspective matrix rides in the clip slot; making the view current
// keeps the viewing matrix in force even with the clip flag set, so the
// display's projection (view matrix, then clip matrix) still holds.
TEST_F(ViewProjectionTest, CurrentPerspectiveKeepsTheViewingMatrixInForce) {
  Area(1000, 800);
  List({1});
  Current(1);
  for (uint8_t clip : {0, 1}) {
    ViewRecord v = Fresh();
    point eye = P(0, -1000, 0), centre = P(0, 0, 0), window = P(500, 400, 0);
    view_calcpers(v, eye, centre, kPi / 2, window, 0);
    v.clipOn = clip;
    view_apply(v, false);
    EXPECT_MAT_NEAR(CurMat, Copy(v.viewMat), 1e-12) << int(clip);
    EXPECT_MAT_NEAR(CurClipMat, Copy(v.clipMat), 1e-12) << int(clip);
  }
}

// The eye straight above the centre, or a cone angle with no picture plane.
TEST_F(ViewProjectionTest, PerspectiveThatCannotBeSetUpLeavesTheRecord) {
  Area(1000, 800);
  List({1});
  Current(1);
  for (double angle : {kPi / 2, 0.0}) {
    ViewRecord v = Fresh();
    v.mode = kViewParallel;
    v.winX = 7;
    const ViewRecord before = v;
    point eye = angle == 0.0 ? P(0, -10, 0) : P(5, 5, 100), centre = P(5, 5, 0), window = P(1, 2, 0);
    view_calcpers(v, eye, centre, angle, window, 0);
    EXPECT_EQ(std::memcmp(&v, &before, sizeof v), 0) << angle;
    EXPECT_POINT_NEAR(centre, P(5, 5, 0), 0);
  }
}

// Rotation 0 and tilt 0 look along -x: +y runs to the right, +z up, and +x
// comes towards the eye.
TEST_F(ViewProjectionTest, ParallelWithoutRotationOrTiltLooksAlongMinusX) {
  Area(400, 300);
  List({2, 1});
  Current(1);
  ViewRecord v = Fresh();
  point c = P(10, 20, 30);
  view_calcpara(v, c, 0, 0, 2);
  EXPECT_EQ(Copy(v.mode), kViewParallel);
  EXPECT_POINT_NEAR(Project(v, c), c, 1e-9);
  EXPECT_POINT_NEAR(Project(v, P(10, 21, 30)), P(11, 20, 30), 1e-9);
  EXPECT_POINT_NEAR(Project(v, P(10, 20, 31)), P(10, 21, 30), 1e-9);
  EXPECT_POINT_NEAR(Project(v, P(11, 20, 30)), P(10, 20, 31), 1e-9);
  EXPECT_POINT_NEAR(Copy(v.eyePnt), c, 0);
  EXPECT_EQ(Copy(v.scaleIndex), 2);
  EXPECT_DOUBLE_EQ(Copy(v.winX), 10 - 200.0);
  EXPECT_DOUBLE_EQ(Copy(v.winY), 20 - 150.0);
}

TEST_F(ViewProjectionTest, PlanViewTakesEntryNineForAnIndexOffTheTable) {
  Area(400, 300);
  List({10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
  Current(1);
  for (int32_t index : {0, 19, -1}) {
    ViewRecord v = Fresh();
    v.mode = kViewParallel;
    point c = P(100, 50, 0);
    view_calcorth(v, c, index);
    EXPECT_EQ(Copy(v.mode), kViewPlan) << index;
    EXPECT_EQ(Copy(v.scaleIndex), 9) << index;
    EXPECT_DOUBLE_EQ(Copy(v.scaleFactor), 2.0) << index;
    EXPECT_DOUBLE_EQ(Copy(v.winX), 0.0) << index;
    EXPECT_DOUBLE_EQ(Copy(v.winY), 50 - 75.0) << index;
    EXPECT_TRUE(mat_isident(Copy(v.viewMat))) << index;
  }
}

TEST_F(ViewProjectionTest, PlanObliqueIgnoresItsFirstAngleAndWithoutFactorIsARotatedPlan) {
  Area(400, 300);
  List({1});
  Current(1);
  ViewRecord a = Fresh(), b = Fresh();
  point c = P(3, 4, 5);
  view_calcoblq(a, c, 0.3, kPi / 2, 0.0, 0, 1);
  view_calcoblq(b, c, 1.2, kPi / 2, 0.0, 0, 1);
  EXPECT_EQ(Copy(a.mode), kViewOblique);
  EXPECT_MAT_NEAR(Copy(a.viewMat), Copy(b.viewMat), 1e-12);
  EXPECT_POINT_NEAR(Project(a, P(4, 4, 5)), P(3, 5, 5), 1e-9);
  EXPECT_POINT_NEAR(Project(a, P(3, 4, 6)), P(3, 4, 6), 1e-9);
  // A factor shifts by height along the oblique direction (up the screen).
  ViewRecord k = Fresh();
  view_calcoblq(k, c, 0, 0, 0.5, 0, 1);
  EXPECT_POINT_NEAR(Project(k, P(3, 4, 7)), P(3, 5, 7), 1e-9);
}

TEST_F(ViewProjectionTest, FitScaleTakesTheFirstListScaleThatShowsTheRectangle) {
  Area(400, 300);
  List({8, 4, 2, 1});
  Current(1);
  struct Case {
    point p, q;
    int32_t index;
  };
  // 400 / 8 = 50, 400 / 4 = 100 ...: the width decides a wide rectangle, the
  // height (300 / s) a tall one; none fits: the last entry.
  for (const Case& c : {Case{P(0, 0), P(60, 10), 2}, Case{P(0, 0), P(10, 60), 2}, Case{P(0, 0), P(100, 10), 3},
                        Case{P(0, 0), P(5000, 10), 4}}) {
    int32_t index = -5;
    double xmin = 0, scale = 0, ymin = 0;
    ASSERT_TRUE(view_fitscale(c.p, c.q, index, xmin, scale, ymin));
    EXPECT_EQ(index, c.index) << c.q.x << " " << c.q.y;
    EXPECT_DOUBLE_EQ(scale, ScaleEntryFactor(c.index));
    EXPECT_DOUBLE_EQ(xmin, (c.p.x + c.q.x) / 2 - 200 / scale);
    EXPECT_DOUBLE_EQ(ymin, (c.p.y + c.q.y) / 2 - 150 / scale);
  }
  int32_t index = -5;
  double xmin = 1, scale = 1, ymin = 1;
  EXPECT_FALSE(view_fitscale(P(0, 0), P(50, 1e-7), index, xmin, scale, ymin));
  EXPECT_EQ(index, -5);
  EXPECT_EQ(xmin, 1);
}

// A scale count or index from a damaged drawing never reaches past the list
// in use, and no window comes from a zero scale.
TEST_F(ViewProjectionTest, DamagedCountsAndIndicesStayInsideTheList) {
  Area(400, 300);
  List({4, 0}, 40);  // entries 3 to 18 zero, count beyond the table
  Current(2);
  EXPECT_EQ(ScaleEntriesInUse(), kScaleEntries);
  for (int32_t index : {2, 5, 18, 19, 1000, -3}) {
    ViewRecord v = Fresh();
    point c = P(0, 0);
    view_calcpara(v, c, 0, 0, index);
    EXPECT_EQ(Copy(v.scaleIndex), 0) << index;
    EXPECT_DOUBLE_EQ(Copy(v.scaleFactor), 2.0) << index;
    EXPECT_DOUBLE_EQ(Copy(v.winX), -100.0) << index;
  }
  SetSavevarScaleCount(1);
  ViewRecord v = Fresh();
  point c = P(0, 0);
  view_calcpara(v, c, 0, 0, 2);
  EXPECT_EQ(Copy(v.scaleIndex), 0);
  int32_t index = 0;
  double xmin = 0, scale = 0, ymin = 0;
  ASSERT_TRUE(view_fitscale(P(0, 0), P(5000, 10), index, xmin, scale, ymin));
  EXPECT_EQ(index, 1);
  Current(0);
  view_calcpara(v, c, 0, 0, 0);
  EXPECT_TRUE(std::isfinite(v.winX));
}

}  // namespace
}  // namespace krvn::test
