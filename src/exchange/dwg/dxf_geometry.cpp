// OCS, insert decomposition and spline sampling of the DWG/DXF exchange.
#include "exchange/dwg/dxf_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/vectors.h"

namespace krvn::dxf {

point UnitVec3(double x, double y, double z) {
  point r{0, 0, 0};
  unitvec(x, y, z, r);
  return r;
}

double Dot3(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

point Cross3(point a, point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

void OcsAxes(point n, point& ax, point& ay) {
  constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
  const point wy{0, 1, 0}, wz{0, 0, 1};
  const point a = std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit ? Cross3(wy, n)
                                                                                                : Cross3(wz, n);
  ax = UnitVec3(a.x, a.y, a.z);
  const point b = Cross3(n, ax);
  ay = UnitVec3(b.x, b.y, b.z);
}

mat4 OcsMatrix(point ax, point ay, point n) {
  mat4 m{};
  const point rows[3] = {ax, ay, n};
  for (int r = 0; r < 3; ++r) {
    m[r][0] = rows[r].x;
    m[r][1] = rows[r].y;
    m[r][2] = rows[r].z;
    m[r][3] = 0;
  }
  m[3][0] = m[3][1] = m[3][2] = 0;
  m[3][3] = 1;
  return m;
}

int OcsClassify(point& normal) {
  constexpr double kAxisTolerance = 1e-6;
  if (normal.x == 0 && normal.y == 0 && normal.z == 0) return kOcsWorldZ;
  // The file's normal need not be of unit length, and one that writers
  // round off a little from the Z axis still means the Z axis: the plane
  // it tilts to lies within a millionth of the drawing's.
  const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  const bool onAxis = std::isfinite(length) && std::fabs(normal.x) < kAxisTolerance * length &&
                      std::fabs(normal.y) < kAxisTolerance * length;
  if (onAxis && normal.z > 0) {
    normal = {0, 0, 1};
    return kOcsWorldZ;
  }
  if (onAxis && normal.z < 0) {
    normal = {0, 0, -1};
    return kOcsNegativeZ;
  }
  return kOcsOther;
}

int OcsFromNormal(point& normal, mat4& m) {
  const int cls = OcsClassify(normal);
  if (cls == kOcsWorldZ) {
    setident(m);
    return cls;
  }
  point ax{}, ay{};
  OcsAxes(normal, ax, ay);
  m = OcsMatrix(ax, ay, normal);
  return cls;
}

namespace {

void DxfGeometryAxisImages(const mat4& m, point& origin, point axes[3]) {
  pnt_xform({0, 0, 0}, origin, m);
  const point units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    point r{};
    pnt_xform(units[i], r, m);
    axes[i] = {r.x - origin.x, r.y - origin.y, r.z - origin.z};
  }
}

}  // namespace

void InsertDecompose(const mat4& m, point& normal, point& insertion, point& scales, double& rotation) {
  point origin{}, axes[3];
  DxfGeometryAxisImages(m, origin, axes);
  const bool mirrored = Dot3(Cross3(axes[0], axes[1]), axes[2]) < -kDxfProgramTolerance;
  normal = UnitVec3(axes[2].x, axes[2].y, axes[2].z);
  if (mirrored) normal = {-normal.x, -normal.y, -normal.z};
  point ax{}, ay{};
  OcsAxes(normal, ax, ay);
  mat4 ocsT = OcsMatrix(ax, ay, normal);
  transpose(ocsT);
  mat4 local{};
  matmmat(m, ocsT, local);
  DxfGeometryAxisImages(local, insertion, axes);
  scales = {vec_len(axes[0]), vec_len(axes[1]), vec_len(axes[2])};
  if (mirrored) scales.z = -scales.z;
  rotation = atan2_snap(axes[0].x, axes[0].y);
}

void MatrixDecompose(const mat4& m, point& insertion, point& scales, double& rotation) {
  point axes[3];
  DxfGeometryAxisImages(m, insertion, axes);
  insertion = {m[3][0], m[3][1], m[3][2]};
  scales = {vec_len(axes[0]), vec_len(axes[1]), vec_len(axes[2])};
  rotation = 0;
  if (std::fabs(axes[2].x) < kDxfProgramTolerance && std::fabs(axes[2].y) < kDxfProgramTolerance)
    rotation = atan2_snap(axes[0].x, axes[0].y);
}

namespace {

using DxfHomPoint = std::array<double, 4>;  // x w, y w, z w, w

// de Boor's algorithm on homogeneous points: the weights travel through
// every level, so rational curves stay exact (conics lie on their circle).
DxfHomPoint DxfSplineDeBoor(int span, double t, int degree, const std::vector<double>& knots,
                            const std::vector<DxfHomPoint>& control) {
  std::vector<DxfHomPoint> d(static_cast<size_t>(degree) + 1);
  for (int j = 0; j <= degree; ++j) d[static_cast<size_t>(j)] = control[static_cast<size_t>(j + span - degree)];
  for (int r = 1; r <= degree; ++r) {
    for (int j = degree; j >= r; --j) {
      const double left = knots[static_cast<size_t>(j + span - degree)];
      const double right = knots[static_cast<size_t>(j + 1 + span - r)];
      const double denom = right - left;
      const double alpha = denom == 0 ? 0 : (right - t) / denom;
      DxfHomPoint& hi = d[static_cast<size_t>(j)];
      const DxfHomPoint& lo = d[static_cast<size_t>(j - 1)];
      for (int c = 0; c < 4; ++c) hi[static_cast<size_t>(c)] = alpha * lo[static_cast<size_t>(c)] + (1 - alpha) * hi[static_cast<size_t>(c)];
    }
  }
  return d[static_cast<size_t>(degree)];
}

void DxfSplineControlForm(const std::vector<point>& ctrl, const std::vector<double>& weights, bool rational,
                          std::vector<double> knots, int degree, const mat4& m, const DxfSegmentFn& segment) {
  const int n = static_cast<int>(ctrl.size());
  if (n < 2) return;
  degree = std::clamp(degree, 1, n - 1);
  const auto emit = [&](point a, point b) {
    point ta{}, tb{};
    pnt_xform(a, ta, m);
    pnt_xform(b, tb, m);
    segment(ta, tb);
  };
  if (degree == 1) {
    for (int i = 0; i + 1 < n; ++i) emit(ctrl[static_cast<size_t>(i)], ctrl[static_cast<size_t>(i + 1)]);
    return;
  }
  // The record's knots serve when they fit the control points and do not
  // fall; otherwise the clamped uniform vector.
  const size_t need = static_cast<size_t>(n + degree + 1);
  bool usable = knots.size() == need;
  for (size_t i = 1; usable && i < knots.size(); ++i) usable = knots[i] >= knots[i - 1] && std::isfinite(knots[i]);
  if (!usable) {
    knots.assign(need, 0.0);
    const int inner = n - degree - 1;
    for (int i = 0; i < inner; ++i) knots[static_cast<size_t>(degree + 1 + i)] = static_cast<double>(i + 1) / (n - degree);
    for (size_t i = need - static_cast<size_t>(degree) - 1; i < need; ++i) knots[i] = 1.0;
  }
  std::vector<DxfHomPoint> hom(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double w = rational && static_cast<size_t>(i) < weights.size() ? weights[static_cast<size_t>(i)] : 1.0;
    const point p = ctrl[static_cast<size_t>(i)];
    hom[static_cast<size_t>(i)] = {p.x * w, p.y * w, p.z * w, w};
  }
  constexpr int kSpanSteps = 10;
  for (int span = degree; span < n; ++span) {
    const double t0 = knots[static_cast<size_t>(span)], t1 = knots[static_cast<size_t>(span + 1)];
    if (!(t1 > t0)) continue;
    point prev{};
    bool havePrev = false;
    for (int j = 0; j <= kSpanSteps; ++j) {
      const double t = j == kSpanSteps ? t1 : t0 + j * (t1 - t0) / kSpanSteps;
      const DxfHomPoint h = DxfSplineDeBoor(span, t, degree, knots, hom);
      if (h[3] == 0 || !std::isfinite(h[3])) {
        havePrev = false;  // a zero weight has no point there
        continue;
      }
      const point p{h[0] / h[3], h[1] / h[3], h[2] / h[3]};
      if (havePrev) emit(prev, p);
      prev = p;
      havePrev = true;
    }
  }
}

// Basis functions of degree 3 that are non-zero at t on span k.
void DxfSplineCubicBasis(int k, double t, const std::vector<double>& u, double out[4]) {
  double left[4], right[4];
  out[0] = 1;
  for (int j = 1; j <= 3; ++j) {
    left[j] = t - u[static_cast<size_t>(k + 1 - j)];
    right[j] = u[static_cast<size_t>(k + j)] - t;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double denom = right[r + 1] + left[j - r];
      const double temp = denom == 0 ? 0 : out[r] / denom;
      out[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    out[j] = saved;
  }
}

// The C2 cubic through the fit points: centripetal parameters, Bessel end
// tangents, the tridiagonal system for the inner control points.
void DxfSplineFitForm(const std::vector<point>& fitIn, const mat4& m, const DxfSegmentFn& segment) {
  std::vector<point> q;
  for (const point& p : fitIn)
    if (q.empty() || p.x != q.back().x || p.y != q.back().y || p.z != q.back().z) q.push_back(p);
  const int mLast = static_cast<int>(q.size()) - 1;
  if (mLast < 1) return;
  const auto sub = [](point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; };
  const auto add = [](point a, point b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; };
  const auto mul = [](point a, double s) { return point{a.x * s, a.y * s, a.z * s}; };
  if (mLast == 1) {
    const point d = sub(q[1], q[0]);
    DxfSplineControlForm({q[0], add(q[0], mul(d, 1.0 / 3)), add(q[0], mul(d, 2.0 / 3)), q[1]}, {}, false, {}, 3, m,
                         segment);
    return;
  }
  std::vector<double> u(static_cast<size_t>(mLast) + 1, 0.0);
  for (int i = 1; i <= mLast; ++i)
    u[static_cast<size_t>(i)] = u[static_cast<size_t>(i - 1)] + std::sqrt(vec_len(sub(q[static_cast<size_t>(i)], q[static_cast<size_t>(i - 1)])));
  // Knots: the parameters with both ends four times (clamped cubic).
  std::vector<double> knots;
  knots.insert(knots.end(), 3, u.front());
  knots.insert(knots.end(), u.begin(), u.end());
  knots.insert(knots.end(), 3, u.back());
  const int n = mLast + 3;
  std::vector<point> p(static_cast<size_t>(n));
  // Bessel end tangents: the derivative of the parabola through three ends.
  const auto parabolaSlope = [&](int a, int b, int c, int at) {
    const double ua = u[static_cast<size_t>(a)], ub = u[static_cast<size_t>(b)], uc = u[static_cast<size_t>(c)];
    const double x = u[static_cast<size_t>(at)];
    const double ca = ((x - ub) + (x - uc)) / ((ua - ub) * (ua - uc));
    const double cb = ((x - ua) + (x - uc)) / ((ub - ua) * (ub - uc));
    const double cc = ((x - ua) + (x - ub)) / ((uc - ua) * (uc - ub));
    return add(add(mul(q[static_cast<size_t>(a)], ca), mul(q[static_cast<size_t>(b)], cb)), mul(q[static_cast<size_t>(c)], cc));
  };
  const point d0 = parabolaSlope(0, 1, 2, 0);
  const point dm = parabolaSlope(mLast - 2, mLast - 1, mLast, mLast);
  p[0] = q[0];
  p[1] = add(q[0], mul(d0, (u[1] - u[0]) / 3));
  p[static_cast<size_t>(n - 1)] = q[static_cast<size_t>(mLast)];
  p[static_cast<size_t>(n - 2)] = sub(q[static_cast<size_t>(mLast)], mul(dm, (u[static_cast<size_t>(mLast)] - u[static_cast<size_t>(mLast - 1)]) / 3));
  // Rows for the inner fit points 1..mLast-1; unknowns p[2]..p[n-3].
  const int rows = mLast - 1;
  std::vector<double> a(static_cast<size_t>(rows)), b(static_cast<size_t>(rows)), c(static_cast<size_t>(rows));
  std::vector<point> r(static_cast<size_t>(rows));
  for (int i = 1; i <= mLast - 1; ++i) {
    const int k = i + 3;  // span of u[i] in the knot vector
    double basis[4];
    DxfSplineCubicBasis(k, u[static_cast<size_t>(i)], knots, basis);
    // Non-zero control points at u[i]: k-3 .. k; at a simple knot the last
    // basis value is zero, leaving p[i], p[i+1], p[i+2].
    const size_t row = static_cast<size_t>(i - 1);
    a[row] = basis[0];
    b[row] = basis[1];
    c[row] = basis[2];
    r[row] = q[static_cast<size_t>(i)];
  }
  // Known neighbours move to the right-hand side.
  r[0] = sub(r[0], mul(p[1], a[0]));
  a[0] = 0;
  r[static_cast<size_t>(rows - 1)] = sub(r[static_cast<size_t>(rows - 1)], mul(p[static_cast<size_t>(n - 2)], c[static_cast<size_t>(rows - 1)]));
  c[static_cast<size_t>(rows - 1)] = 0;
  // Forward elimination and back substitution.
  for (int i = 1; i < rows; ++i) {
    const size_t s = static_cast<size_t>(i);
    const double f = b[s - 1] == 0 ? 0 : a[s] / b[s - 1];
    b[s] -= f * c[s - 1];
    r[s] = sub(r[s], mul(r[s - 1], f));
  }
  for (int i = rows - 1; i >= 0; --i) {
    const size_t s = static_cast<size_t>(i);
    point v = r[s];
    if (i + 1 < rows) v = sub(v, mul(p[s + 3], c[s]));
    p[s + 2] = b[s] == 0 ? v : mul(v, 1 / b[s]);
  }
  DxfSplineControlForm(p, {}, false, knots, 3, m, segment);
}

}  // namespace

void SplineEvaluate(const DxfSpline& spline, const mat4& m, const DxfSegmentFn& segment) {
  if (spline.control.empty() && spline.knots.empty() && !spline.fit.empty()) {
    DxfSplineFitForm(spline.fit, m, segment);
    return;
  }
  DxfSplineControlForm(spline.control, spline.weights, (spline.flags & 4) != 0, spline.knots, spline.degree, m,
                       segment);
}

}  // namespace krvn::dxf
