#include "geometry/ellipse.h"

#include <cmath>
#include <utility>

namespace krvn {

namespace {

bool Finite(Point2D p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The nearest point for a query in the first quadrant (y0, y1 >= 0) of an
// ellipse with e0 >= e1 >= 0 (Eberly's robust method).
void NearestFirstQuadrant(double y0, double y1, double e0, double e1, double& x0,
                          double& x1, double& dist) {
  if (y1 > 0.0 && e1 > 0.0) {
    if (y0 > 0.0) {
      const double z0 = y0 / e0;
      const double z1 = y1 / e1;
      const double g = z0 * z0 + z1 * z1 - 1.0;
      if (g != 0.0) {
        const double r0 = (e0 / e1) * (e0 / e1);
        // Bisection on the root of F(s) = (m0 / (s + r0))^2 + (z1 / (s + 1))^2 - 1,
        // which F brackets between s0 and s1. 1074 halvings exhaust a double.
        const double m0 = r0 * z0;
        double s0 = z1 - 1.0;
        double s1 = g < 0.0 ? 0.0 : hypot_robust({m0, z1}) - 1.0;
        double s = 0.0;
        for (int i = 0; i < 1074; ++i) {
          s = (s0 + s1) * 0.5;
          if (s == s0 || s == s1) break;
          const double a = m0 / (s + r0);
          const double b = z1 / (s + 1.0);
          const double q = a * a + b * b - 1.0;
          if (q > 0.0) {
            s0 = s;
          } else if (q < 0.0) {
            s1 = s;
          } else {
            break;
          }
        }
        x0 = r0 * y0 / (s + r0);
        x1 = y1 / (s + 1.0);
        dist = dist2d({x0, x1}, {y0, y1});
      } else {
        x0 = y0;
        x1 = y1;
        dist = 0.0;
      }
    } else {
      x0 = 0.0;
      x1 = e1;
      dist = std::abs(y1 - e1);
    }
    return;
  }
  // On the x axis, or a flat ellipse (e1 = 0), which is the segment from
  // (-e0, 0) to (e0, 0): the same formulas give its nearest point.
  const double t = e0 * y0;
  const double u = e0 * e0 - e1 * e1;
  if (t < u) {
    const double w = t / u;
    x0 = e0 * w;
    x1 = e1 * std::sqrt(1.0 - w * w);
  } else {
    x0 = e0;
    x1 = 0.0;
  }
  dist = dist2d({x0, x1}, {y0, y1});
}

}  // namespace

double dist2d(Point2D a, Point2D b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

double hypot_robust(Point2D v) {
  const double ax = std::abs(v.x);
  const double ay = std::abs(v.y);
  if (ax >= ay) {
    if (ax == 0.0) return 0.0;
    const double q = v.y / v.x;
    return ax * std::sqrt(q * q + 1.0);
  }
  const double q = v.x / v.y;
  return ay * std::sqrt(q * q + 1.0);
}

bool solve2x2(const std::array<double, 4>& m, const std::array<double, 2>& rhs,
              std::array<double, 2>& x) {
  const double det = m[0] * m[3] - m[1] * m[2];
  if (!(std::abs(det) >= 1e-6)) return false;  // also refuses NaN
  const double x0 = (rhs[0] * m[3] - m[1] * rhs[1]) / det;
  const double x1 = (m[0] * rhs[1] - rhs[0] * m[2]) / det;
  if (!std::isfinite(x0) || !std::isfinite(x1)) return false;
  x = {x0, x1};
  return true;
}

bool circ3pt2d(Point2D p0, Point2D p1, Point2D p2, Circle2D& c) {
  c = Circle2D{};
  const Point2D u{p1.x - p0.x, p1.y - p0.y};
  const Point2D v{p2.x - p0.x, p2.y - p0.y};
  // The centre relative to p0 lies on the perpendicular bisectors of u and v.
  std::array<double, 2> d{};
  if (!solve2x2({u.x, u.y, v.x, v.y}, {(u.x * u.x + u.y * u.y) * 0.5, (v.x * v.x + v.y * v.y) * 0.5},
                d))
    return false;
  const Circle2D r{p0.x + d[0], p0.y + d[1], hypot_robust({d[0], d[1]})};
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.r)) return false;
  c = r;
  return true;
}

bool ell_arcs(int n, ArrayPoint2D& pts, ArrayPoint2D& centres, ArrayDouble& radii, double A,
              double B) {
  if (n < 2) return true;
  if (n > kMaxEllArcs) return false;
  if (!std::isfinite(A) || !std::isfinite(B) || !(A > 0.0) || !(B > 0.0) || A == B) return false;

  ArrayPoint2D p(static_cast<size_t>(n) + 1);
  ArrayPoint2D cs(static_cast<size_t>(n));
  ArrayDouble rs(static_cast<size_t>(n));

  // Ends at equal steps of curvature between the vertices: the curvature at
  // the parameter t is A B / S^(3/2) with S = A² sin² t + B² cos² t, so each
  // step's S gives cos² t and sin² t directly.
  p[0] = {A, 0.0};
  p[n] = {0.0, B};
  const double k0 = A / (B * B);
  const double k1 = B / (A * A);
  const double span = B * B - A * A;
  for (int e = 1; e < n; ++e) {
    const double f = static_cast<double>(e) / n;
    const double k = (1.0 - f) * k0 + f * k1;
    const double S = std::pow(A * B / k, 2.0 / 3.0);
    p[e] = {A * std::sqrt(std::abs((S - A * A) / span)), B * std::sqrt(std::abs((S - B * B) / span))};
  }

  // The end arcs take the mirror image of their neighbour point across the
  // axis, so that they meet the vertex symmetrically.
  Circle2D c;
  for (int i = 0; i < n; ++i) {
    if (i == 0) {
      circ3pt2d({p[1].x, -p[1].y}, p[0], p[1], c);
    } else if (i == n - 1) {
      circ3pt2d({-p[n - 1].x, p[n - 1].y}, p[n], p[n - 1], c);
    } else {
      circ3pt2d(p[i - 1], p[i], p[i + 1], c);
    }
    cs[i] = {c.x, c.y};
    rs[i] = c.r;
  }

  for (const Point2D& q : p)
    if (!Finite(q)) return false;

  pts = std::move(p);
  centres = std::move(cs);
  radii = std::move(rs);
  return true;
}

bool ell_nearest(Point2D y, Point2D& x, double& dist, double e0, double e1) {
  if (!Finite(y) || !std::isfinite(e0) || !std::isfinite(e1) || e0 < 0.0 || e1 < 0.0) return false;

  // The method wants the longer axis along x; for an ellipse standing on its
  // minor axis, swap the roles of x and y.
  const bool swapped = e0 < e1;
  double q0 = std::abs(y.x);
  double q1 = std::abs(y.y);
  if (swapped) {
    std::swap(q0, q1);
    std::swap(e0, e1);
  }
  double x0 = 0.0;
  double x1 = 0.0;
  double d = 0.0;
  NearestFirstQuadrant(q0, q1, e0, e1, x0, x1, d);
  if (swapped) std::swap(x0, x1);
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(d)) return false;

  // Back into the query's quadrant; a coordinate of 0 counts as positive.
  x = {y.x < 0.0 ? -x0 : x0, y.y < 0.0 ? -x1 : x1};
  dist = d;
  return true;
}

}  // namespace krvn
