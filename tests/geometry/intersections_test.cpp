#include "geometry/intersections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/global_state.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::kNaN;
using test::kInf;
using test::P;
constexpr double kEps = 1e-9;

bool IsOrigin(const point& p) { return p.x == 0.0 && p.y == 0.0 && p.z == 0.0; }

// The pixel size is program-wide: every case starts from the default and sets
// its own.
class Intersections : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobalState();
    SetPixSize(0.001);
  }
  void TearDown() override { ResetGlobalState(); }
};

// ---- pixel size -------------------------------------------------------------

TEST_F(Intersections, PixelToleranceIsCappedAtOneUnitAndIgnoresUnusableSizes) {
  ResetGlobalState();
  EXPECT_EQ(pixsize(), 1.0);
  EXPECT_EQ(pixtol2(), 1.0);
  SetPixSize(0.5);
  EXPECT_EQ(pixtol2(), 0.25);
  SetPixSize(3.0);
  EXPECT_EQ(pixtol2(), 1.0);
  for (double bad : {kNaN, kInf, -1.0}) {
    SetPixSize(bad);
    EXPECT_EQ(pixsize(), 3.0) << bad;
  }
  ResetGlobalState();
  EXPECT_EQ(pixsize(), 1.0);
}

// ---- lines and segments -------------------------------------------------------

TEST_F(Intersections, LinesMeetInPlanWithZeroHeight) {
  point r = P(7, 7, 7);
  ASSERT_TRUE(intr_lines(P(0, 0, 3), P(10, 10, 3), P(0, 10, -2), P(10, 0, 9), r));
  EXPECT_POINT_NEAR(r, P(5, 5, 0), kEps);
  // Far outside both segments still counts for lines.
  ASSERT_TRUE(intr_lines(P(0, 0), P(1, 0), P(100, 5), P(100, 6), r));
  EXPECT_POINT_NEAR(r, P(100, 0, 0), kEps);
}

TEST_F(Intersections, ParallelAndDegenerateLinesLeaveTheResultAlone) {
  struct Case {
    const char* name;
    point p1, p2, p3, p4;
  };
  const std::vector<Case> cases = {
      {"parallel", P(0, 0), P(10, 0), P(0, 1), P(10, 1)},
      {"coincident", P(0, 0), P(10, 0), P(2, 0), P(5, 0)},
      {"zero length", P(3, 3), P(3, 3), P(0, 10), P(10, 0)},
      {"both zero length", P(3, 3), P(3, 3), P(4, 4), P(4, 4)},
      {"NaN", P(kNaN, 0), P(10, 10), P(0, 10), P(10, 0)},
      {"infinite", P(0, 0), P(kInf, 0), P(5, -5), P(5, 5)},
      {"overflowing", P(-1e300, -1e300), P(1e300, 1e300), P(-1e300, 1e300), P(1e300, -1e300)},
  };
  for (const Case& c : cases) {
    point r = P(7, 8, 9);
    EXPECT_FALSE(intr_lines(c.p1, c.p2, c.p3, c.p4, r)) << c.name;
    EXPECT_POINT_NEAR(r, P(7, 8, 9), kEps);
    point s = P(7, 8, 9);
    EXPECT_FALSE(interb(c.p1, c.p2, c.p3, c.p4, s)) << c.name;
    EXPECT_EQ(s.x, 7) << c.name;
    EXPECT_EQ(s.z, 0) << c.name;  // set before anything else
  }
}

TEST_F(Intersections, LineToleranceIsAProductOfLengths) {
  // Perpendicular lines of lengths 0.5 and 1: the determinant is 0.5.
  point r = P(0, 0);
  EXPECT_FALSE(intr_lines_tol(P(0, 0), P(0.5, 0), P(0, 0), P(0, 1), r, 0.6));
  EXPECT_TRUE(intr_lines_tol(P(0, 0), P(0.5, 0), P(0, 0), P(0, 1), r, 0.4));
  EXPECT_TRUE(lines_parallel(P(0, 0), P(0.5, 0), P(0, 0), P(0, 1), 0.6));
  EXPECT_FALSE(lines_parallel(P(0, 0), P(0.5, 0), P(0, 0), P(0, 1), 0.4));
  EXPECT_TRUE(lines_parallel(P(0, 0), P(10, 0), P(0, 5), P(-3, 5), fuzz2));
}

TEST_F(Intersections, SegmentsMeetOnlyWithinBothEnds) {
  struct Case {
    const char* name;
    point p1, p2, p3, p4;
    bool meets;
  };
  const std::vector<Case> cases = {
      {"crossing", P(0, 0), P(10, 10), P(0, 10), P(10, 0), true},
      {"touching at an end", P(0, 0), P(10, 0), P(10, 0), P(10, 5), true},
      {"T at a first end", P(0, 0), P(0, 10), P(-5, 0), P(5, 0), true},
      {"beyond the first", P(0, 0), P(4, 4), P(0, 10), P(10, 0), false},
      {"beyond the second", P(0, 0), P(10, 10), P(0, 10), P(4, 6.1), false},
      {"collinear overlapping", P(0, 0), P(10, 0), P(5, 0), P(15, 0), false},
  };
  for (const Case& c : cases) {
    point r;
    EXPECT_EQ(interb(c.p1, c.p2, c.p3, c.p4, r), c.meets) << c.name;
  }
  // A tolerance (compared with dot products) lets a near miss through.
  point r;
  EXPECT_FALSE(intr_segs(P(0, 0), P(10, 0), P(10.05, -5), P(10.05, 5), r, 0.0));
  EXPECT_TRUE(intr_segs(P(0, 0), P(10, 0), P(10.05, -5), P(10.05, 5), r, 1.0));
  EXPECT_POINT_NEAR(r, P(10.05, 0, 0), kEps);
}

TEST_F(Intersections, AngleLines) {
  point r = P(1, 1, 1);
  ASSERT_TRUE(intr_angang(P(0, 0), P(10, 0), r, std::atan(1.0), halfpi));
  EXPECT_POINT_NEAR(r, P(10, 10, 0), kEps);
  // Nearly parallel: false with the result reset to the origin.
  r = P(1, 1, 1);
  EXPECT_FALSE(intr_angang(P(0, 0), P(10, 0), r, 0.3 + 0.005, 0.3));
  EXPECT_TRUE(IsOrigin(r));
  for (double bad : {kNaN, kInf}) {
    r = P(1, 1, 1);
    EXPECT_FALSE(intr_angang(P(0, 0), P(10, 0), r, bad, 1.0));
    EXPECT_TRUE(IsOrigin(r));
    EXPECT_FALSE(intr_angang(P(bad, 0), P(10, 0), r, 0.0, 1.0));
    EXPECT_TRUE(IsOrigin(r));
  }
}

TEST_F(Intersections, SameSide) {
  const point a = P(0, 0), b = P(10, 0);
  EXPECT_EQ(sameside(a, b, P(3, 1), P(7, 5)), 1);
  EXPECT_EQ(sameside(a, b, P(3, -1), P(7, -5)), 1);
  EXPECT_EQ(sameside(a, b, P(3, 1), P(7, -5)), -1);
  EXPECT_EQ(sameside(a, b, P(3, 0), P(7, 5)), 0);      // on the line
  EXPECT_EQ(sameside(a, b, P(3, 1e-14), P(7, 1e-14)), 0);  // inside the dead band
  EXPECT_EQ(sameside(a, b, P(kNaN, 1), P(7, 5)), 0);
}

// ---- line and circle ------------------------------------------------------------

TEST_F(Intersections, LineThroughCircleGivesTheFurtherPointFirstAtTheCentresHeight) {
  point i1, i2;
  ASSERT_EQ(intr_lincrc(P(0, 0, 4), 10, P(-20, 0), P(20, 0), i1, i2, false), 2);
  EXPECT_POINT_NEAR(i1, P(10, 0, 4), kEps);
  EXPECT_POINT_NEAR(i2, P(-10, 0, 4), kEps);
  ASSERT_EQ(intr_lincrc(P(0, 0), 10, P(20, 6), P(-20, 6), i1, i2, false), 2);
  EXPECT_POINT_NEAR(i1, P(-8, 6, 0), kEps);
  EXPECT_POINT_NEAR(i2, P(8, 6, 0), kEps);
  // A line need not reach the circle.
  ASSERT_EQ(intr_lincrc(P(0, 0), 10, P(30, 0), P(40, 0), i1, i2, false), 2);
}

TEST_F(Intersections, LineTangencyFollowsTheTolerance) {
  SetPixSize(0.01);  // tol = max((10 + fuzz) / 1e6, 0.01) = 0.01
  struct Case {
    double offset;
    int count;
  };
  for (const Case c : {Case{0.0, 1}, Case{0.005, 1}, Case{-0.005, 1}, Case{0.02, 0},
                       Case{-0.02, 2}}) {
    point i1, i2;
    const double y = 10 + c.offset;
    EXPECT_EQ(intr_lincrc(P(0, 0), 10, P(-20, y), P(20, y), i1, i2, false), c.count) << c.offset;
    if (c.count == 1) {
      EXPECT_POINT_NEAR(i1, P(0, y, 0), kEps);
    }
  }
  // Large circles get a tolerance of their own size: 1e6 -> about 1.
  point i1, i2;
  EXPECT_EQ(intr_lincrc(P(0, 0), 1e6, P(-2e6, 1e6 + 0.5), P(2e6, 1e6 + 0.5), i1, i2, false), 1);
}

TEST_F(Intersections, SegmentKeepsOnlyItsPointsAndMovesThemToTheFront) {
  struct Case {
    const char* name;
    point p1, p2;
    int count;
    double x1, x2;
  };
  const std::vector<Case> cases = {
      {"both", P(-20, 0), P(20, 0), 2, 10, -10},
      {"second root only", P(-20, 0), P(0, 0), 1, -10, 0},
      {"first root only", P(0, 0), P(20, 0), 1, 10, 0},
      {"inside the circle", P(-5, 0), P(5, 0), 0, 0, 0},
      {"ends exactly on the circle", P(-10, 0), P(10, 0), 2, 10, -10},
  };
  for (const Case& c : cases) {
    point i1, i2;
    ASSERT_EQ(intr_lincrc(P(0, 0), 10, c.p1, c.p2, i1, i2, true), c.count) << c.name;
    if (c.count >= 1) {
      EXPECT_NEAR(i1.x, c.x1, kEps) << c.name;
    }
    if (c.count >= 2) {
      EXPECT_NEAR(i2.x, c.x2, kEps) << c.name;
    }
  }
  // A tangent whose foot lies off the segment.
  point i1, i2;
  EXPECT_EQ(intr_lincrc(P(0, 0), 10, P(5, 10), P(20, 10), i1, i2, true), 0);
  EXPECT_EQ(intr_lincrc(P(0, 0), 10, P(-5, 10), P(20, 10), i1, i2, true), 1);
}

TEST_F(Intersections, DegenerateLineAndCircleGiveNothing) {
  SetPixSize(0.5);
  struct Case {
    const char* name;
    point c;
    double r;
    point p1, p2;
  };
  const std::vector<Case> cases = {
      {"zero radius", P(0, 0), 0, P(-20, 0), P(20, 0)},
      {"radius below the tolerance", P(0, 0), 0.4, P(-20, 0), P(20, 0)},
      {"negative radius", P(0, 0), -10, P(-20, 0), P(20, 0)},
      {"zero-length line", P(0, 0), 10, P(10, 0), P(10, 0)},
      {"line shorter than a pixel", P(0, 0), 10, P(-10.2, 0), P(-9.8, 0)},
      {"NaN centre", P(kNaN, 0), 10, P(-20, 0), P(20, 0)},
      {"NaN radius", P(0, 0), kNaN, P(-20, 0), P(20, 0)},
      {"infinite radius", P(0, 0), kInf, P(-20, 0), P(20, 0)},
      {"infinite line end", P(0, 0), 10, P(-kInf, 0), P(20, 0)},
      {"NaN centre height", P(0, 0, kNaN), 10, P(-20, 0), P(20, 0)},
      {"overflowing", P(0, 0), 1e300, P(-1e300, 1), P(1e300, 1)},
  };
  for (const Case& c : cases) {
    point i1 = P(1, 2, 3), i2 = P(4, 5, 6);
    EXPECT_EQ(intr_lincrc(c.c, c.r, c.p1, c.p2, i1, i2, false), 0) << c.name;
    EXPECT_TRUE(IsOrigin(i1) && IsOrigin(i2)) << c.name;
  }
}

// ---- two circles ----------------------------------------------------------------

TEST_F(Intersections, CirclesCrossWithTheLeftPointFirst) {
  point i1, i2;
  ASSERT_EQ(intr_crccrc(P(0, 0, 7), P(8, 0, 9), 5, 5, i1, i2), 2);
  EXPECT_POINT_NEAR(i1, P(4, 3, 0), kEps);
  EXPECT_POINT_NEAR(i2, P(4, -3, 0), kEps);
  ASSERT_EQ(intr_crccrc(P(8, 0), P(0, 0), 5, 5, i1, i2), 2);
  EXPECT_POINT_NEAR(i1, P(4, -3, 0), kEps);
  // Different radii: 3-4-5 triangle.
  ASSERT_EQ(intr_crccrc(P(1, 1), P(1, 6), 3, 4, i1, i2), 2);
  EXPECT_NEAR(pnt_dist(i1, P(1, 1)), 3, kEps);
  EXPECT_NEAR(pnt_dist(i1, P(1, 6)), 4, kEps);
  EXPECT_LT(i1.x, 1.0);  // left of the upward direction c1 -> c2
  EXPECT_GT(i2.x, 1.0);
}

TEST_F(Intersections, CircleTangencyAndSeparation) {
  SetPixSize(0.5);  // tol = 0.5 for radii 100
  struct Case {
    const char* name;
    point c1, c2;
    double r1, r2;
    int count;
    double x;  // of the touching point
  };
  const std::vector<Case> cases = {
      {"touching outside", P(0, 0), P(200, 0), 100, 100, 1, 100},
      {"near touching outside", P(0, 0), P(200.3, 0), 100, 100, 1, 100},
      {"apart", P(0, 0), P(201, 0), 100, 100, 0, 0},
      {"small inside large", P(0, 0), P(50, 0), 100, 50, 1, 100},
      {"large round small", P(50, 0), P(0, 0), 50, 100, 1, 100},
      {"near touching inside", P(0, 0), P(50.3, 0), 100, 50, 1, 100},
      {"well inside", P(0, 0), P(10, 0), 100, 50, 0, 0},
      {"concentric equal", P(3, 4), P(3, 4), 100, 100, 0, 0},
      {"concentric", P(3, 4), P(3, 4), 100, 50, 0, 0},
      {"zero radius", P(0, 0), P(100, 0), 100, 0, 0, 0},
      {"NaN centre", P(0, kNaN), P(100, 0), 100, 100, 0, 0},
      {"infinite radius", P(0, 0), P(100, 0), kInf, 100, 0, 0},
      {"infinite centre", P(0, 0), P(kInf, 0), 100, 100, 0, 0},
      {"overflowing", P(-1e300, 0), P(1e300, 0), 1.5e300, 1.5e300, 0, 0},
  };
  for (const Case& c : cases) {
    point i1 = P(1, 1, 1), i2 = P(2, 2, 2);
    ASSERT_EQ(intr_crccrc(c.c1, c.c2, c.r1, c.r2, i1, i2), c.count) << c.name;
    if (c.count == 1) {
      EXPECT_NEAR(i1.x, c.x, kEps) << c.name;
      EXPECT_EQ(i1.y, 0) << c.name;
    } else {
      EXPECT_TRUE(IsOrigin(i1) && IsOrigin(i2)) << c.name;
    }
  }
}

// ---- arcs -----------------------------------------------------------------------

TEST_F(Intersections, ArcFilterKeepsPointsOnTheArcAndNearItsEnds) {
  // A chord from the angle -t (just before the start of the arc from 0 to
  // halfpi) to the angle pi/4 (inside it); -t survives only within 0.001 of
  // the end.
  struct Case {
    double t;
    int count;
  };
  for (const Case c : {Case{0.0005, 2}, Case{0.0015, 1}, Case{0.3, 1}}) {
    const point q1 = P(10 * std::cos(-c.t), 10 * std::sin(-c.t));
    const point q2 = P(10 * std::cos(pi / 4), 10 * std::sin(pi / 4));
    const point p1 = P(1.5 * q1.x - 0.5 * q2.x, 1.5 * q1.y - 0.5 * q2.y);
    const point p2 = P(1.5 * q2.x - 0.5 * q1.x, 1.5 * q2.y - 0.5 * q1.y);
    for (bool reversed : {false, true}) {
      point i1, i2;
      const int32_t n = reversed ? intr_linarc(P(0, 0), 10, 0, halfpi, p2, p1, i1, i2, false)
                                 : intr_linarc(P(0, 0), 10, 0, halfpi, p1, p2, i1, i2, false);
      ASSERT_EQ(n, c.count) << c.t;
      const point first = (c.count == 1 || !reversed) ? q2 : q1;
      EXPECT_NEAR(i1.x, first.x, 1e-9) << c.t << reversed;
      EXPECT_NEAR(i1.y, first.y, 1e-9) << c.t << reversed;
    }
  }
}

TEST_F(Intersections, ArcsCrossingZero) {
  const double start = twopi - 0.2;  // 348.5 degrees to 11.5 degrees
  const double end = 0.2;
  point i1, i2;
  ASSERT_EQ(intr_linarc(P(0, 0), 10, start, end, P(-20, 0), P(20, 0), i1, i2, false), 1);
  EXPECT_POINT_NEAR(i1, P(10, 0, 0), kEps);
  // The kept point came second from the circle and moves to the front.
  ASSERT_EQ(intr_linarc(P(0, 0), 10, start, end, P(20, 0), P(-20, 0), i1, i2, false), 1);
  EXPECT_POINT_NEAR(i1, P(10, 0, 0), kEps);
  // Negative start angle means the same arc.
  ASSERT_EQ(intr_linarc(P(0, 0), 10, -0.2, 0.2, P(-20, 0), P(20, 0), i1, i2, false), 1);
  EXPECT_POINT_NEAR(i1, P(10, 0, 0), kEps);
  // An arc crossing zero meets a circle on both sides of the x axis.
  ASSERT_EQ(intr_crcarc(P(10, 0), P(0, 0), 1, 10, start, end, i1, i2), 2);
  EXPECT_EQ(intr_crcarc(P(-10, 0), P(0, 0), 1, 10, start, end, i1, i2), 0);
}

TEST_F(Intersections, ArcWithArc) {
  point i1, i2;
  // Full circles (start = end) keep both roots.
  ASSERT_EQ(intr_arcarc(P(0, 0), P(8, 0), 5, 5, 1, 1, 4, 4, i1, i2), 2);
  EXPECT_POINT_NEAR(i1, P(4, 3, 0), kEps);
  EXPECT_POINT_NEAR(i2, P(4, -3, 0), kEps);
  // Upper half of the first circle: only (4, 3).
  ASSERT_EQ(intr_arcarc(P(0, 0), P(8, 0), 5, 5, 0, pi, 0, 0, i1, i2), 1);
  EXPECT_POINT_NEAR(i1, P(4, 3, 0), kEps);
  // Lower half of the second circle about (8, 0): (4, 3) lies at about 143
  // degrees from there, (4, -3) at about 217.
  ASSERT_EQ(intr_arcarc(P(0, 0), P(8, 0), 5, 5, 0, 0, pi, twopi, i1, i2), 1);
  EXPECT_POINT_NEAR(i1, P(4, -3, 0), kEps);
  // Each arc holds a different root: nothing is common.
  EXPECT_EQ(intr_arcarc(P(0, 0), P(8, 0), 5, 5, 0, pi, pi, twopi, i1, i2), 0);
  // Not-a-number arc angles keep nothing.
  EXPECT_EQ(intr_arcarc(P(0, 0), P(8, 0), 5, 5, kNaN, pi, 0, 0, i1, i2), 0);
  EXPECT_EQ(intr_crcarc(P(0, 0), P(8, 0), 5, 5, 0, kInf, i1, i2), 0);
  // Huge angles still give an answer, and a prompt one.
  const int32_t n = intr_crcarc(P(0, 0), P(8, 0), 5, 5, 1e300, -1e300, i1, i2);
  EXPECT_TRUE(n >= 0 && n <= 2);
}

// ---- line and ellipse -------------------------------------------------------------

TEST_F(Intersections, LineWithEllipse) {
  point i1, i2;
  // Along the x axis of an unrotated full ellipse.
  ASSERT_EQ(intr_linell(P(0, 0), P(-30, 0), P(30, 0), false, i1, i2, 20, 10, 0, 0, 0), 2);
  EXPECT_POINT_NEAR(i1, P(20, 0, 0), kEps);
  EXPECT_POINT_NEAR(i2, P(-20, 0, 0), kEps);
  // Turned a quarter: its own x direction lies along plan y.
  ASSERT_EQ(intr_linell(P(0, 0), P(-30, 0), P(30, 0), false, i1, i2, 20, 10, 0, 0, halfpi), 2);
  EXPECT_POINT_NEAR(i1, P(10, 0, 0), kEps);
  EXPECT_POINT_NEAR(i2, P(-10, 0, 0), kEps);
  // Parametric arc from 0 to halfpi: x = 10 meets it at t = pi/3 only.
  ASSERT_EQ(intr_linell(P(0, 0), P(10, -20), P(10, 20), false, i1, i2, 20, 10, 0, halfpi, 0), 1);
  EXPECT_POINT_NEAR(i1, P(10, 10 * std::sin(pi / 3), 0), kEps);
  // A segment that ends inside the ellipse.
  ASSERT_EQ(intr_linell(P(0, 0), P(-30, 0), P(0, 0), true, i1, i2, 20, 10, 0, 0, 0), 1);
  EXPECT_POINT_NEAR(i1, P(-20, 0, 0), kEps);
}

TEST_F(Intersections, LineWithTurnedEllipseLandsOnBoth) {
  const point c = P(100, -50, 3);
  const double rx = 40, ry = 15, rot = 0.7;
  const point p1 = P(60, -90), p2 = P(150, -20);
  point i1, i2;
  ASSERT_EQ(intr_linell(c, p1, p2, false, i1, i2, rx, ry, 0, 0, rot), 2);
  for (const point& q : {i1, i2}) {
    const double x = q.x - c.x, y = q.y - c.y;
    const double u = x * std::cos(rot) + y * std::sin(rot);
    const double v = -x * std::sin(rot) + y * std::cos(rot);
    EXPECT_NEAR(u * u / (rx * rx) + v * v / (ry * ry), 1.0, 1e-9);
    EXPECT_NEAR(crossz(p1, p2, q), 0.0, 1e-7);
    EXPECT_EQ(q.z, 3);
  }
  EXPECT_GT(dotprod(p1, p2, i1), dotprod(p1, p2, i2));  // further along first
}

TEST_F(Intersections, DegenerateEllipsesGiveNothing) {
  struct Case {
    const char* name;
    double rx, ry, rot;
    point c;
  };
  const std::vector<Case> cases = {
      {"flat", 20, 0.0005, 0, P(0, 0)},
      {"needle", 0, 10, 0, P(0, 0)},
      {"NaN axis", kNaN, 10, 0, P(0, 0)},
      {"infinite axis", kInf, 10, 0, P(0, 0)},
      {"NaN rotation", 20, 10, kNaN, P(0, 0)},
      {"infinite centre", 20, 10, 0, P(kInf, 0)},
  };
  for (const Case& c : cases) {
    point i1 = P(1, 1, 1), i2 = P(1, 1, 1);
    EXPECT_EQ(intr_linell(c.c, P(-30, 0), P(30, 0), false, i1, i2, c.rx, c.ry, 0, 0, c.rot), 0)
        << c.name;
    EXPECT_TRUE(IsOrigin(i1) && IsOrigin(i2)) << c.name;
  }
}

// ---- circle through three points ------------------------------------------------

TEST_F(Intersections, CircleThroughThreePoints) {
  point c = P(9, 9, 9);
  double r = 0;
  ASSERT_EQ(circ3pt(P(1, 0, 5), P(0, 1, 5), P(-1, 0, 5), c, r), 1);
  EXPECT_POINT_NEAR(c, P(0, 0, 0), kEps);
  EXPECT_NEAR(r, 1, kEps);
  // Far from the origin, in either turning order.
  ASSERT_EQ(circ3pt(P(1e6 + 3, 2e6), P(1e6, 2e6 - 3), P(1e6 - 3, 2e6), c, r), 1);
  EXPECT_NEAR(c.x, 1e6, 1e-6);
  EXPECT_NEAR(c.y, 2e6, 1e-6);
  EXPECT_NEAR(r, 3, 1e-6);
  ASSERT_EQ(circ3pt(P(0, 0), P(4, 0), P(4, 3), c, r), 1);
  EXPECT_POINT_NEAR(c, P(2, 1.5, 0), kEps);
  EXPECT_NEAR(r, 2.5, kEps);
}

TEST_F(Intersections, NoCircleThroughThreePoints) {
  // Collinear in space, or not numbers: c and r are not written.
  struct Case {
    const char* name;
    point p1, p2, p3;
  };
  const std::vector<Case> untouched = {
      {"collinear at one height", P(0, 0, 2), P(5, 5, 2), P(9, 9, 2)},
      {"coincident", P(3, 3), P(3, 3), P(3, 3)},
      {"NaN", P(0, 0), P(kNaN, 1), P(2, 0)},
      {"infinite", P(0, 0), P(1, 1), P(2, kInf)},
      {"NaN height", P(0, 0, kNaN), P(1, 1), P(2, 0)},
  };
  for (const Case& k : untouched) {
    point c = P(9, 9, 9);
    double r = 7;
    EXPECT_EQ(circ3pt(k.p1, k.p2, k.p3, c, r), 0) << k.name;
    EXPECT_POINT_NEAR(c, P(9, 9, 9), kEps);
    EXPECT_EQ(r, 7) << k.name;
  }
  // Collinear in plan at different heights: reset, then moved back to p1.
  point c = P(9, 9, 9);
  double r = 7;
  EXPECT_EQ(circ3pt(P(2, 3, 0), P(4, 3, 1), P(6, 3, 0), c, r), 0);
  EXPECT_POINT_NEAR(c, P(2, 3, 0), kEps);
  EXPECT_EQ(r, 0);
  // So large that the arithmetic overflows.
  c = P(9, 9, 9);
  EXPECT_EQ(circ3pt(P(-1e300, 0), P(0, 1e300), P(1e300, 0), c, r), 0);
  EXPECT_POINT_NEAR(c, P(-1e300, 0, 0), kEps);
  EXPECT_EQ(r, 0);
}

}  // namespace
}  // namespace krvn
