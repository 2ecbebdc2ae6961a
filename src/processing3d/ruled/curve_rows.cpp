// Point rows of point-list curves and polylines.
#include "processing3d/ruled/curve_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "database/address_space.h"
#include "geometry/point_curve.h"

namespace krvn {

namespace {

constexpr double kRowTwoPi = 2 * std::numbers::pi;
constexpr double kEvenSpacing = 1e-12;
// A span of a long curve at a tiny division size could ask for an endless
// number of steps: no segment takes more.
constexpr int64_t kRowMaxSteps = 1000000;

double RowPlanDist(point a, point b) { return std::hypot(a.x - b.x, a.y - b.y); }
double RowPlanDist2(point a, point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
double RowNormal(double a) {
  a = std::fmod(a, kRowTwoPi);
  return a < 0 ? a + kRowTwoPi : a;
}

}  // namespace

point LagrangePoint(const point* pts, int32_t n, int32_t a, double t) { return lagrange4(pts, n, a, t); }

point HermitePoint(point p0, point p1, point m0, point m1, double t) { return hermite_point(p0, p1, m0, m1, t); }

void KnotTangents(point a, point b, point p, double factor, point& in, point& out) {
  const KnotTangentPair t = knot_tangents(a, b, p, factor);
  in = t.in;
  out = t.out;
}

void SampleSegment(point p0, point p1, point m0, point m1, double size, int32_t divisions, PointRow& row) {
  auto H = [&](double t) { return hermite_point(p0, p1, m0, m1, t); };
  int64_t m = 1;
  if (size > kEvenSpacing) {
    const double s = size / 50;
    m = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(std::min(RowPlanDist(p0, p1) / s, 1e6))));
    double d = RowPlanDist(p0, H(1.0 / static_cast<double>(m)));
    double prev = -d;
    while (d > s && m < kRowMaxSteps) {
      prev = d;
      ++m;
      d = RowPlanDist(p0, H(1.0 / static_cast<double>(m)));
    }
    if ((d - s) > (s - prev)) --m;
    m = std::max<int64_t>(m, 1);
  } else {
    m = std::clamp(divisions, 1, 255);
  }
  const double dt = 1.0 / static_cast<double>(m);
  double t = 0;
  for (int64_t q = 0; q < m; ++q) {
    t += dt;
    row.push_back(H(t));
  }
}

void ThinRow(PointRow& row, double size) {
  const double D = size * size;
  size_t i = 0;
  while (row.size() >= 2 && i < row.size() - 1) {
    size_t j = i + 1;
    while (j < row.size() && RowPlanDist2(row[i], row[j]) <= D) ++j;
    if (j >= row.size()) j = row.size() - 1;
    if (j == i + 1) {
      i = j;
      continue;
    }
    if (D - RowPlanDist2(row[i], row[j - 1]) < RowPlanDist2(row[i], row[j]) - D) --j;
    if (j == i + 1) {
      i = j;
      continue;
    }
    row.erase(row.begin() + static_cast<std::ptrdiff_t>(i + 1), row.begin() + static_cast<std::ptrdiff_t>(j));
  }
}

PointRow DivideCurve18(const EntRecord& curve, double size) {
  PointRow row;
  const EntSpline sp = curve.spline;
  const int32_t n = std::clamp(int32_t{sp.npts}, 0, kSplineMaxPoints);
  if (n < 1) return row;
  std::vector<point> p(static_cast<size_t>(n));
  std::memcpy(p.data(), reinterpret_cast<const uint8_t*>(&curve) + offsetof(EntRecord, spline) + offsetof(EntSpline, pts),
              sizeof(point) * p.size());
  const int32_t type = sp.endmode;
  // One or two points have no neighbours for the cubic: they give their
  // points only.
  if (n <= 2 && (type == kPointCurveOpen || type == kPointCurveClosed || type == kPointCurveHandles)) {
    row = p;
    return row;
  }
  row.push_back(p[0]);
  point_curve_segments(p.data(), n, type, sp.tan1, sp.tan2, sp.tension, [&](const PointCurveSegment& seg) {
    SampleSegment(seg.pa, seg.pb, seg.ta, seg.tb, size, sp.divs, row);
    return true;
  });
  if (size > kEvenSpacing) ThinRow(row, size);
  return row;
}

void DivideVertexSegment(const PvertRecord& v, PointRow& row, bool skipArc, double z, double size) {
  point p = v.pnt;
  p.z = z;
  row.push_back(p);
  const double bulge = v.bulge;
  if (skipArc || v.shape != kPvertArc || !(std::fabs(bulge) > 1e-12) || !(size > kEvenSpacing)) return;
  point c{};
  double r = 0, a0 = 0, a1 = 0;
  bool ccw = false;
  bulgearc_calc(v.pnt, v.nextPnt, bulge, c, r, a0, a1, ccw);
  a0 = RowNormal(a0);
  a1 = RowNormal(a1);
  double span = a1 - a0;
  if (!ccw) span = -span;
  if (span < 0) span += kRowTwoPi;
  const double n = std::nearbyint(std::min(r * span / size + 0.49, 1e6));
  // An arc too short for one step has no intermediate point.
  if (!(n >= 1)) return;
  const double step = span / n;
  if (ccw) {
    double a = a0 + step;
    if (a1 < a0) a1 += kRowTwoPi;
    for (; a1 - step / 2 >= a; a += step) row.push_back(point{c.x + r * std::cos(a), c.y + r * std::sin(a), z});
  } else {
    double a = a0 - step;
    if (a1 > a0) a1 -= kRowTwoPi;
    for (; a1 + step / 2 <= a; a -= step) row.push_back(point{c.x + r * std::cos(a), c.y + r * std::sin(a), z});
  }
}

PointRow DividePolyline(const EntRecord& polyline, double size) {
  PointRow row;
  const EntPolyline pl = polyline.pline;
  PvertWalk walk(ActiveAddrSpace(), pl.vfirst);
  PvertRecord v;
  while (walk.Next(v)) DivideVertexSegment(v, row, v.isLast && !pl.closed, pl.z2, size);
  if (pl.closed && !row.empty()) row.push_back(row.front());
  return row;
}

}  // namespace krvn
