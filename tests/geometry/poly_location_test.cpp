#include "geometry/poly_location.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace krvn {
namespace {

const std::vector<point> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

// A U-shaped fence: its notch runs down from y = 30 to y = 10 between
// x = 10 and x = 20.
const std::vector<point> kFence = {{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {20, 30, 0},
                                   {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};

int32_t InPoly(point p, const std::vector<point>& poly) {
  return pnt_in_poly(p, poly.data(), static_cast<int32_t>(poly.size()), nullptr, nullptr);
}

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

TEST(PntInPoly, LocatesPointsAgainstTheSquare) {
  struct Case {
    point p;
    int32_t expected;
  } cases[] = {
      {{5, 5, 0}, 1},         {{10, 5, 0}, 0},         {{15, 5, 0}, -1},     {{0, 5, 0}, 0},  // closing edge
      {{10, 10, 0}, 0},       {{0, 0, 0}, 0},          {{5, 1e-11, 0}, 1},   {{5, -1e-11, 0}, -1},
      {{-5, 5, 0}, -1},       {{5, 10 + 1e-9, 0}, -1}, {{5, 5, 1000}, 1},  // z takes no part
  };
  for (const Case& c : cases) EXPECT_EQ(InPoly(c.p, kSquare), c.expected) << c.p.x << "," << c.p.y;
}

TEST(PntInPoly, VerticesLevelWithThePointCountByTheSidesOfTheirNeighbours) {
  // A diamond: the ray from (0, 0) passes through the right vertex (2, 0),
  // where the outline goes from below to above: one crossing.
  const std::vector<point> diamond = {{0, -2, 0}, {2, 0, 0}, {0, 2, 0}, {-2, 0, 0}};
  EXPECT_EQ(InPoly({0, 0, 0}, diamond), 1);
  // A local extreme of y on the ray counts nothing: the point lies below the
  // peak of a roof that reaches down to it.
  const std::vector<point> roof = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {3, 1, 0}, {2, 4, 0}, {0, 4, 0}};
  EXPECT_EQ(InPoly({1, 1, 0}, roof), 1);
  EXPECT_EQ(InPoly({3, 0.5, 0}, roof), 1);
  // The ray from (1, 3) touches a peak of the lower outline at (2, 3) and
  // leaves through the right side only.
  const std::vector<point> peak = {{0, 0, 0}, {2, 3, 0}, {4, 0, 0}, {4, 6, 0}, {0, 6, 0}};
  EXPECT_EQ(InPoly({1, 3, 0}, peak), 1);
  EXPECT_EQ(InPoly({1, 2, 0}, peak), 1);
  EXPECT_EQ(InPoly({2, 1, 0}, peak), -1);
}

TEST(PntInPoly, ARunOfVerticesOnTheRayCountsOnceWhenTheOutlinePassesThrough) {
  // A step: the outline comes up at x = 20, runs along y = 5 to x = 30 and
  // goes on up. The ray from (5, 5) meets that run and the point is inside.
  const std::vector<point> step = {{0, 0, 0}, {20, 0, 0}, {20, 5, 0}, {30, 5, 0}, {30, 10, 0}, {0, 10, 0}};
  EXPECT_EQ(InPoly({5, 5, 0}, step), 1);
  // A ledge: the outline comes up to y = 5, runs along it and goes back
  // down; the ray from (5, 5) passes over it, so the point stays outside.
  const std::vector<point> ledge = {{0, 0, 0}, {30, 0, 0}, {30, 5, 0}, {20, 5, 0}, {20, 2, 0}, {10, 2, 0}};
  EXPECT_EQ(InPoly({5, 5, 0}, ledge), -1);
  // The same ledge with three vertices on the ray.
  const std::vector<point> ledge3 = {{0, 0, 0}, {30, 0, 0}, {30, 5, 0}, {25, 5, 0}, {20, 5, 0}, {20, 2, 0},
                                     {10, 2, 0}};
  EXPECT_EQ(InPoly({5, 5, 0}, ledge3), -1);
  // A run that starts the vertex list (the edge into it closes the polygon).
  const std::vector<point> rotated = {{20, 5, 0}, {30, 5, 0}, {30, 10, 0}, {0, 10, 0}, {0, 0, 0}, {20, 0, 0}};
  EXPECT_EQ(InPoly({5, 5, 0}, rotated), 1);
}

TEST(PntInPoly, TheExtentsTakeNoPart) {
  const point lo{100, 100, 0};
  const point hi{200, 200, 0};
  EXPECT_EQ(pnt_in_poly({5, 5, 0}, kSquare.data(), 4, &lo, &hi), 1);
  EXPECT_EQ(pnt_in_poly({15, 5, 0}, kSquare.data(), 4, &hi, &lo), -1);
}

TEST(PntInPoly, TakesAnyNumberOfVertices) {
  // A circle of 1000 vertices around (0, 0) of radius 100.
  std::vector<point> ring;
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * M_PI * i / 1000;
    ring.push_back({100 * std::cos(a), 100 * std::sin(a), 0});
  }
  EXPECT_EQ(InPoly({0, 0, 0}, ring), 1);
  EXPECT_EQ(InPoly({99, 0, 0}, ring), 1);
  EXPECT_EQ(InPoly({0, -99.9, 0}, ring), 1);
  EXPECT_EQ(InPoly({100, 0, 0}, ring), 0);  // the first vertex
  EXPECT_EQ(InPoly({101, 0, 0}, ring), -1);
  EXPECT_EQ(InPoly({-100, 1, 0}, ring), -1);
}

TEST(PntInPoly, NoVerticesIsOutside) {
  EXPECT_EQ(pnt_in_poly({0, 0, 0}, nullptr, 4, nullptr, nullptr), -1);
  EXPECT_EQ(pnt_in_poly({0, 0, 0}, kSquare.data(), 0, nullptr, nullptr), -1);
}

TEST(PntInbox, ComparesStrictly) {
  const point lo{0, 0, 0};
  const point hi{10, 10, 10};
  EXPECT_TRUE(pnt_inbox({5, 5, 20}, lo, hi, false));
  EXPECT_FALSE(pnt_inbox({5, 5, 20}, lo, hi, true));
  EXPECT_TRUE(pnt_inbox({5, 5, 5}, lo, hi, true));
  EXPECT_FALSE(pnt_inbox({0, 5, 5}, lo, hi, true));
  EXPECT_FALSE(pnt_inbox({5, 10, 5}, lo, hi, false));
  EXPECT_FALSE(pnt_inbox({5, 5, 10}, lo, hi, true));
}

TEST(SegCrossBox, MeetsASideOfTheBox) {
  const mat4 m = Ident();
  const point lo{0, 0, 0};
  const point hi{10, 10, 0};
  EXPECT_TRUE(seg_cross_box({-5, 5, 0}, {5, 5, 0}, lo, hi, m));   // left side
  EXPECT_TRUE(seg_cross_box({5, 5, 0}, {5, 15, 0}, lo, hi, m));   // top side
  EXPECT_TRUE(seg_cross_box({-5, 5, 0}, {15, 5, 0}, lo, hi, m));  // through
  EXPECT_FALSE(seg_cross_box({2, 2, 0}, {8, 8, 0}, lo, hi, m));   // wholly inside
  EXPECT_FALSE(seg_cross_box({12, 0, 0}, {20, 10, 0}, lo, hi, m));
  EXPECT_TRUE(seg_cross_box({10, 5, 0}, {20, 5, 0}, lo, hi, m));  // an end on a side counts
  // The view matrix carries the model points: shifted by 20, the segment
  // from (-15, 5) to (-5, 5) lands across the right side.
  mat4 shift;
  setident(shift);
  settran(shift, 20, 0, 0);
  EXPECT_TRUE(seg_cross_box({-15, 5, 0}, {-5, 5, 0}, lo, hi, shift));
  EXPECT_FALSE(seg_cross_box({-15, 5, 0}, {-5, 5, 0}, lo, hi, m));
}

// Rounding decides neither way: a segment through the box's corners meets
// it, one kept off the box by more than rounding does not, and a segment
// along a side meets it only by the sides it runs across.
TEST(SegCrossBox, DecidesBySidesNotByRoundedIntersectionPoints) {
  const mat4 m = Ident();
  struct Case {
    point a, b, lo, hi;
    bool meets;
  };
  const point far{1000000.0, 1000000.0, 0};
  const point farHi{1000010.0, 1000010.0, 0};
  const Case cases[] = {
      // A line whose points run through two opposite corners.
      {{500, 5000, 0}, {500.5, 5000.5, 0}, {500.2, 5000.2, 0}, {500.3, 5000.3, 0}, true},
      {{500, 5000, 0}, {500.5, 5000.5, 0}, {500.3, 5000.3, 0}, {500.2, 5000.2, 0}, true},  // corners turned
      // Nearly level lines about a millionth of a unit below a box a million
      // units out, across both its upright sides.
      {{999998.05204834812, 999999.99999845191, 0}, {1000012.8980390023, 999999.99999870209, 0}, far, farHi, false},
      {{999996.76761467406, 999999.99999903713, 0}, {1000009.6833716364, 999999.99999918242, 0}, far, farHi, false},
      {{999995.65700551239, 999999.99999967357, 0}, {1000010.4528621762, 999999.99999958754, 0}, far, farHi, false},
      // The same line lifted onto the box's lower side's level crosses it.
      {{999998.05204834812, 1000000.0, 0}, {1000012.8980390023, 1000000.0000001, 0}, far, farHi, true},
      // Along the lower side: only by the upright sides it runs across.
      {{2, 0, 0}, {8, 0, 0}, {0, 0, 0}, {10, 10, 0}, false},
      {{-2, 0, 0}, {8, 0, 0}, {0, 0, 0}, {10, 10, 0}, true},
      // Through a corner from outside: an end of a side counts.
      {{-5, 5, 0}, {5, -5, 0}, {0, 0, 0}, {10, 10, 0}, true},
      // A point and a number that is none meet nothing.
      {{3, -1, 0}, {3, -1, 0}, {0, 0, 0}, {10, 10, 0}, false},
      {{std::nan(""), 5, 0}, {15, 5, 0}, {0, 0, 0}, {10, 10, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(seg_cross_box(c.a, c.b, c.lo, c.hi, m), c.meets)
        << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
  }
}

TEST(SegCrossFence, TestsTheRectangleOfEachEdge) {
  const mat4 m = Ident();
  const int32_t n = static_cast<int32_t>(kFence.size());
  // Across the notch: it crosses the notch's vertical edges.
  EXPECT_TRUE(seg_cross_fence({5, 20, 0}, {25, 20, 0}, kFence.data(), n, m));
  EXPECT_TRUE(seg_cross_fence2({5, 20, 0}, {25, 20, 0}, kFence.data(), n, m));
  // Inside the left leg: no edge's rectangle is met.
  EXPECT_FALSE(seg_cross_fence({2, 5, 0}, {8, 25, 0}, kFence.data(), n, m));
  // A null fence crosses nothing.
  EXPECT_FALSE(seg_cross_fence({5, 20, 0}, {25, 20, 0}, nullptr, n, m));
}

TEST(LineCrossSeg, CarriesTheLineIntoViewCoordinates) {
  mat4 shift;
  setident(shift);
  settran(shift, 0, 10, 0);
  EXPECT_TRUE(line_cross_seg({0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, 15, 0}, shift));
  EXPECT_FALSE(line_cross_seg({0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {5, 15, 0}, Ident()));
}

// A fence edge nearly parallel to a line: not crossed while the line keeps a
// millionth of a unit below it, crossed where the line rises through it,
// however the rounded crossing point of their lines falls.
TEST(LineCrossSeg, ANearlyParallelEdgeIsCrossedOnlyWhereTheLineReachesIt) {
  const mat4 m = Ident();
  const point q1{1000000.0, 1000000.0, 0};
  const point q2{1000010.0, 1000000.0000000001, 0};
  EXPECT_FALSE(line_cross_seg({999998.05204834812, 999999.99999845191, 0},
                              {1000012.8980390023, 999999.99999870209, 0}, q1, q2, m));
  EXPECT_TRUE(line_cross_seg({999998.05204834812, 999999.99999845191, 0},
                             {1000012.8980390023, 1000000.0000012, 0}, q1, q2, m));
}

}  // namespace
}  // namespace krvn
