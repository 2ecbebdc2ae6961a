#include "display/curve_draw.h"

#include <algorithm>
#include <cmath>

#include "core/key_queue.h"
#include "database/address_space.h"
#include "geometry/matrix.h"
#include "geometry/point_curve.h"

namespace krvn {

namespace {

// Room for the knots and the lowest basis level of the longest curve.
constexpr int32_t kMaxKnots = 2 * kCurveMaxPoints + 1;

TKVAddrSpace* SpaceOf(const EntRecord& e) { return AddrSpaceFromId(e.space); }

// Switches the pen's own overshoot on for every segment of one curve and
// puts the context's setting back on every way out.
class OvershootOff {
 public:
  explicit OvershootOff(PipeCtx& c) : c_(c), saved_(c.global_overshoot) { c_.global_overshoot = 0; }
  ~OvershootOff() { c_.global_overshoot = saved_; }
  OvershootOff(const OvershootOff&) = delete;
  OvershootOff& operator=(const OvershootOff&) = delete;

 private:
  PipeCtx& c_;
  uint8_t saved_;
};

// The binomials of every curve the record can hold, filled once from
// binom_coef: they are whole numbers, so the table gives the same values.
struct BinomialTable {
  double v[kCurveMaxPoints + 1][kCurveMaxPoints];
  BinomialTable() {
    for (int32_t n = 1; n <= kCurveMaxPoints; ++n)
      for (int32_t i = 0; i < n; ++i) v[n][i] = binom_coef(i, n);
  }
};

const BinomialTable& Binomials() {
  static const BinomialTable table;
  return table;
}

// The order a damaged record may hold, pulled into what a basis over the
// points can be: at least 1 (the recursion ends there) and at most the
// count (a longer order leaves no parameter range).
int32_t UsableOrder(int32_t order, int32_t n) { return std::clamp(order, 1, std::max(n, 1)); }

// Every basis value N(i,k)(u), i = 0 .. n-1, level by level from order 1:
// the same terms as the recursion, without its repeated sub-evaluations.
void BasisAll(int32_t n, int32_t k, double u, double* out) {
  double knot[kMaxKnots];
  const int32_t knots = n + k;
  for (int32_t j = 0; j < knots; ++j) knot[j] = bspline_knot(j, n, k);
  double level[kMaxKnots];
  for (int32_t i = 0; i + 1 < knots; ++i) level[i] = knot[i] <= u && u < knot[i + 1] ? 1.0 : 0.0;
  for (int32_t r = 2; r <= k; ++r) {
    // Level r holds i = 0 .. knots-1-r; each value reads level r-1 at i and
    // i+1 before i+1 is overwritten.
    for (int32_t i = 0; i + r <= knots - 1; ++i) {
      double v = 0;
      const double d1 = knot[i + r - 1] - knot[i];
      if (d1 != 0) v += (u - knot[i]) * level[i] / d1;
      const double d2 = knot[i + r] - knot[i + 1];
      if (d2 != 0) v += (knot[i + r] - u) * level[i + 1] / d2;
      level[i] = v;
    }
  }
  for (int32_t i = 0; i < n; ++i) out[i] = level[i];
}

// Whether a curve with a height shows its top edge and verticals: always
// off the simplified plan, else only in a non-plan picture outside a drag.
bool DrawHeight(const PipeCtx& c, const mat4& m) {
  if (!c.plan_simplify) return true;
  const bool tilted = (c.xform_depth > 0 || c.nest_depth > 0) && mat_tilted(m);
  return (c.view_mode != 0 || c.clip_cube || tilted) && c.drag_mode == 0;
}

struct Segments {
  PipeCtx& c;
  const mat4& m;
  const PipePen& pen;
  int32_t mode;
  PipeLineFn line;
  TKVAddrSpace* space;
  bool height;
  double top;

  // One segment at the base elevation, with its top edge and both its
  // verticals when the curve shows its height.
  void operator()(point a, point b) const {
    line(c, a, b, m, pen, mode, space);
    if (!height) return;
    const point ta{a.x, a.y, top};
    const point tb{b.x, b.y, top};
    line(c, a, ta, m, pen, mode, space);
    line(c, ta, tb, m, pen, mode, space);
    line(c, tb, b, m, pen, mode, space);
  }
};

int32_t Quality(double q) {
  if (!(q >= 1.0)) return 1;
  // A damaged quality must not ask for billions of segments.
  return static_cast<int32_t>(std::nearbyint(std::min(q, 1000.0)));
}

point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
point Scale(point a, double s) { return point{a.x * s, a.y * s, a.z * s}; }

// The fit points of a spline, numbered from 1; numbers outside 1 .. m wrap.
class FitPoints {
 public:
  FitPoints(const point* pts, int32_t m) : pts_(pts), m_(m) {}
  point operator()(int32_t i) const {
    i = ((i - 1) % m_ + m_) % m_;
    return pts_[i];
  }
  int32_t count() const { return m_; }

  // The point at t of the cubic through P(i-1) .. P(i+2).
  point lagrange_pt(int32_t i, double t) const { return lagrange4(pts_, m_, i, t); }

 private:
  const point* pts_;
  int32_t m_;
};

using Tangents = KnotTangentPair;

// The tangents at P from a point A before it and B after it. Coincident
// points give no direction: that side's tangent is then zero.
Tangents spline_tangents(point p, point a, point b, double tension) { return knot_tangents(a, b, p, tension); }

// The tangent at an open spline's end from its end tangent point: at the
// start from that point to P(1), at the end from P(m) to it.
point spline_end_tangent(point fit, point tangentPoint, bool atStart, double tension) {
  return atStart ? Scale(Sub(fit, tangentPoint), tension) : Scale(Sub(tangentPoint, fit), tension);
}

void hermite_span_draw(PipeCtx& c, point p0, point p1, point t0, point t1, int32_t steps, const mat4& m,
                 const PipePen& pen, int32_t mode, PipeLineFn line, TKVAddrSpace* space) {
  if (steps <= 0) return;
  const double dt = 1.0 / steps;
  double t = 0;
  point prev = p0;
  for (int32_t i = 0; i < steps; ++i) {
    t += dt;
    const point next = hermite_pt(p0, p1, t0, t1, t);
    line(c, prev, next, m, pen, mode, space);
    prev = next;
  }
}

}  // namespace

double binom_coef(int32_t i, int32_t n) {
  const int32_t top = n - 1;
  if (i < 0 || i > top) return 0;
  long double v = 1;
  for (int32_t j = 1; j <= i; ++j) v = v * (top - i + j) / j;
  return static_cast<double>(std::nearbyint(v));
}

double bernstein(int32_t i, int32_t n, double t) {
  return binom_coef(i, n) * std::pow(t, i) * std::pow(1 - t, n - 1 - i);
}

point bezier_pt(const point* pts, int32_t n, double t) {
  n = std::clamp(n, 0, kCurveMaxPoints);
  const BinomialTable& b = Binomials();
  // Powers by products: the same t^i and (1-t)^j for every term.
  double tp[kCurveMaxPoints];
  double sp[kCurveMaxPoints];
  double a = 1, s = 1;
  for (int32_t i = 0; i < n; ++i) {
    tp[i] = a;
    sp[i] = s;
    a *= t;
    s *= 1 - t;
  }
  point r{0, 0, 0};
  for (int32_t i = 0; i < n; ++i) {
    const double w = b.v[n][i] * tp[i] * sp[n - 1 - i];
    const point p = pts[i];
    r.x += w * p.x;
    r.y += w * p.y;
  }
  return r;
}

double bspline_knot(int32_t j, int32_t n, int32_t k) {
  if (j < k) return 0;
  if (j <= n - 1) return j - k + 1;
  return n - k + 1;
}

double bspline_basis(int32_t i, int32_t k, double u, int32_t n) {
  n = std::clamp(n, 1, kCurveMaxPoints);
  k = UsableOrder(k, n);
  if (i < 0 || i >= n) return 0;
  double all[kCurveMaxPoints];
  BasisAll(n, k, u, all);
  return all[i];
}

point bspline_pt(const point* pts, int32_t n, int32_t k, double u) {
  n = std::clamp(n, 0, kCurveMaxPoints);
  point r{0, 0, 0};
  if (n == 0) return r;
  k = UsableOrder(k, n);
  double w[kCurveMaxPoints];
  BasisAll(n, k, u, w);
  for (int32_t i = 0; i < n; ++i) {
    const point p = pts[i];
    r.x += w[i] * p.x;
    r.y += w[i] * p.y;
  }
  return r;
}

point hermite_pt(point p0, point p1, point t0, point t1, double t) { return hermite_point(p0, p1, t0, t1, t); }

void curve_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  OvershootOff overshoot(c);
  const int32_t q = Quality(c.curve_quality);
  const EntCurve curve = e.curve;
  // A damaged count never reads past the record's twenty points.
  const int32_t n = std::clamp(curve.npts, 0, kCurveMaxPoints);
  const double base = curve.z1;
  point pts[kCurveMaxPoints];
  for (int32_t i = 0; i < n; ++i) {
    const point p = curve.pts[i];  // copied: the record is packed
    pts[i] = point{p.x, p.y, base};
  }
  if (c.ref_points)
    for (int32_t i = 0; i < n; ++i) pt(c, pts[i], 3, m, pen, mode);
  if (!c.draw_edges) return;

  const Segments seg{c, m, pen, mode, line, SpaceOf(e), DrawHeight(c, m) && std::fabs(curve.z2 - base) > 1e-12,
                     curve.z2};
  if (n == 2) {
    seg(pts[0], pts[1]);
    return;
  }
  if (n < 2) return;
  if (e.kind == kEntBezier) {
    const int32_t steps = 20 * q;
    point prev = pts[0];
    for (int32_t i = 1; i <= steps; ++i) {
      point p = bezier_pt(pts, n, static_cast<double>(i) / steps);
      p.z = base;
      seg(prev, p);
      prev = p;
    }
    return;
  }
  const int32_t k = UsableOrder(curve.order, n);
  const int32_t steps = 25 * q;
  const double range = n - k + 1;
  point prev{0, 0, 0};
  for (int32_t i = 0; i < steps; ++i) {
    point p = bspline_pt(pts, n, k, range * i / steps);
    p.z = base;
    if (i > 0) seg(prev, p);
    prev = p;
  }
  // The basis is zero at the very end of the range: close on the last point.
  seg(prev, pts[n - 1]);
}

void spline_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  OvershootOff overshoot(c);
  // A damaged count never reads past the record's 256 points.
  const int32_t npts = e.spline.npts;
  const int32_t count = std::clamp(npts, 0, kSplineMaxPoints);
  const int32_t endmode = e.spline.endmode;
  const int32_t steps = e.spline.divs;
  const double tension = e.spline.tension;
  const point tan1 = e.spline.tan1;
  const point tan2 = e.spline.tan2;
  point pts[kSplineMaxPoints];
  for (int32_t i = 0; i < count; ++i) {
    const point p = e.spline.pts[i];  // copied: the record is packed
    pts[i] = p;
  }

  if (c.ref_points) {
    if (endmode == 2) {
      pt(c, tan1, 3, m, pen, mode);
      pt(c, tan2, 3, m, pen, mode);
    }
    for (int32_t i = 0; i < count; ++i) pt(c, pts[i], 1, m, pen, mode);
  }
  if (!c.draw_edges || !c.curved_surfaces) return;
  if (endmode < 0 || endmode > 2 || count < 2) return;
  TKVAddrSpace* space = SpaceOf(e);
  const FitPoints p(pts, count);
  const int32_t mc = count;
  constexpr double t1 = 1.0 / 3;
  constexpr double t2 = 2.0 / 3;
  auto span = [&](point a, point b, point ta, point tb) {
    hermite_span_draw(c, a, b, ta, tb, steps, m, pen, mode, line, space);
  };

  if (endmode == 1) {
    point a2 = p.lagrange_pt(mc, t2);
    point b1 = p.lagrange_pt(1, t1);
    point b2 = p.lagrange_pt(1, t2);
    point prevOut = spline_tangents(p(1), a2, b1, tension).out;
    a2 = b2;
    for (int32_t i = 1; i <= mc && c.break_code == 0; ++i) {
      const int32_t j = i % mc + 1;
      b1 = p.lagrange_pt(j, t1);
      b2 = p.lagrange_pt(j, t2);
      const Tangents tj = spline_tangents(p(j), a2, b1, tension);
      span(p(i), p(j), prevOut, tj.in);
      prevOut = tj.out;
      a2 = b2;
      ent_poll_break(c);
    }
    return;
  }

  // Two fit points make no cubic of their own: one straight segment.
  if (mc == 2) {
    if (steps > 0) line(c, p(1), p(2), m, pen, mode, space);
    return;
  }
  const point a1 = p.lagrange_pt(2, -2.0 / 3);
  point a2 = p.lagrange_pt(2, -1.0 / 3);
  point prevOut = endmode == 0 ? Sub(a1, p(1)) : spline_end_tangent(p(1), tan1, true, tension);
  for (int32_t k = 2; k <= mc - 2; ++k) {
    const point b1 = p.lagrange_pt(k, t1);
    const point b2 = p.lagrange_pt(k, t2);
    const Tangents tk = spline_tangents(p(k), a2, b1, tension);
    span(p(k - 1), p(k), prevOut, tk.in);
    prevOut = tk.out;
    a2 = b2;
    ent_poll_break(c);
    if (c.break_code != 0) return;
  }
  const point b1 = p.lagrange_pt(mc - 2, 1 + t1);
  const point b2 = p.lagrange_pt(mc - 2, 1 + t2);
  const Tangents tl = spline_tangents(p(mc - 1), a2, b1, tension);
  span(p(mc - 2), p(mc - 1), prevOut, tl.in);
  prevOut = tl.out;
  const point lastIn = endmode == 0 ? Sub(p(mc), b2) : spline_end_tangent(p(mc), tan2, false, tension);
  span(p(mc - 1), p(mc), prevOut, lastIn);
}

}  // namespace krvn
