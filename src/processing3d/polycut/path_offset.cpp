// Path offset and side test.
#include "processing3d/polycut/path_offset.h"

#include <cmath>

#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "processing3d/polycut/plan_polygon.h"

namespace krvn {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

struct OffSeg {
  point s, e;
  bool arc = false;
  double bulge = 0;
  point c{};
  double r = 0;
  double a0 = 0, a1 = 0;
  bool ccw = true;
};

void RebuildArc(OffSeg& g) {
  arc2bulge_calc(g.c, g.r, g.a0, g.a1, g.ccw, g.s, g.e, g.bulge);
}

point Mid(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

// The point of the two nearer to m (the first of equals); count 1 gives i1.
point Nearer(int32_t count, point i1, point i2, point m) {
  if (count < 2) return i1;
  return pnt_distsq(i2, m) < pnt_distsq(i1, m) ? i2 : i1;
}

// Moves the end (atEnd) or start of an arc to the point on its circle.
void MoveArcEnd(OffSeg& g, point p, bool atEnd) {
  const double z = atEnd ? g.e.z : g.s.z;
  if (atEnd)
    g.a1 = angle(g.c, p);
  else
    g.a0 = angle(g.c, p);
  RebuildArc(g);
  (atEnd ? g.e : g.s).z = z;
}

point Along(point p, double ang) { return point{p.x + std::cos(ang), p.y + std::sin(ang), p.z}; }

// Joins u's end to w's start; a connecting segment, when one is needed, goes
// to extra.
bool Join(OffSeg& u, OffSeg& w, OffSeg& extra) {
  if (SamePlanPoint(u.e, w.s)) {
    u.e = w.s;
    return false;
  }
  const point m = Mid(u.e, w.s);
  if (!u.arc && !w.arc) {
    point x{};
    if (intr_lines(u.s, u.e, w.s, w.e, x)) {
      x.z = u.e.z;
      u.e = x;
      w.s = x;
    } else {
      u.e = w.s;
    }
    return false;
  }
  if (u.arc && !w.arc) {
    point i1{}, i2{};
    const int32_t k = intr_lincrc(u.c, u.r, w.s, w.e, i1, i2, false);
    if (k > 0) {
      MoveArcEnd(u, Nearer(k, i1, i2, m), true);
      w.s = u.e;
      return false;
    }
    point x{};
    if (intr_lines(u.e, Along(u.e, angle(u.c, u.e) + kHalfPi), w.s, w.e, x)) {
      x.z = w.s.z;
      w.s = x;
      extra = OffSeg{u.e, x};
      return true;
    }
    w.s = u.e;
    return false;
  }
  if (!u.arc && w.arc) {
    point i1{}, i2{};
    const int32_t k = intr_lincrc(w.c, w.r, u.s, u.e, i1, i2, false);
    if (k > 0) {
      MoveArcEnd(w, Nearer(k, i1, i2, m), false);
      u.e = w.s;
      return false;
    }
    point x{};
    if (intr_lines(w.s, Along(w.s, angle(w.c, w.s) + kHalfPi), u.s, u.e, x)) {
      x.z = u.e.z;
      u.e = x;
      extra = OffSeg{x, w.s};
      return true;
    }
    u.e = w.s;
    return false;
  }
  point i1{}, i2{};
  const int32_t k = intr_crccrc(u.c, w.c, u.r, w.r, i1, i2);
  if (k > 0) {
    const point x = Nearer(k, i1, i2, m);
    MoveArcEnd(u, x, true);
    MoveArcEnd(w, x, false);
    u.e = w.s;
    return false;
  }
  // Radii that are parallel within the angle tolerance (as the ends of
  // two arcs about one line are) would meet far away, if at all.
  point c{};
  if (DirectionsParallel(u.c, u.e, w.c, w.s) || !intr_lines(u.c, u.e, w.c, w.s, c)) c = m;
  c.z = u.e.z;
  OffSeg a;
  a.arc = true;
  a.c = c;
  a.r = pnt_dist(c, u.e);
  a.a0 = angle(c, u.e);
  a.a1 = angle(c, w.s);
  a.ccw = !u.ccw;
  RebuildArc(a);
  a.s = u.e;
  a.e = w.s;
  extra = a;
  return true;
}

}  // namespace

bool ReadPathLine(const EntRecord& polyline, PathLine& out) {
  out = PathLine{};
  if (polyline.kind != kEntPolyline) return false;
  const lgl_addr first = polyline.pline.vfirst;
  out.closed = polyline.pline.closed != 0;
  for (const PvertRecord& v : polyvert_readchain(AddrSpaceFromId(polyline.space), first)) {
    const point p = v.pnt;
    const int32_t shape = v.shape;
    const double b = v.bulge;
    out.verts.push_back(PathVertex{p, shape, b});
  }
  return true;
}

bool WritePathLine(const PathLine& line, EntRecord& polyline) {
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const PathVertex& pv : line.verts) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = pv.pnt;
    v.shape = pv.shape;
    v.bulge = pv.shape == kPvertArc ? pv.bulge : 0.0;
    if (!polyvert_add(v, first, last)) {
      polyvert_delall(ActiveAddrSpace(), first, last);
      polyline.pline.vfirst = NilAddr();
      polyline.pline.vlast = NilAddr();
      return false;
    }
  }
  polyline.pline.vfirst = first;
  polyline.pline.vlast = last;
  return true;
}

PathLine OffsetPathLine(bool left, const PathLine& source, double d) {
  PathLine out;
  out.closed = source.closed;
  const size_t n = source.verts.size();
  std::vector<OffSeg> segs;
  const size_t segCount = source.closed ? n : (n > 0 ? n - 1 : 0);
  for (size_t i = 0; i < segCount; ++i) {
    const PathVertex& a = source.verts[i];
    const point s = a.pnt, e = source.verts[(i + 1) % n].pnt;
    if (a.shape == 1 && std::fabs(a.bulge) > 1e-12) {
      OffSeg g;
      g.arc = true;
      bulgearc_calc(s, e, a.bulge, g.c, g.r, g.a0, g.a1, g.ccw);
      // bulgearc_calc gives the angles towards the segment's own ends.
      g.a0 = angle(g.c, s);
      g.a1 = angle(g.c, e);
      const double r = left == g.ccw ? g.r - d : g.r + d;
      if (r <= 1e-12) continue;
      g.r = r;
      RebuildArc(g);
      g.s.z = s.z;
      g.e.z = e.z;
      segs.push_back(g);
    } else {
      const double ang = angle(s, e) + (left ? kHalfPi : -kHalfPi);
      const double dx = d * std::cos(ang), dy = d * std::sin(ang);
      segs.push_back(OffSeg{point{s.x + dx, s.y + dy, s.z}, point{e.x + dx, e.y + dy, e.z}});
    }
  }
  if (segs.empty()) return out;
  std::vector<OffSeg> joined;
  const size_t m = segs.size();
  for (size_t i = 0; i < m; ++i) {
    const bool hasNext = (source.closed && m > 1) || i + 1 < m;
    OffSeg extra;
    bool inserted = false;
    if (hasNext) {
      OffSeg& w = segs[(i + 1) % m];
      inserted = Join(segs[i], w, extra);
      // The first segment already went out when the last joins it.
      if (source.closed && i + 1 == m) joined.front() = w;
    }
    joined.push_back(segs[i]);
    if (inserted) joined.push_back(extra);
  }
  for (const OffSeg& g : joined) out.verts.push_back(PathVertex{g.s, g.arc ? 1 : 0, g.arc ? g.bulge : 0.0});
  if (!source.closed) out.verts.push_back(PathVertex{joined.back().e, 0, 0.0});
  return out;
}

void OffsetPolyline(bool left, const EntRecord& source, EntRecord& target, double d) {
  PathLine src;
  if (!ReadPathLine(source, src)) return;
  const PathLine off = OffsetPathLine(left, src, d);
  EntInitDefault(target, kEntPolyline, 0);
  target.pline.closed = source.pline.closed;
  target.pline.z1 = source.pline.z1;
  target.pline.z2 = source.pline.z2;
  target.pline.plflag2 = source.pline.plflag2;
  target.pline.plbyte = source.pline.plbyte;
  WritePathLine(off, target);
}

bool PointLeftOfPathLine(point p, const PathLine& path) {
  const size_t n = path.verts.size();
  if (n == 0) return true;
  const size_t segCount = path.closed ? n : n - 1;
  if (segCount == 0) return true;
  size_t best = 0;
  double bestDist = 0;
  for (size_t i = 0; i < segCount; ++i) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = path.verts[i].pnt;
    v.shape = path.verts[i].shape;
    v.bulge = path.verts[i].bulge;
    v.nextPnt = path.verts[(i + 1) % n].pnt;
    const double dd = disfrompolyvert(v, p);
    if (i == 0 || dd < bestDist) {
      best = i;
      bestDist = dd;
    }
  }
  const PathVertex& a = path.verts[best];
  const point e = path.verts[(best + 1) % n].pnt;
  if (a.shape == 1 && std::fabs(a.bulge) > 1e-12) {
    point c{};
    double r = 0, s0 = 0, s1 = 0;
    bool ccw = true;
    bulgearc_calc(a.pnt, e, a.bulge, c, r, s0, s1, ccw);
    return (pnt_dist(c, p) > r) != ccw;
  }
  return crossz(a.pnt, e, p) > 0;
}

bool PointLeftOfPath(point p, const EntRecord& path) {
  PathLine line;
  if (!ReadPathLine(path, line)) return true;
  return PointLeftOfPathLine(p, line);
}

}  // namespace krvn
