#include "database/entity_measures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "database/address_space.h"
#include "database/entity_voids.h"
#include "database/polyline_voids.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

bool finite_pnt(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// An arc segment with a usable bulge; anything else is measured as its chord.
bool is_arc(const PvertRecord& s) {
  const double b = s.bulge;
  return s.shape == kPvertArc && std::isfinite(b) && std::fabs(b) >= kPvertMinBulge;
}

struct SegArc {
  point c;
  double r;
  double a0;
  double a1;
  bool ccw;
  double sweep;  // signed: positive counter-clockwise
};

SegArc seg_arc(const PvertRecord& s) {
  SegArc a{};
  bulgearc_calc(s.pnt, s.nextPnt, s.bulge, a.c, a.r, a.a0, a.a1, a.ccw);
  a.sweep = a.ccw ? a.a1 - a.a0 : (a.a1 - twopi) - a.a0;
  return a;
}

double shoelace(point p1, point p2) { return p1.x * p2.y - p2.x * p1.y; }

// Chord contributions to the doubled area and the sixfold moments.
void add_chord(point p1, point p2, double& A2, double& Sx, double& Sy) {
  const double t = shoelace(p1, p2);
  A2 += t;
  Sx += t * (p1.x + p2.x);
  Sy += t * (p1.y + p2.y);
}

TKVAddrSpace* space_of(const EntRecord& e) {
  TKVAddrSpace* s = AddrSpaceFromId(e.space);
  return s ? s : ActiveAddrSpace();
}

std::vector<PvertRecord> outline_of(const EntRecord& e) {
  const lgl_addr first = e.pline.vfirst;
  return polyvert_readchain(space_of(e), first);
}

// The vertex loops of the polyline's voids, in chain order.
std::vector<std::vector<PvertRecord>> void_loops(const EntRecord& e) {
  std::vector<std::vector<PvertRecord>> loops;
  TKVAddrSpace* space = space_of(e);
  bool firstCall = true;
  lgl_addr cur, lastVert, firstVert;
  setnil(cur);
  // The first call gives the outline.
  if (!pline_nextbound(firstCall, e, cur, lastVert, firstVert)) return loops;
  // The walk itself stops at a looping chain; the bound only keeps a
  // damaged drawing from growing the list without end.
  while (loops.size() < 65536 && pline_nextbound(firstCall, e, cur, lastVert, firstVert)) {
    loops.push_back(polyvert_readchain(space, firstVert));
  }
  return loops;
}

// The voids (kind 28) of a slab, in chain order.
std::vector<EntRecord> slab_voids(const EntRecord& e) {
  std::vector<EntRecord> voids;
  TKVAddrSpace* space = space_of(e);
  const lgl_addr first = e.poly.voidfirst;
  for (const lgl_addr& a : VoidChainAddrs(space, first)) {
    EntRecord v;
    if (!void_read(v, a, space)) break;
    voids.push_back(v);
  }
  return voids;
}

double abs_perim(const std::vector<PvertRecord>& loop) {
  double sum = 0.0;
  for (const PvertRecord& s : loop) {
    double len = 0.0;
    pvseg_len(s, len);
    sum += std::fabs(len);
  }
  return std::isfinite(sum) ? sum : 0.0;
}

}  // namespace

// ---- segments and loops held in memory ------------------------------------------

double pvseg_area2(const PvertRecord& seg) {
  const double t = shoelace(seg.pnt, seg.nextPnt);
  if (!is_arc(seg)) return t;
  const SegArc a = seg_arc(seg);
  return t + a.r * a.r * (a.sweep - std::sin(a.sweep));
}

void pvseg_area(const PvertRecord& seg, double& area) { area = pvseg_area2(seg) / 2.0; }

void pvseg_len(const PvertRecord& seg, double& len) {
  if (!is_arc(seg)) {
    len = pnt_dist(seg.pnt, seg.nextPnt);
    return;
  }
  const SegArc a = seg_arc(seg);
  len = a.r * std::fabs(a.sweep);
}

double pverts_area(const std::vector<PvertRecord>& loop) {
  double sum = 0.0;
  for (const PvertRecord& s : loop) sum += pvseg_area2(s);
  return std::isfinite(sum) ? sum / 2.0 : 0.0;
}

double pverts_perim(const std::vector<PvertRecord>& loop) {
  double sum = 0.0;
  for (const PvertRecord& s : loop) {
    double len = 0.0;
    pvseg_len(s, len);
    sum += len;
  }
  return std::isfinite(sum) ? sum : 0.0;
}

void pverts_moments(const std::vector<PvertRecord>& loop, double& A, double& Mx, double& My) {
  double A2 = 0.0;
  double Sx = 0.0;
  double Sy = 0.0;
  for (const PvertRecord& s : loop) {
    if (!is_arc(s)) {
      add_chord(s.pnt, s.nextPnt, A2, Sx, Sy);
      continue;
    }
    const SegArc a = seg_arc(s);
    const double step = a.ccw ? twopi / 72.0 : -twopi / 72.0;
    const double end = a.ccw ? a.a1 : a.a1 - twopi;
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    double vx = a.r * std::cos(a.a0);
    double vy = a.r * std::sin(a.a0);
    point prev{a.c.x + vx, a.c.y + vy, 0.0};
    double ang = a.a0;
    // The sweep is at most a full turn, so the loop takes at most 73 steps;
    // the count guards against angles that do not compare.
    for (int k = 0; k < 80; ++k) {
      const double nx = vx * cs - vy * sn;
      vy = vx * sn + vy * cs;
      vx = nx;
      const point cur{a.c.x + vx, a.c.y + vy, 0.0};
      add_chord(prev, cur, A2, Sx, Sy);
      prev = cur;
      ang += step;
      if (!(a.ccw ? ang < end - step : ang > end - step)) break;
    }
    const point last{a.c.x + a.r * std::cos(a.a1), a.c.y + a.r * std::sin(a.a1), 0.0};
    add_chord(prev, last, A2, Sx, Sy);
  }
  if (!std::isfinite(A2) || !std::isfinite(Sx) || !std::isfinite(Sy)) {
    A = Mx = My = 0.0;
    return;
  }
  A = A2 / 2.0;
  Mx = Sx / 6.0;
  My = Sy / 6.0;
}

// ---- vertex chains of the active drawing --------------------------------------------

double polyvert_area(lgl_addr first, lgl_addr /*last*/) {
  return pverts_area(polyvert_readchain(ActiveAddrSpace(), first));
}

double polyvert_perim(lgl_addr first, lgl_addr /*last*/) {
  return pverts_perim(polyvert_readchain(ActiveAddrSpace(), first));
}

void pline_centroid(lgl_addr first, lgl_addr /*last*/, double& area, point& moments, point& centroid, bool set,
                    bool add) {
  double A = 0.0;
  double Mx = 0.0;
  double My = 0.0;
  pverts_moments(polyvert_readchain(ActiveAddrSpace(), first), A, Mx, My);
  if (set) {
    area = A;
    moments = {Mx, My, 0.0};
  } else if (add) {
    area += A;
    moments = {moments.x + Mx, moments.y + My, 0.0};
  } else {
    area -= A;
    moments = {moments.x - Mx, moments.y - My, 0.0};
  }
  const point c{moments.x / area, moments.y / area, 0.0};
  centroid = area != 0.0 && finite_pnt(c) ? c : point{0.0, 0.0, 0.0};
}

// ---- polylines with their voids -----------------------------------------------------------

bool pline_netarea(const EntRecord& e, double& area, bool subtractVoids) {
  area = 0.0;
  if (e.kind != kEntPolyline || !e.pline.closed) return false;
  const double O = 2.0 * pverts_area(outline_of(e));
  double V = 0.0;
  if (subtractVoids) {
    for (const auto& loop : void_loops(e)) V += std::fabs(2.0 * pverts_area(loop));
  }
  double net;
  if (V > 0.0) {
    net = O > 0.0 ? (std::fabs(O) - V) / 2.0 : -std::fabs(std::fabs(O) - V) / 2.0;
  } else {
    net = O / 2.0;
  }
  if (!std::isfinite(net)) return false;
  area = net;
  return true;
}

bool pline_perims(const EntRecord& e, double& outline, double& voids, bool withVoids) {
  outline = 0.0;
  voids = 0.0;
  if (e.kind != kEntPolyline) return false;
  const std::vector<PvertRecord> loop = outline_of(e);
  double perim = pverts_perim(loop);
  if (!e.pline.closed && !loop.empty()) {
    double closing = 0.0;
    pvseg_len(loop.back(), closing);
    perim = std::fabs(perim) - std::fabs(closing);
    if (!std::isfinite(perim)) perim = 0.0;
  }
  outline = perim;
  if (withVoids && e.pline.closed) {
    for (const auto& v : void_loops(e)) voids += abs_perim(v);
  }
  return true;
}

bool pline_perimall(const EntRecord& e, double& total, bool withVoids) {
  double outline = 0.0;
  double voids = 0.0;
  const bool ok = pline_perims(e, outline, voids, withVoids);
  total = outline + voids;
  return ok;
}

bool pline_volume(const EntRecord& e, double& volume, bool subtractVoids) {
  volume = 0.0;
  double area = 0.0;
  if (!pline_netarea(e, area, subtractVoids)) return false;
  const double v = std::fabs((e.pline.z1 - e.pline.z2) * area);
  if (!std::isfinite(v)) return false;
  volume = v;
  return true;
}

bool pline_nearseg(const EntRecord& e, point p, PvertRecord& best, int32_t& segno, double& dist) {
  if (e.kind != kEntPolyline) return false;
  segno = 0;
  dist = 2147483647.0;
  const bool closed = e.pline.closed != 0;
  int32_t n = 0;
  for (const PvertRecord& s : outline_of(e)) {
    ++n;
    if (s.isLast && !closed) continue;
    const double d = disfrompolyvert(s, p);
    if (segno == 0 || d < dist) {
      best = s;
      segno = n;
      dist = d;
    }
  }
  return true;
}

void pline_nearvert(const EntRecord& e, point p, PvertRecord& v) {
  bool found = false;
  double bestd = 0.0;
  for (const PvertRecord& s : outline_of(e)) {
    const double d = pnt_distsq(s.pnt, p);
    if (!found || d < bestd) {
      v = s;
      bestd = d;
      found = true;
    }
  }
}

// ---- solids -----------------------------------------------------------------------------

namespace {

// The entity matrix's uniform 3D scale and its scale along z.
void solid_scales(const EntRecord& e, double& s, double& z) {
  const mat4 M = e.matrix;
  s = std::fabs(mat_scalefactor(M, true));
  z = mat_zscale(M);
}

void finish(double v, double a, double& volume, double& surface) {
  if (std::isfinite(v) && std::isfinite(a)) {
    volume = v;
    surface = a;
  } else {
    volume = surface = 0.0;
  }
}

void cylinder(double r, double h, double& volume, double& surface) {
  finish(pi * r * r * h, twopi * r * r + twopi * r * h, volume, surface);
}

// faces --------------------------------------------------------------------------------

// Area and perimeter of a face measured in its own plane: the plane of its
// first three points (of all its points when those lie on a line), the
// points turned about the first one into a plane parallel to x-y.
void face_measure(const point* pts, int32_t n, double& area, double& perim) {
  area = perim = 0.0;
  if (n <= 0 || !pts) return;
  Plane pl{};
  if (n >= 3) calcplane(pts[0], pts[1], pts[2], pl);
  point nrm{pl.A, pl.B, pl.C};
  // First three points in a line give no plane; the face as a whole still
  // has one.
  if (n >= 3 && collinear3(pts[0], pts[1], pts[2])) poly_normal(pts, n, nrm);
  point u{0.0, 0.0, 0.0};
  unitvec(nrm.x, nrm.y, nrm.z, u);
  if (u.x == 0.0 && u.y == 0.0 && u.z == 0.0) {
    // No plane at all (every point on one line): no area, and the edges
    // measured as they lie.
    for (int32_t i = 0; i < n; ++i) perim += distance3(pts[i], pts[(i + 1) % n]);
    if (!std::isfinite(perim)) perim = 0.0;
    return;
  }
  mat4 M;
  settran(M, -pts[0].x, -pts[0].y, -pts[0].z);
  mat4 R;
  mat_normal2z(u, R);
  catmat(M, R);
  cattran(M, pts[0].x, pts[0].y, pts[0].z);
  std::vector<point> q(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) pnt_xform(pts[i], q[i], M);
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const point a = q[i];
    const point b = q[(i + 1) % n];
    s += shoelace(a, b);
    perim += pnt_dist(a, b);
  }
  area = std::fabs(s) / 2.0;
  if (!std::isfinite(area) || !std::isfinite(perim)) area = perim = 0.0;
}

}  // namespace

void cyl_measure(const EntRecord& e, double& volume, double& surface) {
  volume = surface = 0.0;
  if (e.kind == kEntCylinder) {
    double s, z;
    solid_scales(e, s, z);
    cylinder(std::fabs(e.cyl.radius) * s, std::fabs(e.cyl.height) * z, volume, surface);
  } else if (e.kind == kEntCircle) {
    cylinder(std::fabs(e.circle.radius), std::fabs(e.circle.z2 - e.circle.z1), volume, surface);
  }
}

void cone_measure(const EntRecord& e, double& volume, double& surface) {
  volume = surface = 0.0;
  if (e.kind != kEntCone) return;
  double s, z;
  solid_scales(e, s, z);
  const double r = std::fabs(e.cone.radius) * s;
  const point apex = e.cone.apex;
  const double h = std::fabs(apex.z) * z;
  finish(pi * r * r * h / 3.0, pi * r * std::sqrt(r * r + h * h) + pi * r * r, volume, surface);
}

void tcone_measure(const EntRecord& e, double& volume, double& surface) {
  volume = surface = 0.0;
  if (e.kind != kEntTruncCone) return;
  double s, z;
  solid_scales(e, s, z);
  const double r1 = std::fabs(e.tcone.radius1) * s;
  const double r2 = std::fabs(e.tcone.radius2) * s;
  const point top = e.tcone.topcentre;
  const double h = std::fabs(top.z) * z;
  finish(pi * h * (r1 * r1 + r1 * r2 + r2 * r2) / 3.0,
         pi * (r1 + r2) * std::sqrt(h * h + (r1 - r2) * (r1 - r2)) + pi * r1 * r1 + pi * r2 * r2, volume,
         surface);
}

void sphere_measure(const EntRecord& e, double& volume, double& surface) {
  volume = surface = 0.0;
  if (e.kind != kEntSphere) return;
  double s, z;
  solid_scales(e, s, z);
  const double r = std::fabs(e.sphere.radius) * s;
  finish(4.0 * pi * r * r * r / 3.0, 4.0 * pi * r * r, volume, surface);
}

void torus_measure(const EntRecord& e, double& volume, double& surface) {
  volume = surface = 0.0;
  if (e.kind != kEntTorus) return;
  double s, z;
  solid_scales(e, s, z);
  const double R = std::fabs(e.torus.radius1) * s;
  const double r = std::fabs(e.torus.radius2) * s;
  finish(2.0 * pi * pi * R * r * r, 4.0 * pi * pi * R * r, volume, surface);
}

void box_measure(const EntRecord& e, double& volume, double& surface) {
  volume = surface = 0.0;
  if (e.kind != kEntBox) return;
  const point p1 = e.box.corners[0];
  const point p2 = e.box.corners[1];
  const point p3 = e.box.corners[2];
  const point q = e.box.corners[3];
  const point p4{p2.x + p3.x - p1.x, p2.y + p3.y - p1.y, p2.z + p3.z - p1.z};
  const std::array<point, 4> face{p1, p2, p4, p3};
  double A = 0.0;
  double P = 0.0;
  face_measure(face.data(), 4, A, P);
  const double h = distance3(q, p1);
  finish(A * h, 2.0 * A + P * h, volume, surface);
}

void slab_measure(const EntRecord& e, double& volume, double& surface) {
  volume = surface = 0.0;
  if (e.kind != kEntSlab) return;
  std::array<point, kPolyMaxVerts> v{};
  const int32_t n = std::clamp(int32_t{e.poly.nverts}, 0, kPolyMaxVerts);
  for (int32_t i = 0; i < n; ++i) v[i] = point{e.poly.verts[i]};
  double A = 0.0;
  double P = 0.0;
  face_measure(v.data(), n, A, P);
  const point top = e.poly.top;
  const double h = n > 0 ? distance3(top, v[0]) : 0.0;
  double vol = A * h;
  double surf = 2.0 * A + P * h;
  for (const EntRecord& hole : slab_voids(e)) {
    const int32_t m = std::clamp(int32_t{hole.poly.nverts}, 0, kPolyMaxVerts);
    for (int32_t i = 0; i < m; ++i) v[i] = point{hole.poly.verts[i]};
    double Av = 0.0;
    double Pv = 0.0;
    face_measure(v.data(), m, Av, Pv);
    vol -= Av * h;
    surf += -2.0 * Av + Pv * h;
  }
  finish(vol, surf, volume, surface);
}

}  // namespace krvn
