// Ellipses in their own plan coordinates (centre at the origin, semi-axes
// along x and y): a quarter ellipse as a chain of circular arcs, and the
// point of an ellipse nearest to a given point.
#pragma once

#include <array>

#include "core/point.h"

namespace krvn {

// A circle in plan. Its start value is the unit circle about the origin,
// which is what a failed construction leaves behind.
struct Circle2D {
  double x = 0.0;  // centre
  double y = 0.0;
  double r = 1.0;  // radius
};

// The quarter ellipse from (A, 0) to (0, B) as n circular arcs: pts gets the
// n + 1 arc ends (pts[0] and pts[n] exactly at the vertices), centres and
// radii the n arcs. The ends are spaced at equal steps of curvature.
// With n < 2 nothing happens and the result is true. The result is false,
// with the arrays untouched, when the ellipse cannot be approximated that
// way: A or B not a positive finite number, A equal to B (a circle has no
// change of curvature to step through), more than kMaxEllArcs arcs, or a
// size whose arithmetic overflows.
bool ell_arcs(int n, ArrayPoint2D& pts, ArrayPoint2D& centres, ArrayDouble& radii,
              double A, double B);
inline constexpr int kMaxEllArcs = 1 << 20;

// True and c := the circle through p0, p1 and p2; false, with c set to its
// start value, when the points are nearly collinear.
bool circ3pt2d(Point2D p0, Point2D p1, Point2D p2, Circle2D& c);

// Solves m[0] x + m[1] y = rhs[0], m[2] x + m[3] y = rhs[1]. False, with x
// untouched, when abs(m[0] m[3] - m[1] m[2]) < 1e-6 or the solution is not
// finite.
bool solve2x2(const std::array<double, 4>& m, const std::array<double, 2>& rhs,
              std::array<double, 2>& x);

// x := the point of the ellipse with semi-axes e0 (along x) and e1 (along y)
// nearest to y, dist := their distance. Either axis may be the longer one;
// a zero axis makes the ellipse the segment along the other. The result is
// false, with x and dist untouched, when an input is not finite or an axis
// is negative.
bool ell_nearest(Point2D y, Point2D& x, double& dist, double e0, double e1);

// Plan distance between two points.
double dist2d(Point2D a, Point2D b);

// Length of v, scaled by its larger component so that the squares cannot
// overflow. The zero vector has length 0.
double hypot_robust(Point2D v);

}  // namespace krvn
