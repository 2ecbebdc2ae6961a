#include "database/vertex_chain_offset.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "core/math_constants.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace chain_offset {
namespace {

constexpr double kParallelTiny = 1e-12;
// Offset ends nearer than this in x and in y are taken as joined.
constexpr double kJoinTol = 0.1;

struct Seg {
  point start;
  point end;
  bool arc;
  point centre;
  double radius;
  bool ccw;
};

double Dir(const point& a, const point& b) { return std::atan2(b.y - a.y, b.x - a.x); }

point Mid(const point& a, const point& b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, a.z}; }

double Dist2(const point& a, const point& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

point Nearer(const point& m, const point& a, const point& b, int32_t n) {
  return n < 2 || Dist2(m, a) <= Dist2(m, b) ? a : b;
}

// The foot of p on the line through a and b; keep when the line has no
// direction.
point Foot(const point& a, const point& b, const point& p, const point& keep) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  if (!(l2 > kParallelTiny)) return keep;
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
  return point{a.x + t * dx, a.y + t * dy, keep.z};
}

// The bulge of an arc segment from its centre, radius and ends.
double ArcBulge(const Seg& s) {
  point a{}, b{};
  double bulge = 0.0;
  arc2bulge_calc(s.centre, s.radius, Dir(s.centre, s.start), Dir(s.centre, s.end), s.ccw, a, b, bulge);
  return bulge;
}

// Joins segment a to the next one b; a bridging segment, when one is
// needed, is returned through bridge.
bool Join(Seg& a, Seg& b, Seg& bridge) {
  if (std::fabs(a.end.x - b.start.x) < kJoinTol && std::fabs(a.end.y - b.start.y) < kJoinTol) {
    a.end = b.start;
    return false;
  }
  const point m = Mid(a.end, b.start);
  point i1{}, i2{};
  if (!a.arc && !b.arc) {
    point x{};
    if (intr_lines(a.start, a.end, b.start, b.end, x)) {
      a.end = x;
      b.start = x;
    } else {
      a.end = b.start;
    }
    return false;
  }
  if (a.arc != b.arc) {
    Seg& line = a.arc ? b : a;
    Seg& arc = a.arc ? a : b;
    const int32_t n = intr_lincrc(arc.centre, arc.radius, line.start, line.end, i1, i2, false);
    if (n > 0) {
      const point x = Nearer(m, i1, i2, n);
      a.end = x;
      b.start = x;
      return false;
    }
    // The line's end moves to the foot of the gap's middle on it, so that
    // the straight bridge leaves the line square.
    point& end = a.arc ? b.start : a.end;
    end = Foot(line.start, line.end, m, end);
  } else {
    const int32_t n = intr_crccrc(a.centre, b.centre, a.radius, b.radius, i1, i2);
    if (n > 0) {
      const point x = Nearer(m, i1, i2, n);
      a.end = x;
      b.start = x;
      return false;
    }
    // An arc bridge about the crossing of the two radius lines (the gap's
    // middle when they are parallel), turning against the first arc.
    const double ux = a.end.x - a.centre.x, uy = a.end.y - a.centre.y;
    const double vx = b.start.x - b.centre.x, vy = b.start.y - b.centre.y;
    const bool parallel = std::fabs(ux * vy - uy * vx) <= kParallelTiny * (std::hypot(ux, uy) * std::hypot(vx, vy));
    point c = m;
    if (!parallel && !intr_lines(a.centre, a.end, b.centre, b.start, c)) c = m;
    c.z = a.end.z;
    const double r = std::sqrt(Dist2(c, a.end));
    if (r > kParallelTiny) {
      bridge = Seg{a.end, b.start, true, c, r, !a.ccw};
      return true;
    }
  }
  bridge = Seg{a.end, b.start, false, point{}, 0.0, true};
  return true;
}

}  // namespace
}  // namespace chain_offset

void pvchain_offset(bool side, const std::vector<PvertRecord>& source, std::vector<PvertRecord>& result, bool closed,
                    double x) {
  using namespace chain_offset;
  result.clear();
  const size_t n = source.size();
  if (n < 2) return;
  const double turn = side ? kPi / 2 : -kPi / 2;
  std::vector<Seg> segs;
  const size_t count = closed ? n : n - 1;
  for (size_t i = 0; i < count; ++i) {
    const point p1 = source[i].pnt;
    const point p2 = source[(i + 1) % n].pnt;
    const double bulge = source[i].bulge;
    if (source[i].shape == kPvertArc && std::fabs(bulge) > kParallelTiny) {
      point c{};
      double radius = 0, s = 0, e = 0;
      bool ccw = true;
      bulgearc_calc(p1, p2, bulge, c, radius, s, e, ccw);
      const double r = ccw == side ? radius - x : radius + x;
      if (!(r > kParallelTiny)) continue;  // the arc shrinks away
      segs.push_back(Seg{point{c.x + r * std::cos(s), c.y + r * std::sin(s), p1.z},
                         point{c.x + r * std::cos(e), c.y + r * std::sin(e), p2.z}, true, c, r, ccw});
    } else {
      const double a = Dir(p1, p2) + turn;
      const double dx = x * std::cos(a), dy = x * std::sin(a);
      segs.push_back(Seg{point{p1.x + dx, p1.y + dy, p1.z}, point{p2.x + dx, p2.y + dy, p2.z}, false, point{}, 0.0, true});
    }
  }
  if (segs.empty()) return;
  std::vector<Seg> joined;
  const size_t m = segs.size();
  std::vector<std::pair<size_t, Seg>> bridges;
  const size_t joins = closed ? m : m - 1;
  for (size_t i = 0; i < joins; ++i) {
    Seg bridge{};
    if (Join(segs[i], segs[(i + 1) % m], bridge)) bridges.emplace_back(i, bridge);
  }
  size_t next = 0;
  for (size_t i = 0; i < m; ++i) {
    joined.push_back(segs[i]);
    while (next < bridges.size() && bridges[next].first == i) joined.push_back(bridges[next++].second);
  }
  for (const Seg& s : joined) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = s.start;
    v.shape = s.arc ? kPvertArc : kPvertStraight;
    v.bulge = s.arc ? ArcBulge(s) : 0.0;
    result.push_back(v);
  }
  if (!closed) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = joined.back().end;
    result.push_back(v);
  }
}

}  // namespace krvn
