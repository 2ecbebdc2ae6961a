#include "geometry/planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::kNaN;
using test::P;
constexpr double kEps = 1e-9;

double Eval(const Plane& pl, point p) { return pl.A * p.x + pl.B * p.y + pl.C * p.z + pl.D; }

std::vector<point> Square10(double z = 0.0) { return {P(0, 0, z), P(10, 0, z), P(10, 10, z), P(0, 10, z)}; }

// ---- planes and points ----------------------------------------------------------------

TEST(Planes, CalcplaneGivesTheNormalAndAnOffsetThroughTheFirstPoint) {
  struct Case {
    point p1, p2, p3;
    Plane want;
  } const cases[] = {
      {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), {0, 0, 1, 0}},
      {P(0, 0, 0), P(1, 1, 1), P(2, 2, 2), {0, 0, 0, 0}},       // collinear
      {P(0, 0, 5), P(1, 0, 5), P(0, 1, 5), {0, 0, 1, -5}},      // z = 5
      {P(0, 1, 0), P(1, 0, 0), P(0, 0, 0), {0, 0, -1, 0}},      // clockwise from above
      {P(2, 0, 0), P(2, 1, 0), P(2, 0, 1), {1, 0, 0, -2}},      // x = 2
  };
  for (const Case& c : cases) {
    Plane pl;
    calcplane(c.p1, c.p2, c.p3, pl);
    EXPECT_NEAR(pl.A, c.want.A, kEps);
    EXPECT_NEAR(pl.B, c.want.B, kEps);
    EXPECT_NEAR(pl.C, c.want.C, kEps);
    EXPECT_NEAR(pl.D, c.want.D, kEps);
  }
  // A general plane holds all three points.
  Plane pl;
  const point a = P(1, 2, 3), b = P(-4, 5, 0.5), c = P(7, -1, 2);
  calcplane(a, b, c, pl);
  for (point p : {a, b, c}) EXPECT_NEAR(Eval(pl, p), 0.0, 1e-9);
}

TEST(Planes, ProjPntWalksADistanceTowardsTheSecondPoint) {
  point r;
  proj_pnt(P(0, 0, 0), P(3, 4, 0), 10.0, r);
  EXPECT_POINT_NEAR(r, P(6, 8, 0), kEps);
  proj_pnt(P(1, 1, 1), P(1, 1, 5), 2.0, r);
  EXPECT_POINT_NEAR(r, P(1, 1, 3), kEps);
  proj_pnt(P(2, 3, 4), P(2, 3, 4 + 1e-7), 5.0, r);  // too close: the first point
  EXPECT_POINT_NEAR(r, P(2, 3, 4), kEps);
  proj_pnt(P(2, 3, 4), P(kNaN, 0, 0), 5.0, r);
  EXPECT_POINT_NEAR(r, P(2, 3, 4), kEps);
}

TEST(Planes, ProjPnt2DropsAPerpendicularInPlanAndNeverDividesByZero) {
  point r;
  proj_pnt2(P(5, 5, 9), P(0, 0, 2), P(10, 0, 7), r);
  EXPECT_POINT_NEAR(r, P(5, 0, 2), kEps);
  proj_pnt2(P(-5, 5), P(0, 0), P(10, 10), r);  // beyond the end: the line goes on
  EXPECT_POINT_NEAR(r, P(0, 0, 0), kEps);
  // A line without length (only z differs): the foot is its point, no NaN.
  proj_pnt2(P(5, 5), P(1, 2, 3), P(1, 2, 8), r);
  EXPECT_POINT_NEAR(r, P(1, 2, 3), kEps);
}

TEST(Planes, TripleProductCollinearityAndPlaneAxes) {
  EXPECT_DOUBLE_EQ(vec_triple(P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1.0);
  EXPECT_DOUBLE_EQ(vec_triple(P(0, 1, 0), P(1, 0, 0), P(0, 0, 1)), -1.0);
  EXPECT_DOUBLE_EQ(vec_triple(P(1, 2, 3), P(2, 4, 6), P(0, 0, 1)), 0.0);

  EXPECT_TRUE(collinear3(P(0, 0, 0), P(1, 1, 1), P(3, 3, 3)));
  EXPECT_FALSE(collinear3(P(0, 0, 0), P(1, 1, 1), P(3, 3, 3.001)));

  point o, pv, ph;
  plane_axes(P(0, 0, 1), P(1, 2, 3), o, pv, ph);
  EXPECT_POINT_NEAR(o, P(1, 2, 3), kEps);
  EXPECT_POINT_NEAR(ph, P(1, 1, 3), kEps);  // h = (0, -1, 0): the first test holds
  EXPECT_POINT_NEAR(pv, P(2, 2, 3), kEps);  // n x h = (1, 0, 0)
  // Each branch gives axes in the plane.
  for (point n : {P(0, 0, 1), P(1, 0.05, 0), P(0.6, 0.8, 0), P(0.5, 0.5, std::sqrt(0.5))}) {
    plane_axes(n, P(0, 0, 0), o, pv, ph);
    EXPECT_NEAR(vec_dot(n, ph), 0.0, 1e-12);
    EXPECT_NEAR(vec_dot(n, pv), 0.0, 1e-12);
    EXPECT_GT(vec_len(ph), 0.1);
    EXPECT_GT(vec_len(pv), 0.1);
  }
}

// ---- polygons --------------------------------------------------------------------------

TEST(Planes, PolyNormalAndPlane) {
  const std::vector<point> sq = Square10(3.0);
  point N;
  poly_normal(sq.data(), 4, N);
  EXPECT_POINT_NEAR(N, P(0, 0, 200.0 / 64.0), kEps);
  poly_normal(sq.data(), 2, N);
  EXPECT_POINT_NEAR(N, P(0, 0, 0), kEps);

  Plane pl;
  poly_plane(sq.data(), 4, pl);
  for (point p : sq) EXPECT_NEAR(Eval(pl, p), 0.0, kEps);
  EXPECT_NEAR(pl.D, -3.0 * 200.0 / 64.0, kEps);
  poly_plane(sq.data(), 0, pl);
  EXPECT_EQ(pl.D, 0.0);
  EXPECT_TRUE(std::signbit(pl.D));
  poly_plane(sq.data(), -3, pl);  // a negative count is none
  EXPECT_EQ(pl.A, 0.0);

  const std::vector<point> tilted{P(0, 0, 0), P(10, 0, 10), P(10, 10, 10), P(0, 10, 0)};
  poly_plane(tilted.data(), 4, pl);
  for (point p : tilted) EXPECT_NEAR(Eval(pl, p), 0.0, kEps);
}

TEST(Planes, PolyZatFindsTheHeightOfThePolygonsPlane) {
  struct Case {
    std::vector<point> pts;
    point at;
    double want;
  } cases[] = {
      {{P(0, 0, 0), P(10, 0, 10), P(10, 10, 10), P(0, 10, 0)}, P(5, 5, -1), 5.0},  // z = x
      {{P(0, 0, 2), P(10, 0, 2), P(10, 10, 2)}, P(3, 4, 0), 2.0},                     // level
      // First three in a line in plan: the first turning triple is used.
      {{P(0, 0, 0), P(5, 0, 5), P(10, 0, 10), P(10, 10, 10), P(0, 10, 0)}, P(2, 7, 0), 2.0},
      // Vertical: the first vertex's z.
      {{P(0, 0, 4), P(10, 0, 4), P(10, 0, 9), P(0, 0, 9)}, P(5, 0, 0), 4.0},
      // One or two vertices: no plane, the first vertex's z.
      {{P(1, 1, 7)}, P(0, 0, 0), 7.0},
      {{P(1, 1, 7), P(2, 3, 8)}, P(0, 0, 0), 7.0},
      // A vertex that is not a number gives no plane either.
      {{P(0, 0, 1), P(kNaN, 0, 0), P(10, 10, 3)}, P(5, 5, 0), 1.0},
  };
  for (const Case& c : cases) {
    point p = c.at;
    poly_zat(p, c.pts.data(), static_cast<int32_t>(c.pts.size()));
    EXPECT_NEAR(p.z, c.want, kEps) << c.pts.size();
    EXPECT_EQ(p.x, c.at.x);
  }
  point p = P(1, 2, 3);
  poly_zat(p, nullptr, 0);
  EXPECT_POINT_NEAR(p, P(1, 2, 3), kEps);
}

// ---- lines in space ---------------------------------------------------------------------

TEST(Planes, LinePlaneIntersection) {
  Plane z5{0, 0, 1, -5};
  point r;
  EXPECT_TRUE(line_plane(P(1, 2, 0), P(1, 2, 1), z5, fuzz, r));
  EXPECT_POINT_NEAR(r, P(1, 2, 5), kEps);
  EXPECT_TRUE(line_plane(P(0, 0, 0), P(1, 1, 1), z5, fuzz, r));
  EXPECT_POINT_NEAR(r, P(5, 5, 5), kEps);

  struct Miss {
    point a, b;
  } misses[] = {
      {P(0, 0, 5), P(10, 3, 5)},          // in the plane
      {P(0, 0, 1), P(10, 3, 1)},          // parallel
      {P(0, 0, 1), P(10, 0, 1 + 1e-6)},   // within 1e-4 radians of parallel
      {P(3, 3, 3), P(3, 3, 3)},           // no line
      {P(3, 3, 3), P(3, 3, kNaN)},
  };
  for (const Miss& m : misses) {
    r = P(-1, -1, -1);
    EXPECT_FALSE(line_plane(m.a, m.b, z5, fuzz, r));
    EXPECT_EQ(r.x, m.a.x);
    EXPECT_EQ(r.y, m.a.y);
  }
  // No plane at all.
  EXPECT_FALSE(line_plane(P(0, 0, 0), P(0, 0, 1), Plane{0, 0, 0, 0}, fuzz, r));
}

TEST(Planes, LinesMeetInSpace) {
  point r;
  EXPECT_TRUE(lines3d_meet(P(0, 0, 0), P(10, 10, 10), P(10, 0, 5), P(0, 10, 5), r));
  EXPECT_POINT_NEAR(r, P(5, 5, 5), kEps);
  // Skew: false, but r is the nearest point of the first line.
  r = P(-1, -1, -1);
  EXPECT_FALSE(lines3d_meet(P(0, 0, 0), P(10, 0, 0), P(5, -3, 2), P(5, 3, 2), r));
  EXPECT_POINT_NEAR(r, P(5, 0, 0), kEps);
  // Parallel or without direction: false, r untouched.
  for (auto [q1, q2] : {std::pair{P(0, 1, 0), P(10, 1, 0)}, std::pair{P(4, 4, 4), P(4, 4, 4)}}) {
    r = P(-1, -1, -1);
    EXPECT_FALSE(lines3d_meet(P(0, 0, 0), P(10, 0, 0), q1, q2, r));
    EXPECT_POINT_NEAR(r, P(-1, -1, -1), kEps);
  }
}

TEST(Planes, IntrSegs3dInterpolatesHeightAlongTheFirstSegment) {
  point r;
  EXPECT_TRUE(intr_segs3d(P(0, 0, 0), P(10, 0, 10), P(4, -5, 99), P(4, 5, 99), r));
  EXPECT_POINT_NEAR(r, P(4, 0, 4), kEps);
  EXPECT_TRUE(intr_segs3d(P(0, 0, 2), P(0, 10, 12), P(-5, 3), P(5, 3), r));  // along y
  EXPECT_POINT_NEAR(r, P(0, 3, 5), kEps);
  EXPECT_TRUE(intr_segs3d(P(0, 0, 7), P(10, 5, 7), P(4, -5), P(4, 5), r));  // level
  EXPECT_NEAR(r.z, 7.0, kEps);
  EXPECT_FALSE(intr_segs3d(P(0, 0, 0), P(10, 0, 10), P(12, -5), P(12, 5), r));
}

TEST(Planes, SegMergeExtendsOverATouchingParallelSegment) {
  struct Case {
    point p3, p4;
    bool merged;
    point a, b;
  } cases[] = {
      {P(8, 0), P(15, 0), true, P(0, 0), P(15, 0)},
      {P(-4, 0), P(3, 0), true, P(-4, 0), P(10, 0)},
      {P(15, 0), P(-2, 0), true, P(-2, 0), P(15, 0)},   // covers both ends
      {P(2, 0), P(5, 0), true, P(0, 0), P(10, 0)},      // inside
      {P(12, 0), P(15, 0), false, P(0, 0), P(10, 0)},   // a gap
      {P(8, 1), P(15, 1), false, P(0, 0), P(10, 0)},    // parallel, apart
      {P(5, 0), P(5, 5), false, P(0, 0), P(10, 0)},     // touching, not parallel
  };
  for (const Case& c : cases) {
    point a = P(0, 0), b = P(10, 0);
    EXPECT_EQ(seg_merge(a, b, c.p3, c.p4, 0.01), c.merged) << c.p3.x << "," << c.p4.x;
    EXPECT_POINT_NEAR(a, P(c.a.x, c.a.y, 0), kEps);
    EXPECT_POINT_NEAR(b, P(c.b.x, c.b.y, 0), kEps);
  }
}

TEST(Planes, FlipBisectorMirrorsAcrossThePerpendicularBisector) {
  mat4 M;
  settran(M, 100, 0, 0);
  mat4 R;
  mat_flipbisector(P(0, 0), P(10, 0), 1.0, M, R);
  EXPECT_EQ(std::memcmp(&R, &M, sizeof M), 0);

  mat_flipbisector(P(0, 0), P(10, 0), 0.0, M, R);
  point q;
  pnt_xform(P(2, 3, 4), q, R);  // flipped about x = 5, then moved by M
  EXPECT_POINT_NEAR(q, P(108, 3, 4), kEps);
  pnt_xform(P(0, 0), q, R);
  EXPECT_POINT_NEAR(q, P(110, 0, 0), kEps);  // the ends trade places

  setident(M);
  mat_flipbisector(P(0, 0, 7), P(10, 10, 7), -1.0, M, R);
  pnt_xform(P(0, 0, 7), q, R);
  EXPECT_POINT_NEAR(q, P(10, 10, 7), kEps);
  pnt_xform(P(10, 0, 0), q, R);  // on the bisector x + y = 10: stays
  EXPECT_POINT_NEAR(q, P(10, 0, 0), kEps);
}

}  // namespace
}  // namespace krvn
