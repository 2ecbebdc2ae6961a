#include "database/snap_points.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/address_space.h"
#include "database/entity_measures.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"

namespace krvn {

point PrevInputPoint{0, 0, 0};

namespace {

// Symbols nested deeper than this are not looked into: a definition that
// contains itself would otherwise never end.
constexpr int kMaxSymbolDepth = 32;

// q0 in world coordinates.
point PrevWorld() {
  point q;
  pnt_xform_plan(PrevInputPoint, q, CurInvMat);
  return q;
}

// The foot of the perpendicular from p onto the infinite line a-b, z of a;
// a itself for a line of no length.
point Foot(point a, point b, point p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return a;
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  return point{a.x + t * dx, a.y + t * dy, a.z};
}

point OnCircle(const EntRecord& e, double a) {
  const point c = e.circle.centre;
  const double r = e.circle.radius;
  return point{c.x + r * std::cos(a), c.y + r * std::sin(a), e.circle.z1};
}

bool OnArc(const EntRecord& e, double a) {
  return e.kind != kEntArc || ang_inarc(a, e.circle.startang, e.circle.endang);
}

// Of two candidates the one nearer r; the second on ties.
point Nearer(point a, point b, point r) { return pnt_distsq(a, r) < pnt_distsq(b, r) ? a : b; }

// The instance's matrix applied to an entity of its definition, for the
// kinds the nearest snap reads: points move, circles and arcs move their
// centre and take the matrix's plan scale and rotation (mirrored ones run
// the other way).
bool ThroughInstance(EntRecord& e, const mat4& m) {
  auto xf = [&](point p) {
    point q;
    pnt_xform(p, q, m);
    return q;
  };
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      e.line.p1 = xf(e.line.p1);
      e.line.p2 = xf(e.line.p2);
      return true;
    case kEntPoint:
      e.marker.p1 = xf(e.marker.p1);
      return true;
    case kEntBezier:
    case kEntBSpline:
      for (int32_t i = 0; i < std::min<int32_t>(int32_t{e.curve.npts}, kCurveMaxPoints); ++i) e.curve.pts[i] = xf(e.curve.pts[i]);
      return true;
    case kEntCircle:
    case kEntArc: {
      e.circle.centre = xf(e.circle.centre);
      e.circle.z1 = e.circle.centre.z;
      e.circle.radius *= mat_planscale(m);
      const double rot = mat_rotang(m);
      double s = e.circle.startang, t = e.circle.endang;
      if (mat_mirror2d(m)) {
        const double s2 = rot - t, t2 = rot - s;
        s = s2;
        t = t2;
      } else {
        s += rot;
        t += rot;
      }
      e.circle.startang = s;
      e.circle.endang = t;
      return true;
    }
    default:
      return false;
  }
}

void Nearest(const EntRecord& e, point r, point& p, int depth);

// The best nearest point over the entities of an instance's definition;
// false when none had one.
bool NearestInInstance(const EntRecord& inst, point r, point& best, int depth) {
  if (depth >= kMaxSymbolDepth) return false;
  SymRec sym;
  TKVAddrSpace* space = AddrSpaceFromId(inst.space);
  if (!sym_getin(space ? space : ActiveAddrSpace(), sym, inst.sym.symaddr, false)) return false;
  ModeRecord m;
  mode_init(m);
  mode_sym(m, sym);
  const mat4 matrix = inst.matrix;
  bool any = false;
  double bestD = 0;
  lgl_addr a{-1, 0};
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntSymbol && !ThroughInstance(e, matrix)) continue;
    point q = PrevInputPoint;
    if (e.kind == kEntSymbol) {
      // A nested instance: its result lies in the outer definition's
      // coordinates.
      if (!NearestInInstance(e, r, q, depth + 1)) continue;
      point w;
      pnt_xform(q, w, matrix);
      q = w;
    } else {
      Nearest(e, r, q, depth);
    }
    const double d = pnt_distsq(q, r);
    if (!any || d < bestD) {
      best = q;
      bestD = d;
      any = true;
    }
  }
  return any;
}

void Nearest(const EntRecord& e, point r, point& p, int depth) {
  p = PrevInputPoint;
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      p = Foot(e.line.p1, e.line.p2, r);
      break;
    case kEntCircle:
    case kEntArc: {
      const point c = e.circle.centre;
      const double a = atan2_snap(r.x - c.x, r.y - c.y);
      if (OnArc(e, a)) p = OnCircle(e, a);
      break;
    }
    case kEntBezier:
    case kEntBSpline: {
      double best = 0;
      for (int32_t i = 0; i < std::min<int32_t>(int32_t{e.curve.npts}, kCurveMaxPoints); ++i) {
        const point q = e.curve.pts[i];
        const double d = pnt_distsq(q, r);
        if (i == 0 || d < best) {
          best = d;
          p = q;
        }
      }
      break;
    }
    case kEntPoint:
      p = point{e.marker.p1};
      break;
    case kEntSymbol: {
      point q;
      if (NearestInInstance(e, r, q, depth + 1)) p = q;
      break;
    }
    default: {
      point a{}, b{};
      if (Shell().OutlineEdgeSearch(e, r, 0, a, b, false)) {
        point va{}, vb{};
        pnt_xform_xy(a, va, CurMat);
        pnt_xform_xy(b, vb, CurMat);
        p = Foot(va, vb, r);
      }
      break;
    }
  }
}

// The segments of a polyline's outline as lines and arcs carrying its
// heights, through its matrix.
std::vector<EntRecord> PolylineSegments(const EntRecord& e) {
  std::vector<EntRecord> out;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  const mat4 m = e.matrix;
  PvertWalk walk(space, e.pline.vfirst);
  PvertRecord v;
  while (walk.Next(v)) {
    if (v.isLast && !e.pline.closed) break;
    EntRecord s;
    polyvert2ent(v, s);
    if (s.kind == kEntArc) {
      s.circle.z1 = e.pline.z1;
      s.circle.z2 = e.pline.z2;
    } else {
      s.line.p1.z = e.pline.z1;
      s.line.p2.z = e.pline.z2;
    }
    ThroughInstance(s, m);
    out.push_back(s);
    if (v.isLast) break;
  }
  return out;
}

using SnapFn = void (*)(const EntRecord&, point, point&);

// The routine over each segment: the first result, then any strictly
// nearer to r.
void OverSegments(const EntRecord& e, point r, point& p, SnapFn fn) {
  bool any = false;
  double best = 0;
  for (const EntRecord& s : PolylineSegments(e)) {
    point q;
    fn(s, r, q);
    const double d = pnt_distsq(q, r);
    if (!any || d < best) {
      p = q;
      best = d;
      any = true;
    }
  }
}

}  // namespace

void snap_nearest(const EntRecord& e, point r, point& p) { Nearest(e, r, p, 0); }

void snap_perp(const EntRecord& e, point r, point& p) {
  p = PrevInputPoint;
  switch (e.kind) {
    case kEntPolygon:
    case kEntSlab:
    case kEntWall: {
      point a{}, b{};
      if (!Shell().OutlineEdgeSearch(e, r, 0, a, b, false)) break;
      point q0 = PrevInputPoint;
      q0.z = 0;
      point q;
      pnt_xform_plan(q0, q, CurInvMat);
      const point f = Foot(a, b, q);
      if (between(a, b, f, 1e-6) >= 0) p = f;
      break;
    }
    case kEntLine:
    case kEntLine3D: {
      const point a = e.line.p1, b = e.line.p2;
      const point f = Foot(a, b, PrevWorld());
      if (between(a, b, f, 0) >= 0) p = f;
      break;
    }
    case kEntCircle:
    case kEntArc: {
      const point c = e.circle.centre;
      const point s = samepnt2(PrevInputPoint, c, fuzz) ? r : PrevWorld();
      const double h = angle(c, s);
      const point c1 = OnCircle(e, h), c2 = OnCircle(e, h + pi);
      const bool on1 = OnArc(e, h), on2 = OnArc(e, h + pi);
      if (on1 && on2)
        p = Nearer(c1, c2, r);
      else if (on1)
        p = c1;
      else if (on2)
        p = c2;
      break;
    }
    case kEntPolyline:
      OverSegments(e, r, p, &snap_perp);
      break;
    default:
      break;
  }
}

void snap_tangent(const EntRecord& e, point r, point& p) {
  p = PrevInputPoint;
  if (e.kind == kEntPolyline) {
    OverSegments(e, r, p, &snap_tangent);
    return;
  }
  if (e.kind != kEntCircle && e.kind != kEntArc) return;
  const point c = PrevWorld();
  const point ctr = e.circle.centre;
  const double rad = e.circle.radius;
  const double d = pnt_dist(c, ctr);
  if (!(d > rad)) return;
  const double u = arcsin_clamp(rad / d);
  const double t = std::sqrt(d * d - rad * rad);
  const double h = angle(c, ctr);
  const double z = e.circle.z1;
  const point t1{c.x + t * std::cos(h + u), c.y + t * std::sin(h + u), z};
  const point t2{c.x + t * std::cos(h - u), c.y + t * std::sin(h - u), z};
  const bool on1 = OnArc(e, angle(ctr, t1)), on2 = OnArc(e, angle(ctr, t2));
  if (on1 && on2)
    p = Nearer(t1, t2, r);
  else if (on1)
    p = t1;
  else if (on2)
    p = t2;
}

void snap_quadrant(const EntRecord& e, point r, point& p) {
  p = PrevInputPoint;
  point cand[4];
  double start, end;
  if (e.kind == kEntCircle || e.kind == kEntArc) {
    for (int i = 0; i < 4; ++i) cand[i] = OnCircle(e, i * halfpi);
    start = e.circle.startang;
    end = e.circle.endang;
  } else if (e.kind == kEntEllipse) {
    const point c = e.ellipse.centre;
    const double rot = e.ellipse.rotang, z = e.ellipse.z1;
    const double xr = e.ellipse.xrad, yr = e.ellipse.yrad;
    const point ax{xr * std::cos(rot), xr * std::sin(rot), 0};
    const point ay{yr * std::cos(rot + halfpi), yr * std::sin(rot + halfpi), 0};
    cand[0] = point{c.x + ax.x, c.y + ax.y, z};
    cand[1] = point{c.x + ay.x, c.y + ay.y, z};
    cand[2] = point{c.x - ax.x, c.y - ax.y, z};
    cand[3] = point{c.x - ay.x, c.y - ay.y, z};
    start = e.ellipse.startang;
    end = e.ellipse.endang;
  } else {
    return;
  }
  bool any = false;
  double best = 0;
  for (int i = 0; i < 4; ++i) {
    if (!ang_inarc(i * halfpi, start, end)) continue;
    const double d = pnt_distsq(cand[i], r);
    if (!any || d < best) {
      p = cand[i];
      best = d;
      any = true;
    }
  }
}

void pline_centroidpt(const EntRecord& e, point& p) {
  double area = 0;
  point moments{}, centroid{};
  pline_centroid(e.pline.vfirst, e.pline.vlast, area, moments, centroid, true, true);
  centroid.z = (e.pline.z1 + e.pline.z2) / 2;
  const mat4 m = e.matrix;
  pnt_xform(centroid, p, m);
}

void poly_centroid(const EntRecord& e, point& p) {
  const int32_t n = std::clamp<int32_t>(int32_t{e.poly.nverts}, 0, kPolyMaxVerts);
  double a2 = 0, sx = 0, sy = 0, mx = 0, my = 0;
  for (int32_t i = 0; i < n; ++i) {
    const point v = e.poly.verts[i];
    const point w = e.poly.verts[(i + 1) % n];
    const double c = v.x * w.y - w.x * v.y;
    a2 += c;
    sx += c * (v.x + w.x);
    sy += c * (v.y + w.y);
    mx += v.x;
    my += v.y;
  }
  if (std::fabs(a2) > 0 && std::isfinite(a2)) {
    const double A = a2 / 2;
    p = point{sx / (6 * A), sy / (6 * A), 0};
  } else {
    p = n > 0 ? point{mx / n, my / n, 0} : point{0, 0, 0};
  }
}

bool ell_endpts(const EntRecord& e, point& ps, point& pe) {
  const point c = e.ellipse.centre;
  ps = origin;
  pe = origin;
  const double xr = e.ellipse.xrad, yr = e.ellipse.yrad;
  const double s = e.ellipse.startang, t = e.ellipse.endang;
  if (std::fabs(xr) <= fuzz || std::fabs(yr) <= fuzz) return false;
  if (std::fabs(s) < fuzz && std::fabs(t - twopi) < fuzz) return false;
  mat4 m;
  setscale(m, 1, yr / xr, 1);
  catrotate(m, e.ellipse.rotang, 2);
  cattran(m, c.x, c.y, e.ellipse.z1);
  point q;
  pnt_xform(point{xr * std::cos(s), xr * std::sin(s), 0}, q, m);
  ps = point{q.x, q.y, 0};
  pnt_xform(point{xr * std::cos(t), xr * std::sin(t), 0}, q, m);
  pe = point{q.x, q.y, 0};
  return true;
}

}  // namespace krvn
