// 3D polygons and slabs. Both normally go whole to the mesh builder, which
// splits faces with voids and builds a slab's walls and caps. During
// view-dependent tessellation a slab takes the culled variant instead: the
// cap turned towards the viewer, the walls that face the viewer, and the
// voids of that cap handed over as cut-outs just before it. A caller that
// sets the flag of poly3_ent to have a large face split (the sun-shading
// import hands every face of more than four corners back that way) gets a
// plain convex face cut into a fan here, without the mesh builder.
#include <algorithm>
#include <cmath>

#include "commands/shared_ops.h"
#include "database/blocks.h"
#include "database/entity_voids.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"
#include "processing3d/tessellation/d3d_scene_export.h"

namespace krvn {

namespace {

// A slab of more voids than this is a damaged record.
constexpr size_t kSlabMaxVoids = 65536;

point SlabAdd(point a, point b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; }
point SlabSub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
double SlabDot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One boundary of the slab (the outline or a void) as the walk uses it:
// its vertices and edge flags, turned so that it runs the chosen way round
// about the extrusion.
struct SlabRing {
  int32_t n = 0;
  point v[kPolyMaxVerts];
  uint8_t flag[kPolyMaxVerts];
};

// Reads the boundary of a polygon record; false for a count outside
// 1..256 or a point that is not finite.
bool SlabRingRead(const EntRecord& rec, SlabRing& r) {
  const int32_t n = rec.poly.nverts;
  if (n < 1 || n > kPolyMaxVerts) return false;
  r.n = n;
  for (int32_t i = 0; i < n; ++i) {
    {
      const point copy = rec.poly.verts[i];  // by value: the record is packed
      r.v[i] = copy;
    }
    r.flag[i] = rec.poly.edgeflags[i] != 0 ? 1 : 0;
    if (!TessFinite(r.v[i])) return false;
  }
  return true;
}

// Turns the ring round (each edge flag moving with its edge, as
// ent_reverse moves them) when its normal lies on the unwanted side of the
// extrusion: the outline is turned to face away from it, so that the base
// faces away from the top; a void the other way, so that its walls face
// into the hole.
void SlabRingOrient(SlabRing& r, point E, bool away) {
  point N;
  poly_normal(r.v, r.n, N);
  const double d = SlabDot(N, E);
  if (away ? d <= 0 : d >= 0) return;
  const SlabRing was = r;
  for (int32_t i = 0; i < r.n; ++i) {
    r.v[i] = was.v[r.n - 1 - i];
    r.flag[i] = i < r.n - 1 ? was.flag[r.n - 2 - i] : was.flag[r.n - 1];
  }
}

struct SlabOut : TessEntityOut {
  bool negate;
  point E;
  bool topCap;

  SlabOut(PipeCtx& ctx, const EntRecord& e, const mat4& m, TessCallback f, uint8_t nf)
      : TessEntityOut(ctx, e, m, f, nf), negate(TessNegate(e) != 0), E{0, 0, 0}, topCap(false) {}

  bool Keeps(point p, point q, point r) const { return poly_notback(p, q, r, T, negate); }

  // The walls of one ring. A wall shows its bottom edge when the top cap is
  // drawn (the top edges then come with the cap) and its top edge
  // otherwise; the edge at its end vertex when the ring's next edge is
  // shown; the edge at its start vertex only when the wall before it was
  // dropped, so that the outline of what is left stays closed.
  void Walls(const SlabRing& r, const mat4& callerMatrix) {
    const int32_t n = r.n;
    if (n < 2) return;
    auto dropped = [&](int32_t e) {
      const int32_t f = (e + 1) % n;
      return r.flag[e] && !Keeps(r.v[e], r.v[f], SlabAdd(r.v[f], E));
    };
    bool prevDropped = dropped(n - 1);
    poly.poly.nverts = 4;
    SetPolyRole(poly, kPolyRoleFace);
    for (int32_t e = 0; e < n && Interrupted(c) == 0; ++e) {
      const int32_t f = (e + 1) % n;
      if (!r.flag[e]) {
        prevDropped = false;
        continue;
      }
      const point A = r.v[e], B = r.v[f], C = SlabAdd(B, E), D = SlabAdd(A, E);
      if (!Keeps(A, B, C)) {
        prevDropped = true;
        continue;
      }
      const point v[4] = {A, B, C, D};
      const uint8_t flags[4] = {static_cast<uint8_t>(topCap ? 1 : 0), r.flag[f], static_cast<uint8_t>(topCap ? 0 : 1),
                                static_cast<uint8_t>(prevDropped ? 1 : 0)};
      TessSetFace(poly, v, flags, 4);
      if (normals) {
        // The turn of the wall runs into the slab: its opposite faces out.
        point nn;
        crossprod(A, B, C, nn);
        TessSetNormals(nrm, point{-nn.x, -nn.y, -nn.z}, 4);
      }
      cb(c, poly, nrm, 1, 0, normals, &callerMatrix);
      prevDropped = false;
    }
  }
};

// Whether the top cap is turned towards the viewer. The test triangle lies
// in the top's plane and is made from the base's normal, so that a concave
// first corner cannot turn it round; taken in the base's order it turns
// into the slab, as the walls do. Its sides are as long as the base is
// wide, so that the facing test's thresholds weigh it as the whole cap.
bool SlabTopSeen(const SlabOut& out, const SlabRing& base, point N) {
  const double len = std::sqrt(SlabDot(N, N));
  if (!(len > 0) || !std::isfinite(len)) return true;
  const point n{N.x / len, N.y / len, N.z / len};
  double size = 0;
  for (int32_t i = 1; i < base.n; ++i) {
    const point d = SlabSub(base.v[i], base.v[0]);
    size = std::max(size, std::sqrt(SlabDot(d, d)));
  }
  // u across the normal, w := n x u: u x w then runs along n.
  const point axis = std::fabs(n.x) < 0.6 ? point{1, 0, 0} : point{0, 1, 0};
  point u;
  vec_cross(n, axis, u);
  const double ul = std::sqrt(SlabDot(u, u));
  u = point{u.x / ul * size, u.y / ul * size, u.z / ul * size};
  point w;
  vec_cross(n, u, w);
  const point p = SlabAdd(base.v[0], out.E);
  return out.Keeps(p, SlabAdd(p, u), SlabAdd(p, w));
}

// A face of more corners than this goes to the mesh builder: a fan is
// only worth its checks where the builder's set-up costs more than they do.
constexpr int32_t kFanMinCorners = 5;
// Relative tolerances of the convexity test: the sine of the smallest turn
// at a corner, and how far off its plane a corner may lie per unit of the
// face's size.
constexpr double kFanMinTurn = 1e-9;
constexpr double kFanFlatness = 1e-9;

// Whether the corners form a planar, strictly convex polygon that turns
// once around its normal: every corner turns the same way by more than the
// tolerance, and the edge directions, seen in the face's plane, pass a
// fixed direction exactly once. Repeated corners, straight corners, bow
// ties, stars and doubly wound outlines all fail and keep the general
// split.
bool FanConvex(const point* v, int32_t n) {
  point N;
  poly_normal(v, n, N);
  const double len = std::sqrt(SlabDot(N, N));
  if (!(len > 0) || !std::isfinite(len)) return false;
  const point k{N.x / len, N.y / len, N.z / len};
  // u, w span the plane with u x w = k, so turns to the left are positive.
  const point axis = std::fabs(k.x) < 0.6 ? point{1, 0, 0} : point{0, 1, 0};
  point u;
  vec_cross(axis, k, u);
  const double ul = std::sqrt(SlabDot(u, u));
  u = point{u.x / ul, u.y / ul, u.z / ul};
  point w;
  vec_cross(k, u, w);
  double size = 0;
  for (int32_t i = 1; i < n; ++i) {
    const point d = SlabSub(v[i], v[0]);
    size = std::max(size, std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z));
  }
  if (!(size > 0)) return false;
  int32_t crossings = 0;
  const point last = SlabSub(v[0], v[n - 1]);
  double px = SlabDot(last, u), py = SlabDot(last, w);
  for (int32_t i = 0; i < n; ++i) {
    const point p = v[i];
    if (std::fabs(SlabDot(SlabSub(p, v[0]), k)) > kFanFlatness * size) return false;
    const point d = SlabSub(v[(i + 1) % n], p);
    const double dx = SlabDot(d, u), dy = SlabDot(d, w);
    const double turn = px * dy - py * dx;
    if (!(turn > 0) || turn * turn <= kFanMinTurn * kFanMinTurn * (px * px + py * py) * (dx * dx + dy * dy))
      return false;
    // Going left by less than half a turn, the direction passes the +u
    // direction where it leaves the lower half-plane for the upper one.
    const bool wasLower = py < 0 || (py == 0 && px < 0);
    const bool isLower = dy < 0 || (dy == 0 && dx < 0);
    if (wasLower && !isLower) ++crossings;
    px = dx;
    py = dy;
  }
  return crossings == 1;
}

// The split asked for by the caller's flag: a plain polygon (no slab, no
// voids) of kFanMinCorners or more corners that is planar and strictly
// convex becomes the fan (0, i, i + 1) in the face's own turn, each
// triangle showing the face's edges it runs along and hiding the
// diagonals. The face record is built once and rewritten per triangle.
// False, with nothing handed over, for a face the fan cannot take.
bool TessSplitConvex(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb) {
  const int32_t n = e.poly.nverts;
  if (e.kind != kEntPolygon || e.poly.isslab != 0 || n < kFanMinCorners || n > kPolyMaxVerts) return false;
  const lgl_addr firstVoid = e.poly.voidfirst;
  if (!isnil(firstVoid) || D3DExportActive()) return false;
  point v[kPolyMaxVerts];
  uint8_t flag[kPolyMaxVerts];
  bool anyShown = false;
  for (int32_t i = 0; i < n; ++i) {
    const point p = e.poly.verts[i];  // by value: the record is packed
    if (!TessFinite(p)) return false;
    v[i] = p;
    flag[i] = e.poly.edgeflags[i] != 0 ? 1 : 0;
    anyShown = anyShown || flag[i] != 0;
  }
  if (!anyShown) std::fill(flag, flag + n, uint8_t{0});
  if (!FanConvex(v, n)) return false;

  HideBracket bracket(c, e, true);
  if (HiddenCollect(c)) HideHooks().hide_face_reset();
  EntRecord face;
  TessInitPoly(e, face);
  const lgl_addr layer = e.layer;
  face.layer = layer;
  mat4 ident;
  setident(ident);
  face.matrix = ident;
  face.poly.voidfirst = NilAddr();
  face.poly.voidlast = NilAddr();
  face.poly.nverts = 3;
  for (int32_t i = 1; i + 1 < n && Interrupted(c) == 0; ++i) {
    face.poly.verts[0] = v[0];
    face.poly.verts[1] = v[i];
    face.poly.verts[2] = v[i + 1];
    face.poly.edgeflags[0] = i == 1 ? flag[0] : 0;
    face.poly.edgeflags[1] = flag[i];
    face.poly.edgeflags[2] = i + 2 == n ? flag[n - 1] : 0;
    cb(c, face, face, 0, 0, 0, &m);
  }
  return true;
}

}  // namespace

void tess_polygon(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t split) {
  if (split && TessSplitConvex(c, e, m, cb)) return;
  // The mesher reads the copy, never the caller's record: it keeps the
  // vertices, edge flags and the void chain of the source.
  EntRecord copy = e;
  ent_props_copy(e, copy);
  HideBracket bracket(c, copy, true);
  if (HiddenCollect(c)) HideHooks().hide_face_reset();
  PolyInfoMesh(copy, false, cb, false, m, c);
}

void tess_slab_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  SlabOut out(c, e, m, cb, normals);
  SlabRing base;
  const point top = e.poly.top;
  if (!SlabRingRead(e, base) || !TessFinite(top) || !TessFinite(out.T)) return;
  out.E = SlabSub(top, base.v[0]);
  const point E = out.E;
  HideBracket bracket(c, e, true);
  if (HiddenCollect(c)) HideHooks().hide_face_reset();
  SlabRingOrient(base, E, true);
  point N;
  poly_normal(base.v, base.n, N);
  out.topCap = SlabTopSeen(out, base, N);
  out.Walls(base, m);

  // The voids: each one's walls, then (on a second walk, so that no void
  // is held meanwhile) each as a cut-out of the cap. A chain that loops or
  // names a record that is no void ends where it goes wrong.
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  auto eachVoid = [&](auto&& f) {
    ChainWalkGuard guard;
    EntRecord v;
    SlabRing r;
    size_t count = 0;
    for (lgl_addr at = e.poly.voidfirst; space && !isnil(at) && count < kSlabMaxVoids && guard.Visit(at) &&
                                         void_read(v, at, space) && Interrupted(c) == 0;
         at = v.next, ++count) {
      if (!SlabRingRead(v, r)) break;
      SlabRingOrient(r, E, false);
      f(r);
    }
  };
  eachVoid([&](const SlabRing& r) { out.Walls(r, m); });
  if (Interrupted(c) != 0) return;

  // The cap: the base, or the base moved by the extrusion and turned round
  // so that it, too, faces out of the slab.
  const point shift = out.topCap ? E : point{0, 0, 0};
  TessInitNormals(e, out.nrm, 0);
  eachVoid([&](const SlabRing& r) {
    SetPolyRole(out.poly, kPolyRoleCutOut);
    out.poly.poly.nverts = r.n;
    for (int32_t i = 0; i < r.n; ++i) {
      out.poly.poly.verts[i] = SlabAdd(r.v[i], shift);
      out.poly.poly.edgeflags[i] = r.flag[i];
    }
    cb(c, out.poly, out.nrm, 0, 0, 0, &m);
  });
  if (Interrupted(c) != 0) return;
  TessInitNormals(e, out.nrm, normals);
  SetPolyRole(out.poly, kPolyRoleFace);
  const TessFaceWriter w(out.poly, base.n, out.topCap);
  for (int32_t i = 0; i < base.n; ++i) {
    w.Vertex(i, SlabAdd(base.v[i], shift));
    w.Edge(i, base.flag[i]);
  }
  if (normals) TessSetNormals(out.nrm, out.topCap ? point{-N.x, -N.y, -N.z} : N, base.n);
  cb(c, out.poly, out.nrm, 1, 0, normals, &m);
}

}  // namespace krvn
