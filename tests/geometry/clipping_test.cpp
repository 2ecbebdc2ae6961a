#include "geometry/clipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/vectors.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::kNaN;
using test::kInf;
using test::P;

// The plan box (0, 0) - (8, 8), z from 0 to 8 for the 3D cases.
bool Clip8(point& a, point& b, bool in3d = false) { return clip(a, b, 0, 0, 0, 8, 8, 8, in3d); }

TEST(Clip, PlanCases) {
  struct Case {
    const char* name;
    point a, b;
    bool visible;
    point a_out, b_out;
  } cases[] = {
      {"inside", P(1, 1), P(7, 2), true, P(1, 1), P(7, 2)},
      {"through", P(-10, 5), P(10, 5), true, P(0, 5), P(8, 5)},
      {"diagonal", P(-10, -10), P(20, 20), true, P(0, 0), P(8, 8)},
      {"reversed", P(20, 20), P(-10, -10), true, P(8, 8), P(0, 0)},
      {"on xmax", P(8, 3), P(8, 6), true, P(8, 3), P(8, 6)},
      {"one end out", P(4, 4), P(4, 12), true, P(4, 4), P(4, 8)},
      {"far above in z", P(1, 1, 1e9), P(2, 2, -1e9), true, P(1, 1, 1e9), P(2, 2, -1e9)},
  };
  for (const auto& c : cases) {
    point a = c.a, b = c.b;
    ASSERT_EQ(Clip8(a, b), c.visible) << c.name;
    EXPECT_NEAR(a.x, c.a_out.x, 1e-12) << c.name;
    EXPECT_NEAR(a.y, c.a_out.y, 1e-12) << c.name;
    EXPECT_EQ(a.z, c.a_out.z) << c.name;  // z is not touched in plan
    EXPECT_NEAR(b.x, c.b_out.x, 1e-12) << c.name;
    EXPECT_NEAR(b.y, c.b_out.y, 1e-12) << c.name;
    EXPECT_EQ(b.z, c.b_out.z) << c.name;
  }
}

TEST(Clip, SegmentsOutsideTheBox) {
  // Both ends on the same side: rejected at once, unchanged.
  point a = P(-3, 1), b = P(-1, 7);
  EXPECT_FALSE(Clip8(a, b));
  EXPECT_EQ(a.x, -3);
  EXPECT_EQ(b.y, 7);
  // Passing by a corner: no common bit at first, rejected after cuts.
  a = P(-2, 6);
  b = P(3, 12);
  EXPECT_FALSE(Clip8(a, b));
  // Just outside the upper edge.
  a = P(-1, 8.0001);
  b = P(9, 8.0001);
  EXPECT_FALSE(Clip8(a, b));
}

TEST(Clip, ThreeD) {
  point a = P(4, 4, -4), b = P(4, 4, 12);
  ASSERT_TRUE(Clip8(a, b, true));
  EXPECT_EQ(a.z, 0);
  EXPECT_EQ(b.z, 8);
  a = P(1, 1, 9);
  b = P(2, 2, 10);
  EXPECT_FALSE(Clip8(a, b, true));
  // A plan cut interpolates z too.
  a = P(-8, 4, 0);
  b = P(8, 4, 8);
  ASSERT_TRUE(Clip8(a, b, true));
  EXPECT_EQ(a.x, 0);
  EXPECT_DOUBLE_EQ(a.z, 4);
  EXPECT_DOUBLE_EQ(b.z, 8);
}

TEST(Clip, DamagedCoordinatesHaveNoDrawablePart) {
  const point bad[] = {P(kNaN, 1), P(1, kNaN), P(-kInf, 5), P(kInf, kInf)};
  for (const point& q : bad) {
    point a = q, b = P(4, 4);
    EXPECT_FALSE(Clip8(a, b));
    a = P(4, 4);
    b = q;
    EXPECT_FALSE(Clip8(a, b));
  }
  // z counts only in 3D.
  point a = P(1, 1, kNaN), b = P(2, 2, 0);
  EXPECT_TRUE(Clip8(a, b));
  EXPECT_FALSE(Clip8(a, b, true));
  // Interpolation that overflows the double range.
  a = P(-1e308, -1.7e308);
  b = P(1.7e308, 1e308);
  clip(a, b, 0, 0, 0, 8, 8, 8, false);  // any answer, no trap or hang
  // A degenerate box.
  a = P(-1, -1);
  b = P(9, 9);
  EXPECT_TRUE(clip(a, b, 4, 4, 0, 4, 4, 0, false));
  EXPECT_DOUBLE_EQ(a.x, 4);
  EXPECT_DOUBLE_EQ(b.y, 4);
}

TEST(InfiniteLineClip, CrossesTheWholeWindow) {
  const point ref = P(0, 0), lo = P(0, 0), hi = P(100, 50);
  point a = P(10, 10, 3), b = P(20, 20, 3);
  ASSERT_TRUE(infline_clip(a, b, ref, 100, lo, hi));
  // p1 stays on the side of the first point.
  EXPECT_NEAR(a.x, 0, 1e-6);
  EXPECT_NEAR(a.y, 0, 1e-6);
  EXPECT_NEAR(b.x, 50, 1e-6);
  EXPECT_NEAR(b.y, 50, 1e-6);

  a = P(10, 70);
  b = P(20, 80);  // the line misses the window
  EXPECT_FALSE(infline_clip(a, b, ref, 100, lo, hi));

  a = P(30, 30);
  b = P(30, 30);  // no direction: the midpoint alone
  EXPECT_TRUE(infline_clip(a, b, ref, 100, lo, hi));
  EXPECT_EQ(a.x, 30);
  EXPECT_EQ(b.y, 30);

  a = P(kNaN, 0);
  b = P(1, 1);
  EXPECT_FALSE(infline_clip(a, b, ref, 100, lo, hi));
}

}  // namespace
}  // namespace krvn
