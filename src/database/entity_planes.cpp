#include "database/entity_planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "database/address_space.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "database/views.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// Polygon entities keep their vertices in a packed record: copy them out
// (never point into it) and hold the count to the array.
using PolyVerts = std::array<point, kPolyMaxVerts>;

int32_t poly_count(const EntRecord& e) {
  const int32_t n = e.poly.nverts;
  return std::clamp<int32_t>(n, 0, kPolyMaxVerts);
}

int32_t poly_copy(const EntRecord& e, PolyVerts& out) {
  const int32_t n = poly_count(e);
  std::memcpy(out.data(), reinterpret_cast<const unsigned char*>(&e) + offsetof(EntRecord, poly) +
                              offsetof(EntPolygon, verts),
              sizeof(point) * static_cast<size_t>(n));
  return n;
}

point vsub(point a, point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

// ---- the view direction ------------------------------------------------------------

bool pnt_onplane_view(point p, const Plane& plane, point& r) {
  const mat4 inv = CurInvMat;
  point a;
  point b;
  pnt_xform(p, a, inv);
  pnt_xform({p.x, p.y, p.z + 1000.0}, b, inv);
  return line_plane(a, b, plane, fuzz, r);
}

bool pnt_onpoly_view(point p, const point* pts, int32_t n, point& r) {
  Plane pl;
  poly_plane(pts, n, pl);
  return pnt_onplane_view(p, pl, r);
}

// ---- polygon entities ------------------------------------------------------------

void ent_polynormal(const EntRecord& e, point& N) {
  PolyVerts v;
  const int32_t n = poly_copy(e, v);
  N = {0.0, 0.0, 0.0};
  for (int32_t i = 1; i + 1 < n; ++i) {
    point c;
    vec_cross(vsub(v[i], v[0]), vsub(v[i + 1], v[0]), c);
    N.x += c.x;
    N.y += c.y;
    N.z += c.z;
  }
}

void ent_areavec(const EntRecord& e, point& N) {
  PolyVerts v;
  const int32_t n = poly_copy(e, v);
  N = {0.0, 0.0, 0.0};
  if (n <= 0) return;
  point prev = v[n - 1];
  for (int32_t i = 0; i < n; ++i) {
    const point cur = v[i];
    N.x += (prev.z + cur.z) * (prev.y - cur.y);
    N.y += (prev.x + cur.x) * (prev.z - cur.z);
    N.z += (prev.y + cur.y) * (prev.x - cur.x);
    prev = cur;
  }
  N.x *= half;
  N.y *= half;
  N.z *= half;
}

double ent_slope(const EntRecord& e) {
  point N;
  ent_areavec(e, N);
  // A polygon without area keeps the zero vector: no plan extent, read as
  // vertical.
  point u{0.0, 0.0, 0.0};
  unitvec(N.x, N.y, N.z, u);
  return tan(arccos_clamp(u.z));
}

double ent_zext(const EntRecord& e, bool top) {
  PolyVerts v;
  const int32_t n = poly_copy(e, v);
  double z = top ? -bigreal : bigreal;
  for (int32_t i = 0; i < n; ++i) z = top ? std::max(z, v[i].z) : std::min(z, v[i].z);
  return z;
}

bool ent_haslevel(const EntRecord& e) {
  PolyVerts v;
  const int32_t n = poly_copy(e, v);
  for (int32_t i = 0; i < n; ++i) {
    if (std::fabs(v[i].z - v[(i + 1) % n].z) < half) return true;
  }
  return false;
}

bool ent_ishoriz(const EntRecord& e) {
  if (e.kind != kEntPolygon && e.kind != kEntSlab) return true;
  PolyVerts v;
  const int32_t n = poly_copy(e, v);
  Plane pl;
  poly_plane(v.data(), n, pl);
  mat4 M;
  mat_normal2z({pl.A, pl.B, pl.C}, M);
  point z;
  mat_zaxis(M, z);
  return std::fabs(z.z) == 1.0;
}

bool ent_isplan(const EntRecord& e) {
  const mat4 M = e.matrix;
  point z;
  mat_zaxis(M, z);
  return (z.x == 0.0 && z.y == 0.0) || std::fabs(z.z) == 1.0;
}

void ent_fixmirror(EntRecord& e, const mat4& M) {
  if (mat_mirrored(M)) ent_reverse(e);
}

double ent_angle(const EntRecord& e) {
  const int32_t kind = e.kind;
  if (kind == kEntSymbol || kind == kEntXRef || ent_isobject(e)) {
    const mat4 M = e.matrix;
    return mat_rotang(M);
  }
  if (kind == kEntText) return e.text.angle;
  if (kind == kEntLine || kind == kEntLine3D) {
    const point p1 = e.line.p1;
    const point p2 = e.line.p2;
    return atan2_snap(p2.x - p1.x, p2.y - p1.y);
  }
  return 0.0;
}

// ---- polylines ---------------------------------------------------------------------

namespace {

// The first 255 vertex points of polyline e's chain, read from its own
// address space.
std::vector<point> pline_points(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) space = ActiveAddrSpace();
  const lgl_addr first = e.pline.vfirst;
  std::vector<point> pts;
  PvertWalk walk(space, first);
  PvertRecord v;
  while (pts.size() < 255 && walk.Next(v)) pts.push_back(v.pnt);
  return pts;
}

}  // namespace

void pline_onplane(const EntRecord& e, point& p) {
  if (e.kind != kEntPolyline) return;
  std::vector<point> pts = pline_points(e);
  if (pts.size() <= 2) return;
  const mat4 M = e.matrix;
  for (point& q : pts) pnt_xform(q, q, M);
  point hit;
  if (!pnt_onpoly_view(p, pts.data(), static_cast<int32_t>(pts.size()), hit)) return;
  mat4 inv;
  double det = 0.0;
  bool singular = true;
  mat_invert_det(M, inv, det, singular);
  // A matrix without an inverse cannot take the hit back into the
  // polyline's own coordinates.
  if (singular) return;
  pnt_xform(hit, p, inv);
}

bool pline_viewplane(const EntRecord& e) {
  const std::vector<point> pts = pline_points(e);
  if (pts.size() < 2) return true;
  // The polyline's plane is the one its own matrix extrudes along: two
  // vertices alone span no plane, yet such a polyline has one all the same.
  const mat4 own = e.matrix;
  point zn;
  mat_zaxis(own, zn);
  const mat4 V = CurMat;
  point zv;
  mat_zaxis(V, zv);
  // Parallel either way: a mirrored polyline is seen along its extrusion
  // from the other side.
  return std::fabs(std::fabs(zn.z) - std::fabs(zv.z)) < fuzz;
}

}  // namespace krvn
