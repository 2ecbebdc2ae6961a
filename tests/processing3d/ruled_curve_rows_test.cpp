// Point rows of curves for ruled surfaces: even spacing along point-list
// curves, their own divisions, polyline vertices and divided arcs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "processing3d/ruled/curve_rows.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class CurveRowsTest : public DrawingTest {
 protected:
  static EntRecord Curve(const std::vector<point>& pts, int32_t type, int32_t divs = 10) {
    EntRecord e;
    EntInitDefault(e, kEntSpline, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, spline) + offsetof(EntSpline, pts), pts.data(),
                sizeof(point) * pts.size());
    e.spline.npts = static_cast<int32_t>(pts.size());
    e.spline.endmode = type;
    e.spline.divs = divs;
    e.spline.tension = 1;
    return e;
  }
  EntRecord Polyline(const std::vector<std::pair<point, double>>& verts, bool closed, double top) {
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    lgl_addr first = NilAddr(), last = NilAddr();
    for (auto [p, bulge] : verts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      v.bulge = bulge;
      v.shape = bulge != 0 ? kPvertArc : kPvertStraight;
      EXPECT_TRUE(polyvert_add(v, first, last));
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    e.pline.closed = closed ? 1 : 0;
    e.pline.z2 = top;
    return e;
  }
};

TEST_F(CurveRowsTest, AStraightCurveIsSpacedByTheDivisionSizeWithBothEndsKept) {
  const PointRow row = DivideCurve18(Curve({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}}, 0), 30);
  ASSERT_GE(row.size(), 10u);
  EXPECT_DOUBLE_EQ(row.front().x, 0);
  EXPECT_NEAR(row.back().x, 300, 1e-9);
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_NEAR(row[i].y, 0, 1e-9);
    if (i > 0 && i + 1 < row.size()) {
      EXPECT_NEAR(row[i].x - row[i - 1].x, 30, 1.5) << i;
    }
  }
}

TEST_F(CurveRowsTest, OwnDivisionsClosedCurvesAndShortCurves) {
  // Own divisions: 10 per segment, 3 segments, plus the first point.
  EXPECT_EQ(DivideCurve18(Curve({{0, 0, 0}, {100, 20, 0}, {200, -20, 0}, {300, 0, 0}}, 0), 0).size(), 31u);
  const PointRow closed = DivideCurve18(Curve({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, 1), 0);
  ASSERT_EQ(closed.size(), 41u);
  EXPECT_NEAR(closed.back().x, 0, 1e-9);
  EXPECT_NEAR(closed.back().y, 0, 1e-9);
  // One or two points: their points only.
  const PointRow two = DivideCurve18(Curve({{0, 0, 0}, {100, 0, 5}}, 0), 10);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].z, 5);
  EXPECT_EQ(DivideCurve18(Curve({{7, 7, 7}}, 1), 10).size(), 1u);
  EXPECT_EQ(DivideCurve18(Curve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 5), 10).size(), 1u) << "another type";
  // A vertical curve: no plan distance, the thinning keeps its ends.
  const PointRow up = DivideCurve18(Curve({{5, 5, 0}, {5, 5, 10}, {5, 5, 20}, {5, 5, 30}}, 0), 10);
  ASSERT_EQ(up.size(), 2u);
  EXPECT_NEAR(up.back().z, 30, 1e-9);
}

TEST_F(CurveRowsTest, PolylinesGiveTheirVerticesAndDividedArcs) {
  const PointRow straight = DividePolyline(Polyline({{{0, 0, 0}, 0}, {{100, 0, 0}, 0}, {{100, 50, 0}, 0}}, true, 9), 7);
  ASSERT_EQ(straight.size(), 4u) << "the first again when closed";
  for (const point& p : straight) EXPECT_EQ(p.z, 9);
  EXPECT_EQ(straight.back().x, straight.front().x);
  // A half circle of radius 100, division size 30: 11 steps, 10 between.
  const PointRow arc = DividePolyline(Polyline({{{0, 0, 0}, 1}, {{200, 0, 0}, 0}}, false, 0), 30);
  ASSERT_EQ(arc.size(), 12u);
  for (size_t i = 1; i + 1 < arc.size(); ++i) EXPECT_NEAR(std::hypot(arc[i].x - 100, arc[i].y), 100, 1e-9);
  EXPECT_EQ(DividePolyline(Polyline({{{0, 0, 0}, 1}, {{200, 0, 0}, 0}}, false, 0), 0).size(), 2u)
      << "no even spacing: no arc points";
}

}  // namespace
}  // namespace krvn::test
