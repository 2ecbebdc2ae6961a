// The smooth curve through a list of points: a cubic Hermite segment from
// each point to the next, its tangents taken from the cubic through four
// neighbouring points. The tessellation of point-list curves and the point
// rows of ruled surfaces both walk a curve with these routines, so a curve
// has one shape wherever it is used.
//
// Points are numbered from 1 as the curve's records count them; a number
// outside 1 .. n wraps round (n is added or subtracted).
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// The cubic Lagrange weights at x on the nodes -1, 0, 1 and 2.
void lagrange4_weights(double x, double w[4]);
// The cubic through points i-1, i, i+1 and i+2 of the n points, at x
// (x = 0 gives point i, x = 1 point i+1). n must be at least 1.
point lagrange4(const point* pts, int32_t n, int32_t i, double x);
// h00 Pa + h01 Pb + h10 Ta + h11 Tb at t in [0, 1].
point hermite_point(point pa, point pb, point ta, point tb, double t);

// The tangents at a knot P from a point A just before it and a point B
// just after it: both along B - A, scaled by factor x |B - A| over the
// distance from A to P (incoming) or from P to B (outgoing). A side whose
// distance is zero has no direction and gets a zero tangent.
struct KnotTangentPair {
  point in;
  point out;
};
KnotTangentPair knot_tangents(point a, point b, point p, double factor);

// The curve types of a point-list curve.
inline constexpr int32_t kPointCurveOpen = 0;
inline constexpr int32_t kPointCurveClosed = 1;
inline constexpr int32_t kPointCurveHandles = 2;

// One Hermite segment of a curve: its two points and their tangents.
struct PointCurveSegment {
  point pa;
  point pb;
  point ta;
  point tb;
};

// Calls each(segment) for the segments of the curve in order: a closed
// curve (n >= 1) has n, the last back to its first point; an open one
// (n >= 3) n - 1, its end tangents from the cubic (type 0) or from the
// handle points (type 2). Two points of an open curve make one straight
// segment (zero tangents); fewer points, or another type, make none.
// each returns false to stop the walk.
template <typename Each>
void point_curve_segments(const point* pts, int32_t n, int32_t type, point startHandle, point endHandle,
                          double tension, Each&& each);

// ---- implementation of the walk ---------------------------------------------------------

namespace point_curve_detail {
point Sub(point a, point b);
point Scale(point a, double s);
inline point At(const point* pts, int32_t n, int32_t i) { return pts[((i - 1) % n + n) % n]; }
}  // namespace point_curve_detail

template <typename Each>
void point_curve_segments(const point* pts, int32_t n, int32_t type, point startHandle, point endHandle,
                          double tension, Each&& each) {
  using point_curve_detail::At;
  using point_curve_detail::Scale;
  using point_curve_detail::Sub;
  constexpr double kOneThird = 1.0 / 3, kTwoThirds = 2.0 / 3;
  if (!pts || n < 1) return;
  if (type == kPointCurveClosed) {
    point before = lagrange4(pts, n, n, kTwoThirds);
    point after = lagrange4(pts, n, 1, kOneThird);
    point out = knot_tangents(before, after, At(pts, n, 1), tension).out;
    before = lagrange4(pts, n, 1, kTwoThirds);
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t k = i % n + 1;
      after = lagrange4(pts, n, k, kOneThird);
      const KnotTangentPair t = knot_tangents(before, after, At(pts, n, k), tension);
      if (!each(PointCurveSegment{At(pts, n, i), At(pts, n, k), out, t.in})) return;
      out = t.out;
      before = lagrange4(pts, n, k, kTwoThirds);
    }
    return;
  }
  if (type != kPointCurveOpen && type != kPointCurveHandles) return;
  const point zero{0, 0, 0};
  if (n == 2) {
    each(PointCurveSegment{pts[0], pts[1], zero, zero});
    return;
  }
  if (n < 3) return;
  // The knots next to the ends take their neighbours from the cubics of the
  // first and last four points: an open curve has no points beyond its ends.
  point out = type == kPointCurveOpen ? Sub(lagrange4(pts, n, 2, -kTwoThirds), At(pts, n, 1))
                                      : Scale(Sub(At(pts, n, 1), startHandle), tension);
  point before = lagrange4(pts, n, 2, -kOneThird);
  for (int32_t k = 2; k <= n - 2; ++k) {
    const KnotTangentPair t = knot_tangents(before, lagrange4(pts, n, k, kOneThird), At(pts, n, k), tension);
    if (!each(PointCurveSegment{At(pts, n, k - 1), At(pts, n, k), out, t.in})) return;
    out = t.out;
    before = lagrange4(pts, n, k, kTwoThirds);
  }
  const KnotTangentPair t =
      knot_tangents(before, lagrange4(pts, n, n - 2, 1 + kOneThird), At(pts, n, n - 1), tension);
  if (!each(PointCurveSegment{At(pts, n, n - 2), At(pts, n, n - 1), out, t.in})) return;
  const point lastIn = type == kPointCurveOpen ? Sub(At(pts, n, n), lagrange4(pts, n, n - 2, 1 + kTwoThirds))
                                               : Scale(Sub(endHandle, At(pts, n, n)), tension);
  each(PointCurveSegment{At(pts, n, n - 1), At(pts, n, n), t.out, lastIn});
}

}  // namespace krvn
