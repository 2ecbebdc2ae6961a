#include "geometry/trace_geometry.h"

#include <algorithm>
#include <cmath>

#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

constexpr double kTwoDegrees = 2.0 * 3.14159265358979323846 / 180.0;
constexpr double kOneDegree = kTwoDegrees / 2.0;

double Dot(point u, point v) { return u.x * v.x + u.y * v.y; }
double Cross(point u, point v) { return u.x * v.y - u.y * v.x; }
point Sub(point p, point q) { return point{p.x - q.x, p.y - q.y, 0}; }
point Plan(point p) { return point{p.x, p.y, 0}; }

// Distance from a to b measured round the turn, in [0, pi].
double AngleGap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), twopi);
  return d > pi ? twopi - d : d;
}

}  // namespace

TraceElement TraceLine(point a, point b) {
  TraceElement e;
  e.a = Plan(a);
  e.b = Plan(b);
  return e;
}

TraceElement TraceArc(point c, double r, double sa, double ea) {
  TraceElement e;
  e.arc = true;
  e.c = Plan(c);
  e.r = r;
  fixangs(sa, ea);
  e.sa = sa;
  e.ea = ea;
  e.a = TraceArcPoint(e, sa);
  e.b = TraceArcPoint(e, ea);
  return e;
}

bool TraceSamePoint(point p, point q, double T) {
  return std::fabs(p.x - q.x) <= T && std::fabs(p.y - q.y) <= T;
}

SegPos TraceSegPos(point p, point a, point b, const TraceRules& rules) {
  const point ab = Sub(b, a);
  const double g = Dot(Sub(p, a), ab);
  const double f = Dot(ab, Sub(p, b));
  if (!rules.tolerant) {
    if (TraceSamePoint(p, a, rules.T)) return SegPos::AtA;
    if (TraceSamePoint(p, b, rules.T)) return SegPos::AtB;
    if (g * f >= 0) return g > 0 ? SegPos::Beyond : SegPos::Before;
    return SegPos::Between;
  }
  if (std::fabs(g) <= rules.T) return SegPos::AtA;
  if (std::fabs(f) <= rules.T) return SegPos::AtB;
  if (g * f > 0) {
    // Just past an end but still touching the segment: on it.
    if (std::sqrt(dis_from_seg(a, b, p)) < rules.T) return SegPos::Between;
    return g > 0 ? SegPos::Beyond : SegPos::Before;
  }
  return SegPos::Between;
}

point TraceArcPoint(const TraceElement& e, double t) {
  return point{e.c.x + e.r * std::cos(t), e.c.y + e.r * std::sin(t), 0};
}

double TraceAngleAbout(point c, point p) {
  double a = std::atan2(p.y - c.y, p.x - c.x);
  if (a < 0) a += twopi;
  if (a >= twopi) a -= twopi;
  return a;
}

bool TraceAngleOnArc(const TraceElement& e, double a, const TraceRules& rules) {
  if (!std::isfinite(a)) return false;
  if (AngleGap(a, e.sa) <= 0.001 || AngleGap(a, e.ea) <= 0.001) return true;
  if (!rules.tolerant) return ang_inarc(a, e.sa, e.ea);
  if (e.ea - e.sa < kOneDegree) return true;
  const double lo = e.sa - kTwoDegrees;
  const double hi = e.ea + kTwoDegrees;
  for (double k = -1; k <= 1; ++k) {
    const double t = a + k * twopi;
    if (t >= lo && t <= hi) return true;
  }
  return false;
}

bool TraceSegSeg(point a, point b, point c, point d, const TraceRules& rules, point& out) {
  const point u = Sub(b, a);
  const point v = Sub(d, c);
  const double det = Cross(u, v);
  const double px = pixsize();
  if (std::fabs(det) > px * px) {
    const double t = Cross(Sub(c, a), v) / det;
    const point p{a.x + t * u.x, a.y + t * u.y, 0};
    if (std::isfinite(p.x) && std::isfinite(p.y) && TraceOnSeg(TraceSegPos(p, a, b, rules)) &&
        TraceOnSeg(TraceSegPos(p, c, d, rules))) {
      out = p;
      return true;
    }
  }
  // Segments that only touch end to end, running on in opposite senses.
  const double dir = Dot(u, v);
  const double T = rules.T;
  if ((TraceSamePoint(a, c, T) && dir < 0) || (TraceSamePoint(a, d, T) && dir > 0)) {
    out = Plan(a);
    return true;
  }
  if ((TraceSamePoint(b, d, T) && dir < 0) || (TraceSamePoint(b, c, T) && dir > 0)) {
    out = Plan(b);
    return true;
  }
  return false;
}

void TraceLineCircleTol(point c, double r, point a, point b, bool seg, std::vector<point>& out) {
  const double e = std::max(10.0, (std::fabs(r) + 1e-12) / 1e6);
  const point ab = Sub(b, a);
  const double len = std::sqrt(Dot(ab, ab));
  if (r < e || len <= 10.0 || !std::isfinite(len)) return;
  const point u{ab.x / len, ab.y / len, 0};
  const double t0 = Dot(Sub(c, a), u);
  const point foot{a.x + t0 * u.x, a.y + t0 * u.y, 0};
  const double d = std::fabs(Cross(u, Sub(c, a)));
  if (d > r + e) return;
  point pts[2];
  int n = 0;
  if (std::fabs(d - r) <= e) {
    pts[n++] = foot;
  } else {
    const double h = std::sqrt(std::max(0.0, r * r - d * d));
    pts[n++] = point{foot.x + h * u.x, foot.y + h * u.y, 0};
    pts[n++] = point{foot.x - h * u.x, foot.y - h * u.y, 0};
  }
  const TraceRules rules{100.0, true};
  for (int i = 0; i < n; ++i)
    if (!seg || TraceOnSeg(TraceSegPos(pts[i], a, b, rules))) out.push_back(pts[i]);
}

void TraceCircleCircleTol(point c1, double r1, point c2, double r2, std::vector<point>& out) {
  const double e = std::max(10.0, (std::fabs(r1 + r2) + 1e-12) / 2e6);
  const point d = Sub(c2, c1);
  const double c = std::sqrt(Dot(d, d));
  if (!std::isfinite(c) || c < e || c < std::fabs(r2 - r1) - e || c > r1 + r2 + e || r1 < e || r2 < e) return;
  const point u{d.x / c, d.y / c, 0};
  if (std::fabs(c - r1 - r2) <= e) {
    out.push_back(point{c1.x + r1 * u.x, c1.y + r1 * u.y, 0});
    return;
  }
  if (std::fabs(c - std::fabs(r2 - r1)) <= e) {
    const double s = r1 >= r2 ? r1 : -r1;
    out.push_back(point{c1.x + s * u.x, c1.y + s * u.y, 0});
    return;
  }
  const double x = (c * c + r1 * r1 - r2 * r2) / (2 * c);
  const double h = std::sqrt(std::max(0.0, r1 * r1 - x * x));
  out.push_back(point{c1.x + x * u.x - h * u.y, c1.y + x * u.y + h * u.x, 0});
  out.push_back(point{c1.x + x * u.x + h * u.y, c1.y + x * u.y - h * u.x, 0});
}

void TraceIntersect(const TraceElement& e1, const TraceElement& e2, const TraceRules& rules,
                    std::vector<point>& out) {
  if (!e1.arc && !e2.arc) {
    point p;
    if (TraceSegSeg(e1.a, e1.b, e2.a, e2.b, rules, p)) out.push_back(p);
    return;
  }
  if (e1.arc != e2.arc) {
    const TraceElement& arc = e1.arc ? e1 : e2;
    const TraceElement& seg = e1.arc ? e2 : e1;
    if (rules.tolerant) {
      std::vector<point> pts;
      TraceLineCircleTol(arc.c, arc.r, seg.a, seg.b, true, pts);
      for (const point& p : pts)
        if (TraceAngleOnArc(arc, TraceAngleAbout(arc.c, p), rules)) out.push_back(p);
    } else {
      point i1{}, i2{};
      const int32_t n = intr_linarc(arc.c, arc.r, arc.sa, arc.ea, seg.a, seg.b, i1, i2, true);
      if (n >= 1) out.push_back(Plan(i1));
      if (n >= 2) out.push_back(Plan(i2));
    }
    return;
  }
  const size_t before = out.size();
  if (rules.tolerant) {
    std::vector<point> pts;
    TraceCircleCircleTol(e1.c, e1.r, e2.c, e2.r, pts);
    for (const point& p : pts)
      if (TraceAngleOnArc(e1, TraceAngleAbout(e1.c, p), rules) &&
          TraceAngleOnArc(e2, TraceAngleAbout(e2.c, p), rules))
        out.push_back(p);
  } else {
    point i1{}, i2{};
    const int32_t n = intr_arcarc(e1.c, e2.c, e1.r, e2.r, e1.sa, e1.ea, e2.sa, e2.ea, i1, i2);
    if (n >= 1) out.push_back(Plan(i1));
    if (n >= 2) out.push_back(Plan(i2));
  }
  if (out.size() != before) return;
  // Arcs that meet end to end, such as the two halves of a circle.
  for (const point& p : {e1.a, e1.b}) {
    if (out.size() - before >= 2) break;
    if (TraceSamePoint(p, e2.a, rules.T) || TraceSamePoint(p, e2.b, rules.T)) out.push_back(p);
  }
}

}  // namespace krvn
