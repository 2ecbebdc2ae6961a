#include "geometry/point_curve.h"

#include <cmath>

namespace krvn {

namespace point_curve_detail {
point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
point Scale(point a, double s) { return point{a.x * s, a.y * s, a.z * s}; }
}  // namespace point_curve_detail

namespace {

double PointCurveDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z); }

}  // namespace

void lagrange4_weights(double x, double w[4]) {
  w[0] = -x * (x - 1) * (x - 2) / 6;
  w[1] = (x + 1) * (x - 1) * (x - 2) / 2;
  w[2] = -(x + 1) * x * (x - 2) / 2;
  w[3] = (x + 1) * x * (x - 1) / 6;
}

point lagrange4(const point* pts, int32_t n, int32_t i, double x) {
  double w[4];
  lagrange4_weights(x, w);
  const point a = point_curve_detail::At(pts, n, i - 1), b = point_curve_detail::At(pts, n, i);
  const point c = point_curve_detail::At(pts, n, i + 1), d = point_curve_detail::At(pts, n, i + 2);
  // Summed in pairs, (a + b) + (c + d), as the curve has always been drawn.
  return point{(w[0] * a.x + w[1] * b.x) + (w[2] * c.x + w[3] * d.x),
               (w[0] * a.y + w[1] * b.y) + (w[2] * c.y + w[3] * d.y),
               (w[0] * a.z + w[1] * b.z) + (w[2] * c.z + w[3] * d.z)};
}

point hermite_point(point pa, point pb, point ta, point tb, double t) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double h00 = 2 * t3 - 3 * t2 + 1;
  const double h01 = 3 * t2 - 2 * t3;
  const double h10 = t3 - 2 * t2 + t;
  const double h11 = t3 - t2;
  return point{(h00 * pa.x + h01 * pb.x) + (h10 * ta.x + h11 * tb.x),
               (h00 * pa.y + h01 * pb.y) + (h10 * ta.y + h11 * tb.y),
               (h00 * pa.z + h01 * pb.z) + (h10 * ta.z + h11 * tb.z)};
}

KnotTangentPair knot_tangents(point a, point b, point p, double factor) {
  const point d = point_curve_detail::Sub(b, a);
  const double ab = PointCurveDist(a, b);
  const double ap = PointCurveDist(a, p);
  const double pb = PointCurveDist(p, b);
  KnotTangentPair t{point{0, 0, 0}, point{0, 0, 0}};
  if (ap > 0) t.in = point_curve_detail::Scale(d, factor * ab / ap);
  if (pb > 0) t.out = point_curve_detail::Scale(d, factor * ab / pb);
  return t;
}

}  // namespace krvn
