#include "geometry/ellipse.h"
#include "support/geometry_expect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace krvn {
namespace {

using test::kNaN;
using test::kInf;

// The smallest distance from q to the ellipse, by dense sampling: a check
// independent of the bisection.
double SampledDistance(Point2D q, double e0, double e1) {
  double best = std::numeric_limits<double>::max();
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    best = std::min(best, dist2d({e0 * std::cos(t), e1 * std::sin(t)}, q));
  }
  return best;
}

double OnEllipse(Point2D p, double e0, double e1) {
  return (p.x / e0) * (p.x / e0) + (p.y / e1) * (p.y / e1);
}

// ---- quarter ellipse as arcs -------------------------------------------------

TEST(EllipseArcs, ChainRunsFromVertexToVertexOnTheEllipse) {
  for (const auto& [A, B] : {std::pair{20.0, 10.0}, std::pair{10.0, 20.0}, std::pair{5.0, 4.9}}) {
    for (int n : {2, 3, 8}) {
      ArrayPoint2D pts, centres;
      ArrayDouble radii;
      ASSERT_TRUE(ell_arcs(n, pts, centres, radii, A, B));
      ASSERT_EQ(pts.size(), static_cast<size_t>(n + 1));
      ASSERT_EQ(centres.size(), static_cast<size_t>(n));
      ASSERT_EQ(radii.size(), static_cast<size_t>(n));
      EXPECT_EQ(pts[0].x, A);
      EXPECT_EQ(pts[0].y, 0.0);
      EXPECT_EQ(pts[n].x, 0.0);
      EXPECT_EQ(pts[n].y, B);
      EXPECT_NEAR(centres[0].y, 0.0, 1e-9);      // symmetric about the x axis
      EXPECT_NEAR(centres[n - 1].x, 0.0, 1e-9);  // and about the y axis
      for (int e = 0; e <= n; ++e) EXPECT_NEAR(OnEllipse(pts[e], A, B), 1.0, 1e-9) << n << " " << e;
      for (int i = 0; i < n; ++i) {
        // Every arc runs through both of its ends.
        EXPECT_NEAR(dist2d(centres[i], pts[i]), radii[i], 1e-6 * radii[i]);
        EXPECT_NEAR(dist2d(centres[i], pts[i + 1]), radii[i], 1e-6 * radii[i]);
        if (i > 0) {
          // The curvature falls from the sharper vertex to the flatter one.
          if (A > B) {
            EXPECT_GT(radii[i], radii[i - 1]);
          } else {
            EXPECT_LT(radii[i], radii[i - 1]);
          }
        }
      }
    }
  }
}

TEST(EllipseArcs, RefusedInputLeavesTheArraysAlone) {
  struct Case {
    const char* name;
    int n;
    double A, B;
    bool result;
  };
  const std::vector<Case> cases = {
      {"one arc", 1, 20, 10, true},
      {"no arcs", 0, 20, 10, true},
      {"negative count", -5, 20, 10, true},
      {"circle", 4, 10, 10, false},
      {"zero axis", 4, 0, 10, false},
      {"negative axis", 4, -20, 10, false},
      {"NaN axis", 4, kNaN, 10, false},
      {"infinite axis", 4, 20, kInf, false},
      {"too many arcs", kMaxEllArcs + 1, 20, 10, false},
  };
  for (const Case& c : cases) {
    ArrayPoint2D pts{{1, 2}}, centres{{3, 4}};
    ArrayDouble radii{5};
    EXPECT_EQ(ell_arcs(c.n, pts, centres, radii, c.A, c.B), c.result) << c.name;
    ASSERT_EQ(pts.size(), 1u) << c.name;
    EXPECT_EQ(pts[0].x, 1) << c.name;
    ASSERT_EQ(centres.size(), 1u) << c.name;
    ASSERT_EQ(radii.size(), 1u) << c.name;
    EXPECT_EQ(radii[0], 5) << c.name;
  }
}

// ---- circle through three plan points, 2x2 systems -----------------------------

TEST(EllipseCircle, ThroughThreePoints) {
  Circle2D c{7, 7, 7};
  ASSERT_TRUE(circ3pt2d({3, 2}, {2, 3}, {1, 2}, c));
  EXPECT_NEAR(c.x, 2, 1e-12);
  EXPECT_NEAR(c.y, 2, 1e-12);
  EXPECT_NEAR(c.r, 1, 1e-12);
  // Nearly collinear, coincident or not numbers: the start value.
  for (const auto& pts : {std::vector<Point2D>{{0, 0}, {1, 1}, {2, 2}},
                          std::vector<Point2D>{{0, 0}, {0, 0}, {3, 1}},
                          std::vector<Point2D>{{0, 0}, {1, 1e-7}, {2, 0}},
                          std::vector<Point2D>{{0, 0}, {kNaN, 1}, {2, 0}},
                          std::vector<Point2D>{{0, 0}, {kInf, 1}, {2, 0}}}) {
    c = {7, 7, 7};
    EXPECT_FALSE(circ3pt2d(pts[0], pts[1], pts[2], c));
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.r, 1);
  }
}

TEST(EllipseCircle, Solve2x2) {
  std::array<double, 2> x{9, 9};
  ASSERT_TRUE(solve2x2({2, 1, 1, 3}, {5, 10}, x));
  EXPECT_NEAR(x[0], 1, 1e-12);
  EXPECT_NEAR(x[1], 3, 1e-12);
  x = {9, 9};
  EXPECT_FALSE(solve2x2({1, 2, 2, 4}, {1, 1}, x));           // singular
  EXPECT_FALSE(solve2x2({1e-4, 0, 0, 1e-3}, {1, 1}, x));     // determinant 1e-7
  EXPECT_FALSE(solve2x2({kNaN, 0, 0, 1}, {1, 1}, x));
  EXPECT_FALSE(solve2x2({1, 0, 0, 1}, {kInf, 1}, x));
  EXPECT_EQ(x[0], 9);
  EXPECT_EQ(x[1], 9);
}

// ---- nearest point ---------------------------------------------------------------

TEST(EllipseNearest, AxisCases) {
  struct Case {
    Point2D q;
    double e0, e1;
    Point2D x;
    double dist;
  };
  const std::vector<Case> cases = {
      {{0, 0}, 2, 1, {0, 1}, 1},      // centre: nearest is the minor vertex
      {{5, 0}, 2, 1, {2, 0}, 3},
      {{-5, 0}, 2, 1, {-2, 0}, 3},
      {{0, 5}, 2, 1, {0, 1}, 4},
      {{0, -5}, 2, 1, {0, -1}, 4},
      {{0, 0.5}, 2, 1, {0, 1}, 0.5},
      {{2, 0}, 2, 1, {2, 0}, 0},
      {{0, 0}, 1, 2, {1, 0}, 1},      // standing on its minor axis
      {{0, -5}, 1, 2, {0, -2}, 3},
      {{4, 0}, 3, 3, {3, 0}, 1},      // a circle
      {{1, 5}, 2, 0, {1, 0}, 5},      // flat: the segment from -2 to 2
      {{-3, 1}, 2, 0, {-2, 0}, std::sqrt(2.0)},
      {{3, 4}, 0, 0, {0, 0}, 5},      // a point
  };
  for (const Case& c : cases) {
    Point2D x{9, 9};
    double dist = 9;
    ASSERT_TRUE(ell_nearest(c.q, x, dist, c.e0, c.e1)) << c.q.x << "," << c.q.y;
    EXPECT_NEAR(x.x, c.x.x, 1e-12) << c.q.x << "," << c.q.y << " " << c.e0 << "x" << c.e1;
    EXPECT_NEAR(x.y, c.x.y, 1e-12) << c.q.x << "," << c.q.y << " " << c.e0 << "x" << c.e1;
    EXPECT_NEAR(dist, c.dist, 1e-12) << c.q.x << "," << c.q.y;
  }
}

TEST(EllipseNearest, AgreesWithSamplingInEveryQuadrant) {
  struct Case {
    Point2D q;
    double e0, e1;
  };
  const std::vector<Case> cases = {
      {{3, 3}, 2, 1},      {{-3, 3}, 2, 1},   {{-3, -3}, 2, 1},   {{3, -0.2}, 2, 1},
      {{0.5, 0.2}, 2, 1},  {{-0.1, 0.05}, 2, 1}, {{1.9, 0.01}, 2, 1}, {{0.3, 3}, 1, 2},
      {{-0.7, -0.4}, 1, 2}, {{1, 1}, 3, 3},   {{50, 80}, 40, 15}, {{1.5, 0.2}, 40, 0.5},
  };
  for (const Case& c : cases) {
    Point2D x{};
    double dist = -1;
    ASSERT_TRUE(ell_nearest(c.q, x, dist, c.e0, c.e1));
    EXPECT_NEAR(OnEllipse(x, c.e0, c.e1), 1.0, 1e-9) << c.q.x << "," << c.q.y;
    EXPECT_NEAR(dist, dist2d(x, c.q), 1e-12);
    EXPECT_NEAR(dist, SampledDistance(c.q, c.e0, c.e1), 1e-6) << c.q.x << "," << c.q.y;
    // The answer lies in the query's quadrant.
    EXPECT_GE(x.x * c.q.x, 0.0);
    EXPECT_GE(x.y * c.q.y, 0.0);
  }
}

TEST(EllipseNearest, RefusedInputLeavesTheResultAlone) {
  struct Case {
    const char* name;
    Point2D q;
    double e0, e1;
  };
  const std::vector<Case> cases = {
      {"NaN query", {kNaN, 1}, 2, 1},
      {"infinite query", {1, -kInf}, 2, 1},
      {"NaN axis", {1, 1}, kNaN, 1},
      {"infinite axis", {1, 1}, 2, kInf},
      {"negative axis", {1, 1}, 2, -1},
  };
  for (const Case& c : cases) {
    Point2D x{9, 9};
    double dist = 9;
    EXPECT_FALSE(ell_nearest(c.q, x, dist, c.e0, c.e1)) << c.name;
    EXPECT_EQ(x.x, 9) << c.name;
    EXPECT_EQ(x.y, 9) << c.name;
    EXPECT_EQ(dist, 9) << c.name;
  }
}

TEST(EllipseNearest, RobustLengths) {
  EXPECT_EQ(hypot_robust({3, 4}), 5);
  EXPECT_EQ(hypot_robust({-3, -4}), 5);
  EXPECT_EQ(hypot_robust({0, 0}), 0);
  EXPECT_EQ(hypot_robust({0, -2}), 2);
  EXPECT_NEAR(hypot_robust({1e200, 1e200}) / 1e200, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(hypot_robust({-1e200, -1e200}) / 1e200, std::sqrt(2.0), 1e-15);
  EXPECT_EQ(dist2d({1, 1}, {4, 5}), 5);
}

}  // namespace
}  // namespace krvn
