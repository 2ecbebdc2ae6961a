#include "geometry/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "geometry/constants.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::kNaN;
using test::kInf;
using test::P;

TEST(Angles, Atan2SnapSnapsNearAxisDirections) {
  struct Case {
    double x, y, expected;
  } cases[] = {
      {-5, -1e-7, pi},      // a tiny negative y must not give -pi
      {-5, 1e-7, pi},       //
      {-5, -0.0, pi},       // nor a negative zero
      {1e-7, 3, halfpi},    //
      {-1e-7, -3, -halfpi}, //
      {0, 0, 0},            // the zero vector
      {1e-7, -1e-7, 0},     // both below the snap
      {kNaN, 1, 0},         // a damaged vector has a fixed answer
      {1, kNaN, 0},         //
      {1, 1, pi / 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(atan2_snap(c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
  EXPECT_EQ(angle(P(0, 0), P(-5, -1e-7)), pi);
  EXPECT_EQ(angle(P(1, 1), P(1 + 1e-7, 4)), halfpi);
  EXPECT_EQ(atan2_snap(kInf, 1), 0.0);
  EXPECT_EQ(atan2_snap(-kInf, 0), pi);
}

TEST(Angles, ClampedInverseTrigStaysInItsDomain) {
  EXPECT_EQ(arcsin_clamp(1.0000001), halfpi);
  EXPECT_EQ(arcsin_clamp(-3), -halfpi);
  EXPECT_NEAR(arcsin_clamp(0.5), std::asin(0.5), 1e-15);
  EXPECT_EQ(arccos_clamp(1.0000001), 0.0);
  EXPECT_EQ(arccos_clamp(-1.5), pi);
  EXPECT_NEAR(arccos_clamp(0.6), std::acos(0.6), 1e-15);
  EXPECT_FALSE(std::isnan(arcsin_clamp(kNaN)));
  EXPECT_FALSE(std::isnan(arccos_clamp(kNaN)));
}

TEST(Angles, FixangsNormalisesArcs) {
  struct Case {
    double start, end, start_out, end_out;
  } cases[] = {
      {1, 1, 1, 1 + twopi},  // equal angles become a full turn
      {-0.5, 7, twopi - 0.5, 7.0},
      {0, twopi, 0, twopi},
      {twopi, 1, 0, 1},
      {3, 1, 3, 1 + twopi},
      {-1, -2, twopi - 1, 2 * twopi - 2},
  };
  for (const auto& c : cases) {
    double s = c.start, e = c.end;
    fixangs(s, e);
    EXPECT_NEAR(s, c.start_out, 1e-12) << c.start << ", " << c.end;
    EXPECT_NEAR(e, c.end_out, 1e-12) << c.start << ", " << c.end;
  }
}

TEST(Angles, ChkangsMakesEqualAnglesAFullCircle) {
  double s = 0.3, e = 0.3 + 1e-13;
  chkangs(s, e);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(e, twopi);
  s = 0.3;
  e = 0.3 + 1e-11;
  chkangs(s, e);
  EXPECT_EQ(s, 0.3);
}

TEST(Angles, AngnormalizeKeepsTwoPi) {
  double a = twopi;
  angnormalize(a);
  EXPECT_EQ(a, twopi);
  a = -halfpi;
  angnormalize(a);
  EXPECT_NEAR(a, onehalfpi, 1e-15);
  a = 3 * twopi + 1;
  angnormalize(a);
  EXPECT_NEAR(a, 1, 1e-12);
}

// Adding 2 pi to -1e300 changes nothing: a plain stepping loop never ends.
TEST(Angles, DamagedAnglesGiveFixedAnswersWithoutHanging) {
  for (double bad : {kNaN, kInf, -kInf}) {
    double a = bad;
    angnormalize(a);
    EXPECT_EQ(a, 0.0);
    double s = bad, e = 1.0;
    fixangs(s, e);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 1.0);
    EXPECT_FALSE(ang_inarc(bad, 0, 1));
    EXPECT_FALSE(ang_inarc(0.5, bad, 1));
    EXPECT_FALSE(ang_nearend(bad, 0, 1));
    EXPECT_FALSE(ang_leftward(bad));
  }
  for (double big : {1e300, -1e300, 1e18, -7.5e9}) {
    double a = big;
    angnormalize(a);
    EXPECT_GE(a, 0.0);
    EXPECT_LE(a, twopi);
    double s = big, e = -big;
    fixangs(s, e);
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, twopi);
    EXPECT_GT(e, s);
    EXPECT_LE(e, s + twopi + 1e-12);
    ang_inarc(big, -big, big);
    ang_nearend(big, -big, big);
    ang_leftward(big);
  }
  double a = -7.5e9;  // reduced exactly, not by stepping
  angnormalize(a);
  EXPECT_NEAR(a, std::fmod(-7.5e9, twopi) + twopi, 1e-9);
}

TEST(Angles, InArcAndNearEnd) {
  struct Case {
    double a, start, end;
    bool in;
  } cases[] = {
      {0.1, 6.0, 0.5, true},          // wraps through 0
      {3.0, 1.0, 1.0 + 1e-12, true},  // full circle
      {3.0, 1.0, 2.0, false},
      {1.0, 1.0, 2.0, true},  // ends belong to the arc
      {2.0, 1.0, 2.0, true},
      {-5.5, 0.5, 1.0, true},   // -5.5 + 2pi = 0.78
      {7.0, 0.5, 1.0, true},    // 7 - 2pi = 0.72
      {5.9, 6.0, 0.5, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ang_inarc(c.a, c.start, c.end), c.in) << c.a;

  EXPECT_TRUE(ang_nearend(1.0009, 1.0, 2.0));
  EXPECT_FALSE(ang_nearend(1.0011, 1.0, 2.0));
  EXPECT_TRUE(ang_nearend(twopi + 2.0, 1.0, 2.0005));
  // Across the seam at 0: -0.0005 becomes 2pi - 0.0005, still near 0.
  EXPECT_TRUE(ang_nearend(-0.0005, 0.0, 1.0));
  EXPECT_TRUE(ang_nearend(0.0005, 1.0, twopi));
  EXPECT_FALSE(ang_nearend(-0.0015, 0.0, 1.0));
}

TEST(Angles, LeftwardHasOneDegreeOfSlack) {
  EXPECT_FALSE(ang_leftward(halfpi));
  EXPECT_FALSE(ang_leftward(halfpi + 0.017));
  EXPECT_TRUE(ang_leftward(halfpi + 0.018));
  EXPECT_TRUE(ang_leftward(pi));
  EXPECT_TRUE(ang_leftward(onehalfpi + 0.017));
  EXPECT_FALSE(ang_leftward(onehalfpi + 0.018));
  EXPECT_TRUE(ang_leftward(pi - twopi));
  EXPECT_FALSE(ang_leftward(twopi));
}

TEST(Angles, AngleAtVertex) {
  EXPECT_NEAR(ang_at_vertex(P(1, 0), P(0, 0), P(0, 1)), halfpi, 1e-12);
  EXPECT_NEAR(ang_at_vertex(P(1, 0), P(0, 0), P(-1, 0)), pi, 1e-12);
  EXPECT_EQ(ang_at_vertex(P(1, 0), P(0, 0), P(5, 0)), 0.0);
  EXPECT_EQ(ang_at_vertex(P(0, 0), P(0, 0), P(5, 1)), 0.0);  // an arm without length
  EXPECT_FALSE(std::isnan(ang_at_vertex(P(kNaN, 0), P(0, 0), P(5, 1))));
  EXPECT_TRUE(ang_ispi(1e-6, pi + 5e-7));
  EXPECT_FALSE(ang_ispi(1e-6, pi + 1e-6 + 1e-9));
}

TEST(Angles, DegreesRadiansSincos) {
  EXPECT_DOUBLE_EQ(degrees(pi), 180.0);
  EXPECT_DOUBLE_EQ(radians(90.0), halfpi);
  double x = 0, y = 0;
  sincos(2.0, halfpi / 3, x, y);
  EXPECT_NEAR(x, std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(y, 1.0, 1e-15);
  EXPECT_NEAR(krvn::tan(pi / 4), 1.0, 1e-15);
}

TEST(Vectors, UnitvecLeavesTheDestinationForDegenerateVectors) {
  const point before = P(7, 8, 9);
  for (const point v : {P(0, 0, 0), P(1e-13, 0, 0), P(kNaN, 1, 0), P(kInf, 1, 0),
                        P(kInf, kInf, kInf)}) {
    point r = before;
    unitvec(v.x, v.y, v.z, r);
    EXPECT_EQ(r.x, 7);
    EXPECT_EQ(r.y, 8);
    EXPECT_EQ(r.z, 9);
  }
  point r{};
  unitvec(3e200, 4e200, 0, r);  // no overflow in the squares
  EXPECT_NEAR(r.x, 0.6, 1e-15);
  EXPECT_NEAR(r.y, 0.8, 1e-15);
  EXPECT_EQ(r.z, 0.0);
  unitvec(0, 0, -0.5, r);
  EXPECT_EQ(r.z, -1.0);

  point v = P(3, 0, 4);
  vec_setlen(v, v, 10);  // may alias
  EXPECT_NEAR(v.x, 6, 1e-14);
  EXPECT_NEAR(v.z, 8, 1e-14);
  EXPECT_DOUBLE_EQ(vec_len(v), 10);
}

TEST(Vectors, ProductsAndArithmetic) {
  point r;
  vec_cross(P(1, 0, 0), P(0, 1, 0), r);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 1);
  point a = P(1, 2, 3);
  vec_cross(a, P(4, 5, 6), a);  // the result may be an operand
  EXPECT_EQ(a.x, -3);
  EXPECT_EQ(a.y, 6);
  EXPECT_EQ(a.z, -3);
  crossprod(P(0, 0), P(1, 0), P(1, 1), r);  // left turn
  EXPECT_EQ(r.z, 1);
  EXPECT_GT(crossz(P(0, 0), P(1, 0), P(1, 1)), 0);
  EXPECT_LT(crossz(P(0, 0), P(1, 0), P(1, -1)), 0);
  EXPECT_EQ(crossz(P(0, 0), P(1, 1), P(3, 3)), 0);
  EXPECT_EQ(dotprod(P(1, 1, 50), P(3, 1, -9), P(1, 5, 7)), 0);
  EXPECT_EQ(skalarProdukt(1, 2, 3, 4, 5, 6), 32);
  EXPECT_EQ(vec_dot(a, a), 54);

  pnt_sub(P(5, 5, 5), P(1, 2, 3), r);
  EXPECT_EQ(r.x, 4);
  EXPECT_EQ(r.z, 2);
  pnt_mid(P(0, 0, 0), P(2, 4, 6), r);
  EXPECT_EQ(r.y, 2);
  EXPECT_EQ(r.z, 3);
  pnt_polar(P(1, 1, 9), 2, halfpi, r.x, r.y);
  EXPECT_NEAR(r.x, 1, 1e-15);
  EXPECT_EQ(r.y, 3);
  // The polar point of new entities sits at the drawing's base elevation,
  // whatever the height of the point it starts from.
  SetSavevarZBase(12.5);
  pnt_polarz(P(1, 1, 9), 2, pi, r);
  EXPECT_EQ(r.x, -1);
  EXPECT_NEAR(r.y, 1, 1e-15);
  EXPECT_EQ(r.z, 12.5);
  ResetGlobalState();

  point p = P(3, 4, 7);
  vec_perp(p);
  EXPECT_NEAR(p.x, -4, 1e-14);
  EXPECT_NEAR(p.y, 3, 1e-14);
  EXPECT_EQ(p.z, 7);
  p = P(0, 0, 2);
  vec_perp(p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
}

TEST(Distances, SegmentAndLine) {
  struct Case {
    point p1, p2, p;
    double seg, line;
  } cases[] = {
      {P(0, 0), P(10, 0), P(5, 3), 9, 9},
      {P(0, 0), P(10, 0), P(-3, 4), 25, 16},   // before p1
      {P(0, 0), P(10, 0), P(13, -4), 25, 16},  // beyond p2
      {P(2, 2), P(2, 2), P(5, 6), 25, 25},     // zero length: from p1
      {P(0, 0, 100), P(10, 0, -5), P(5, 0, 7), 0, 0},  // plan only
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(dis_from_seg(c.p1, c.p2, c.p), c.seg, 1e-12);
    EXPECT_NEAR(dis_from_line(c.p1, c.p2, c.p), c.line, 1e-12);
  }
  EXPECT_EQ(pnt_distsq(P(1, 1, 0), P(4, 5, 99)), 25);
  EXPECT_EQ(pnt_dist(P(1, 1, 0), P(4, 5, 99)), 5);
  EXPECT_EQ(linelen3(0, 0, 0, 1, 2, 2), 9);  // squared
  EXPECT_EQ(distance3(P(0, 0, 0), P(1, 2, 2)), 3);
}

TEST(Distances, Between) {
  const point a = P(0, 0), b = P(10, 0);
  struct Case {
    point p;
    double tol;
    int expected;
  } cases[] = {
      {P(12, 0), 0, -2},   // beyond p2
      {P(-1, 3), 0, -1},   // before p1
      {P(0, 0), 0, 1},     // exactly at p1
      {P(0, 7), 0, 1},     // level with p1
      {P(10, -2), 0, 2},   // level with p2
      {P(4, 9), 0, 0},     // between the ends
      {P(10.5, 0), 1, 0},  // within tol of the segment though beyond p2
      {P(10.5, 3), 1, -2},
      {P(0.05, 0), 1, 1},  // r = 0.5 <= tol
  };
  for (const auto& c : cases) {
    EXPECT_EQ(between(a, b, c.p, c.tol), c.expected) << c.p.x << ", " << c.p.y;
  }
  EXPECT_EQ(between(a, a, P(3, 3), 0), 1);  // zero-length segment
  between(a, b, P(kNaN, 0), 1);             // defined, no trap
}

TEST(Comparison, StrictTolerances) {
  EXPECT_FALSE(samepnt2(P(0, 0), P(0.5, 0), 0.5));  // exactly tol apart
  EXPECT_TRUE(samepnt2(P(0, 0, 0), P(0.25, 0.25, 9), 0.5));
  EXPECT_FALSE(samepnt3(P(0, 0, 0), P(0.25, 0.25, 9), 0.5));
  EXPECT_TRUE(samepnt3(P(1, 2, 3), P(1, 2, 3.1), 0.2));
  EXPECT_FALSE(samereal(1, 2, 1));
  EXPECT_TRUE(samereal(1, 1.5, 1));
  EXPECT_FALSE(samepnt2(P(kNaN, 0), P(kNaN, 0), 1));
}

TEST(Comparison, BoxOrderAndOrdering) {
  point lo = P(5, 1, 9), hi = P(1, 4, 2);
  EXPECT_TRUE(box_order(lo, hi));
  EXPECT_EQ(lo.x, 1);
  EXPECT_EQ(lo.y, 1);
  EXPECT_EQ(lo.z, 2);
  EXPECT_EQ(hi.x, 5);
  EXPECT_EQ(hi.y, 4);
  EXPECT_EQ(hi.z, 9);
  lo = P(1, 1);
  hi = P(1, 5);  // no width
  EXPECT_FALSE(box_order(lo, hi));

  double l = 0, h = 0;
  order2(3, -2, l, h);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(minval(2, -1), -1);
  EXPECT_EQ(maxval(2, -1), 2);
  EXPECT_EQ(maximum3(1, 7, 3), 7);
  EXPECT_EQ(mean(1, 2), 1.5);
  int32_t i = 1, j = 2;
  swapasInt(i, j);
  EXPECT_EQ(i, 2);
  point p = P(1, 2, 3), q = P(4, 5, 6);
  SwapPnt(p, q);
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(q.z, 3);
}

TEST(Conversions, CylindricalAndSpherical) {
  double r = 0, a1 = 0, a2 = 0;
  cart_sphere(0, 0, -5, r, a1, a2);
  EXPECT_EQ(r, -5);
  EXPECT_EQ(a1, 0);
  EXPECT_EQ(a2, halfpi);
  cart_sphere(3, 0, -4, r, a1, a2);
  EXPECT_NEAR(r, 5, 1e-15);
  EXPECT_NEAR(a2, std::acos(0.6), 1e-15);  // the elevation is unsigned
  cart_sphere(0, 0, 0, r, a1, a2);
  EXPECT_EQ(r, 0);

  double x = 0, y = 0, z = 0;
  sphere_cart(2, halfpi, 0, x, y, z);
  EXPECT_NEAR(x, 0, 1e-15);
  EXPECT_NEAR(y, 2, 1e-15);
  EXPECT_EQ(z, 0);
  cart_cylind(-3, 4, 7, r, a1, z);
  EXPECT_EQ(r, 5);
  EXPECT_NEAR(a1, std::atan2(4.0, -3.0), 1e-15);
  EXPECT_EQ(z, 7);
  cylind_cart(r, a1, z, x, y, z);
  EXPECT_NEAR(x, -3, 1e-14);
  EXPECT_NEAR(y, 4, 1e-14);
  EXPECT_EQ(z, 7);
}

TEST(Numeric, RoundingClampsAndGoesToEven) {
  struct Case {
    double x;
    int32_t small, full;
  } cases[] = {
      {40000.0, 32767, 40000},
      {-40000.0, -32768, -40000},
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {32766.995, 32767, 32767},
      {-3e9, -32768, -2147483647},  // not -2147483648
      {3e9, 32767, 2147483647},
      {kInf, 32767, 2147483647},
      {-kInf, -32768, -2147483647},
      {kNaN, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_smallint(c.x), c.small) << c.x;
    EXPECT_EQ(round_int(c.x), c.full) << c.x;
  }
}

TEST(Numeric, RoundDecimals) {
  struct Case {
    int32_t n;
    double x, expected;
  } cases[] = {
      {2, 3.14159, 3.14},
      {0, 2.5, 2.0},  // halves to even
      {3, -1.23456, -1.235},
      {2, 123456789012345.678, 123456789012346.0},  // 15 significant digits first
      {18, 0.1, 0.1},
      {-4, 7.6, 8.0},  // no negative decimals
      {4, 1e300, 1e300},
      {2, 0.0, 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(round_decimals(c.n, c.x), c.expected) << c.x;
  EXPECT_TRUE(std::isnan(round_decimals(2, kNaN)));
  EXPECT_EQ(round_decimals(2, kInf), kInf);
}

}  // namespace
}  // namespace krvn
