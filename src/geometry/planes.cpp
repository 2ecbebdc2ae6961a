#include "geometry/planes.h"

#include <cmath>

#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

point vsub(point a, point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

// ---- planes and points ------------------------------------------------------------

void calcplane(point p1, point p2, point p3, Plane& plane) {
  point n;
  vec_cross(vsub(p2, p1), vsub(p3, p1), n);
  plane.A = n.x;
  plane.B = n.y;
  plane.C = n.z;
  plane.D = -(p1.x * (p2.y * p3.z - p3.y * p2.z) + p2.x * (p3.y * p1.z - p1.y * p3.z) +
              p3.x * (p1.y * p2.z - p2.y * p1.z));
}

void proj_pnt(point p1, point p2, double d, point& r) {
  const double len = std::sqrt(linelen3(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z));
  if (!(len >= 1e-6)) {
    r = p1;
    return;
  }
  const double f = d / len;
  r = {p1.x + (p2.x - p1.x) * f, p1.y + (p2.y - p1.y) * f, p1.z + (p2.z - p1.z) * f};
}

void proj_pnt2(point p, point a, point b, point& r) {
  const double d2 = pnt_distsq(a, b);
  // A line of no length has no direction to drop a perpendicular on; the
  // quotient would hand NaN on to the caller.
  if (!(d2 > 0.0)) {
    r = a;
    return;
  }
  const double t = dotprod(a, b, p) / d2;
  r = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z};
}

double vec_triple(point u, point v, point w) {
  point c;
  vec_cross(v, w, c);
  return vec_dot(u, c);
}

bool collinear3(point p1, point p2, point p3) {
  point n;
  crossprod(p1, p2, p3, n);
  return std::fabs(n.x) < fuzz && std::fabs(n.y) < fuzz && std::fabs(n.z) < fuzz;
}

void plane_axes(point n, point p, point& o, point& pv, point& ph) {
  point h;
  if (std::fabs(n.x) < 0.12) {
    h = {0.0, -n.z, n.y};
  } else if (std::fabs(n.y) < 0.12) {
    h = {-n.z, 0.0, n.x};
  } else if (std::fabs(n.z) < 0.12) {
    h = {-n.y, n.x, 0.0};
  } else {
    h = {1.0, 1.0, -(n.x + n.y) / n.z};
  }
  point v;
  vec_cross(n, h, v);
  o = p;
  ph = {p.x + h.x, p.y + h.y, p.z + h.z};
  pv = {p.x + v.x, p.y + v.y, p.z + v.z};
}

// ---- polygons -----------------------------------------------------------------------

void poly_normal(const point* pts, int32_t n, point& N) {
  N = {0.0, 0.0, 0.0};
  if (n <= 2 || !pts) return;
  const point p0 = pts[0];
  for (int32_t i = 0; i < n; ++i) {
    const point a = pts[i];
    const point b = pts[(i + 1) % n];
    point c;
    vec_cross(vsub(a, p0), vsub(b, a), c);
    N.x += c.x;
    N.y += c.y;
    N.z += c.z;
  }
  N.x /= 64.0;
  N.y /= 64.0;
  N.z /= 64.0;
}

void poly_plane(const point* pts, int32_t n, Plane& plane) {
  point N;
  poly_normal(pts, n, N);
  plane.A = N.x;
  plane.B = N.y;
  plane.C = N.z;
  if (n <= 0 || !pts) {
    plane.D = -0.0;
    return;
  }
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i) s += vec_dot(N, pts[i]);
  plane.D = -s / n;
}

void poly_zat(point& p, const point* pts, int32_t n) {
  if (n <= 0 || !pts) return;
  auto at = [&](int32_t i) { return pts[(i - 1) % n]; };  // vertices numbered from 1
  int32_t i = 1;
  while (std::fabs(crossz(at(i), at(i + 1), at(i + 2))) < fuzz && i < n) ++i;
  const point v1 = at(1);
  const point a = at(i + 1);
  const point b = at(i + 2);
  Plane pl;
  calcplane(v1, a, b, pl);
  const double C = (a.y - b.y) * v1.x + (b.y - v1.y) * a.x + (v1.y - a.y) * b.x;
  if (!(std::fabs(C) > fuzz)) {
    p.z = v1.z;
    return;
  }
  const double z = -(pl.A * p.x + pl.B * p.y + pl.D) / C;
  p.z = std::isfinite(z) ? z : v1.z;
}

// ---- lines in space ---------------------------------------------------------------

bool line_plane(point a, point b, const Plane& plane, double tol, point& r) {
  r = a;
  if (samepnt3(a, b, tol)) return false;
  const point d = vsub(b, a);
  const point n{plane.A, plane.B, plane.C};
  const double k = vec_dot(n, d);
  // Also false for a normal or line holding NaN: the test below then fails.
  if (!(vec_len(n) * vec_len(d) * 1e-4 < std::fabs(k))) return false;
  const double t = (-plane.D - vec_dot(n, a)) / k;
  const point q{a.x + t * d.x, a.y + t * d.y, a.z + t * d.z};
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
  r = q;
  return true;
}

bool lines3d_meet(point p1, point p2, point q1, point q2, point& r) {
  constexpr double kTiny = 1.11022e-16;
  const point u = vsub(q2, q1);
  const point v = vsub(p2, p1);
  auto tiny = [](const point& w) {
    return std::fabs(w.x) < kTiny && std::fabs(w.y) < kTiny && std::fabs(w.z) < kTiny;
  };
  if (tiny(u) || tiny(v)) return false;
  const double uu = vec_dot(u, u);
  const double uv = vec_dot(u, v);
  const double den = vec_dot(v, v) * uu - uv * uv;
  if (!(std::fabs(den) >= kTiny) || !(std::fabs(uu) >= kTiny)) return false;
  const point w = vsub(p1, q1);
  const double uw = vec_dot(u, w);
  const double s = (uv * uw - uu * vec_dot(v, w)) / den;
  r = {p1.x + s * v.x, p1.y + s * v.y, p1.z + s * v.z};
  const double t = (uw + uv * s) / uu;
  return linelen3(r.x, r.y, r.z, q1.x + t * u.x, q1.y + t * u.y, q1.z + t * u.z) < fuzz;
}

bool intr_segs3d(point p1, point p2, point p3, point p4, point& r) {
  if (!intr_segs(p1, p2, p3, p4, r, 0.0)) return false;
  if (p1.z == p2.z) {
    r.z = p1.z;
  } else if (std::fabs(p1.x - p2.x) > fuzz && std::fabs(p1.x - p2.x) > std::fabs(p1.y - p2.y)) {
    r.z = p1.z + (r.x - p1.x) / (p2.x - p1.x) * (p2.z - p1.z);
  } else if (std::fabs(p1.y - p2.y) > fuzz) {
    r.z = p1.z + (r.y - p1.y) / (p2.y - p1.y) * (p2.z - p1.z);
  } else {
    r.z = (p1.z + p2.z) / 2.0;
  }
  return true;
}

bool seg_merge(point& p1, point& p2, point p3, point p4, double tol) {
  if (!lines_parallel(p1, p2, p3, p4, tol)) return false;
  const double t2 = tol * tol;
  const bool touch = dis_from_seg(p1, p2, p3) < t2 || dis_from_seg(p1, p2, p4) < t2 ||
                     dis_from_seg(p3, p4, p1) < t2 || dis_from_seg(p3, p4, p2) < t2;
  if (!touch) return false;
  switch (between(p1, p2, p3, 0.0)) {
    case -1: p1 = p3; break;
    case -2: p2 = p3; break;
    default: break;
  }
  switch (between(p1, p2, p4, 0.0)) {
    case -1: p1 = p4; break;
    case -2: p2 = p4; break;
    default: break;
  }
  return true;
}

// ---- mirrored placement --------------------------------------------------------------

void mat_flipbisector(point a, point b, double s, const mat4& M, mat4& R) {
  if (s > 0.0) {
    R = M;
    return;
  }
  const double mx = (a.x + b.x) / 2.0;
  const double my = (a.y + b.y) / 2.0;
  const double ang = angle(a, b);
  mat4 F;
  settran(F, -mx, -my, 0.0);
  catrotate(F, -ang, 2);
  catscale(F, -1.0, 1.0, 1.0);
  catrotate(F, ang, 2);
  cattran(F, mx, my, 0.0);
  const mat4 Mc = M;
  matmmat(F, Mc, R);
}

}  // namespace krvn
