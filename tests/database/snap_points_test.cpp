#include "database/snap_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

class SnapPointsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    PrevInputPoint = q0;
  }
  void TearDown() override {
    setident(CurInvMat);
    DrawingTest::TearDown();
  }

  static EntRecord Line(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    return e;
  }
  static EntRecord Circle(int32_t kind, point c, double r, double s = 0, double t = 0) {
    EntRecord e;
    ent_init(e, kind);
    e.circle.centre = c;
    e.circle.z1 = c.z;
    e.circle.radius = r;
    e.circle.startang = s;
    e.circle.endang = t;
    return e;
  }
  static EntRecord Ellipse(double xr, double yr, double s, double t, double rot) {
    EntRecord e;
    ent_init(e, kEntEllipse);
    e.ellipse.centre = P(10, 5);
    e.ellipse.xrad = xr;
    e.ellipse.yrad = yr;
    e.ellipse.startang = s;
    e.ellipse.endang = t;
    e.ellipse.rotang = rot;
    return e;
  }

  const point q0 = P(-7, -9, 0);  // the previous input point, in view coordinates
  LyrRecord layer;
};

TEST_F(SnapPointsTest, NearestPoints) {
  point p;
  // The infinite line: the foot beyond the segment's end.
  snap_nearest(Line(P(0, 0, 2), P(10, 0, 3)), P(15, 4), p);
  EXPECT_POINT_NEAR(p, P(15, 0, 2), 1e-12);
  snap_nearest(Circle(kEntCircle, P(1, 1, 4), 2), P(1, 9), p);
  EXPECT_POINT_NEAR(p, P(1, 3, 4), 1e-12);
  // On an arc only where the direction meets it.
  snap_nearest(Circle(kEntArc, P(0, 0), 5, 0, 90 * kDeg), P(3, 4), p);
  EXPECT_POINT_NEAR(p, P(3, 4), 1e-12);
  snap_nearest(Circle(kEntArc, P(0, 0), 5, 0, 90 * kDeg), P(-3, -4), p);
  EXPECT_POINT_NEAR(p, q0, 0);
  EntRecord curve;
  ent_init(curve, kEntBezier);
  curve.curve.npts = 3;
  curve.curve.pts[0] = P(0, 0);
  curve.curve.pts[1] = P(5, 5);
  curve.curve.pts[2] = P(10, 0);
  snap_nearest(curve, P(6, 3), p);
  EXPECT_POINT_NEAR(p, P(5, 5), 0);
  EntRecord marker;
  ent_init(marker, kEntPoint);
  marker.marker.p1 = P(2, 3, 4);
  snap_nearest(marker, P(100, 100), p);
  EXPECT_POINT_NEAR(p, P(2, 3, 4), 0);
  // A kind without a rule and no outline edge found: q0.
  snap_nearest(Ellipse(4, 2, 0, 2 * kPi, 0), P(1, 1), p);
  EXPECT_POINT_NEAR(p, q0, 0);
}

TEST_F(SnapPointsTest, PerpendicularFromThePreviousPointThroughTheInverseView) {
  // The view shifts by (10, 10): q0 (-7, -9) lies at (3, 1) in the world.
  settran(CurInvMat, 10, 10, 0);
  point p;
  snap_perp(Line(P(0, 0), P(10, 0)), P(5, 5), p);
  EXPECT_POINT_NEAR(p, P(3, 0), 1e-12);
  // The foot beyond p2: q0 itself.
  snap_perp(Line(P(-10, 0), P(0, 0)), P(5, 5), p);
  EXPECT_POINT_NEAR(p, q0, 0);
  // Circle: the two points on the line through the centre and q0, the one
  // nearer r.
  snap_perp(Circle(kEntCircle, P(0, 1), 2), P(-5, 0), p);
  EXPECT_POINT_NEAR(p, P(-2, 1), 1e-12);
  snap_perp(Circle(kEntCircle, P(0, 1), 2), P(5, 0), p);
  EXPECT_POINT_NEAR(p, P(2, 1), 1e-12);
  // An arc keeps only the candidate on it.
  snap_perp(Circle(kEntArc, P(0, 1), 2, 90 * kDeg, 270 * kDeg), P(5, 0), p);
  EXPECT_POINT_NEAR(p, P(-2, 1), 1e-12);
}

TEST_F(SnapPointsTest, TangentPoints) {
  PrevInputPoint = P(10, 0);
  point p;
  // From (10, 0) to the circle of radius 5 about the origin: the tangent
  // points lie at (2.5, +-4.33).
  const double y = 5 * std::sqrt(3.0) / 2;
  snap_tangent(Circle(kEntCircle, P(0, 0), 5), P(0, 10), p);
  EXPECT_POINT_NEAR(p, P(2.5, y), 1e-9);
  snap_tangent(Circle(kEntCircle, P(0, 0), 5), P(0, -10), p);
  EXPECT_POINT_NEAR(p, P(2.5, -y), 1e-9);
  // An arc over the lower half keeps only the lower point.
  snap_tangent(Circle(kEntArc, P(0, 0), 5, kPi, 2 * kPi), P(0, 10), p);
  EXPECT_POINT_NEAR(p, P(2.5, -y), 1e-9);
  // From inside the circle there is none.
  PrevInputPoint = P(1, 1);
  snap_tangent(Circle(kEntCircle, P(0, 0), 5), P(0, 10), p);
  EXPECT_POINT_NEAR(p, P(1, 1), 0);
}

TEST_F(SnapPointsTest, QuadrantPoints) {
  point p;
  snap_quadrant(Circle(kEntCircle, P(1, 1), 2), P(0, 5), p);
  EXPECT_POINT_NEAR(p, P(1, 3), 1e-12);
  // An arc from 10 to 80 degrees holds none of the four.
  snap_quadrant(Circle(kEntArc, P(0, 0), 2, 10 * kDeg, 80 * kDeg), P(1, 1), p);
  EXPECT_POINT_NEAR(p, q0, 0);
  snap_quadrant(Circle(kEntArc, P(0, 0), 2, 10 * kDeg, 100 * kDeg), P(5, 0), p);
  EXPECT_POINT_NEAR(p, P(0, 2), 1e-12);
  // A rotated ellipse: the end of its minor axis nearer r.
  snap_quadrant(Ellipse(4, 2, 0, 2 * kPi, 90 * kDeg), P(0, 5), p);
  EXPECT_POINT_NEAR(p, P(8, 5), 1e-12);
}

TEST_F(SnapPointsTest, Centroids) {
  EntRecord poly;
  ent_init(poly, kEntPolygon);
  poly.poly.nverts = 4;
  const point ccw[4] = {P(0, 0), P(2, 0), P(2, 2), P(0, 2)};
  for (int order = 0; order < 2; ++order) {
    for (int i = 0; i < 4; ++i) poly.poly.verts[i] = ccw[order == 0 ? i : 3 - i];
    point p;
    poly_centroid(poly, p);
    EXPECT_POINT_NEAR(p, P(1, 1, 0), 1e-12);
  }
  // A polyline's centroid at mid height, through its matrix.
  EntRecord pl;
  ent_init(pl, kEntPolyline);
  lgl_addr first, last;
  setnil(first);
  setnil(last);
  for (const point v : {P(0, 0), P(4, 0), P(4, 2), P(0, 2)}) {
    PvertRecord r;
    polyvert_initin(&space, r);
    r.pnt = v;
    ASSERT_TRUE(polyvert_addin(r, first, last, &space));
  }
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  pl.pline.closed = 1;
  pl.pline.z1 = 1;
  pl.pline.z2 = 3;
  mat4 m;
  settran(m, 10, 20, 0);
  pl.matrix = m;
  point c;
  pline_centroidpt(pl, c);
  EXPECT_POINT_NEAR(c, P(12, 21, 2), 1e-9);
}

TEST_F(SnapPointsTest, EllipticalArcEnds) {
  point ps, pe;
  EXPECT_FALSE(ell_endpts(Ellipse(4, 2, 0, 2 * kPi, 0), ps, pe));
  EXPECT_FALSE(ell_endpts(Ellipse(4, 0, 0, kPi, 0), ps, pe));
  EXPECT_POINT_NEAR(ps, P(0, 0, 0), 0);
  // Parametric angles 0 and 90 degrees of an ellipse turned by 90 degrees
  // about its centre (10, 5).
  ASSERT_TRUE(ell_endpts(Ellipse(4, 2, 0, 90 * kDeg, 90 * kDeg), ps, pe));
  EXPECT_POINT_NEAR(ps, P(10, 9, 0), 1e-12);
  EXPECT_POINT_NEAR(pe, P(8, 5, 0), 1e-12);
}

}  // namespace
}  // namespace krvn
