// Cylinders, cones and truncated cones: a ring of side facets around the
// entity's own z axis, caps when the solid is closed, and one closing face
// across the cut of a partial sweep. Ring points come by rotating the
// previous point by the step; the last point of a sweep comes from the end
// angle itself.
#include <algorithm>
#include <cmath>

#include "geometry/vectors.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

namespace {

constexpr double kSweptWalkTol = 1e-4;
constexpr double kSweptFullTurnTol = 1e-12;

// The step count of a swept solid, held to 255 so that its cap ring (the
// first point and one per step) fits 256 points.
int32_t SweptDivisions(const PipeCtx& c, int32_t own) {
  return std::min(TessDivisions(c, own), kTessCapRing - 1);
}

point SweptRotate(const point& p, double cs, double sn) { return point{p.x * cs - p.y * sn, p.y * cs + p.x * sn, p.z}; }

point SweptCross(const point& u, const point& v) {
  return point{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
point SweptSub(const point& a, const point& b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }

struct SweptOut : TessEntityOut {
  bool mirrored;

  SweptOut(PipeCtx& ctx, const EntRecord& e, const mat4& m, TessCallback f, uint8_t nf)
      : TessEntityOut(ctx, e, m, f, nf), mirrored(TessMirrored(e)) {}

  // reverse: the face is first turned round (ent_reverse) once, then once
  // more for a mirrored placement.
  void Emit(const point* v, const uint8_t* flags, int32_t n, const point* nv, bool reverse, uint8_t curved) {
    const bool turned = reverse != mirrored;
    if (turned)
      TessSetFaceReversed(poly, v, flags, n);
    else
      TessSetFace(poly, v, flags, n);
    if (normals) {
      nrm.poly.nverts = n;
      for (int32_t i = 0; i < n; ++i) nrm.poly.verts[i] = nv[turned ? n - 1 - i : i];
    }
    cb(c, poly, nrm, 1, curved, normals, &T);
  }

  // The face and its normals written in place, vertex by vertex.
  TessFaceWriter Face(int32_t n, bool reverse) { return TessFaceWriter(poly, n, reverse != mirrored); }
  TessFaceWriter Normals(int32_t n, bool reverse) { return TessFaceWriter(nrm, n, reverse != mirrored); }
  void Send(uint8_t curved) { cb(c, poly, nrm, 1, curved, normals, &T); }
};

bool SweptFullTurn(double start, double end) { return std::fabs(end - start - kTessTwoPi) <= kSweptFullTurnTol; }

void SweptFill(point* out, const point& v, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = v;
}

}  // namespace

void tess_cylinder(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntCylinder cy = e.cyl;
  if (!TessFinite(cy.radius) || !TessFinite(cy.height) || !TessSweepUsable(cy.startang, cy.endang)) return;
  SweptOut out(c, e, m, cb, normals);
  if (!TessFinite(out.T)) return;
  struct Depth {
    PipeCtx& c;
    explicit Depth(PipeCtx& ctx) : c(ctx) { ++NestDepth(c); }
    ~Depth() { --NestDepth(c); }
  } depth(c);
  HideBracket bracket(c, e, true);
  const int32_t n = SweptDivisions(c, cy.divs);
  const double s = kTessTwoPi / n, cs = std::cos(s), sn = std::sin(s);
  const double r = cy.radius, h = cy.height, start = cy.startang, end = cy.endang;
  const bool closed = cy.closed != 0;
  point ring[kTessCapRing];
  int32_t k = 0;
  point A{r * std::cos(start), r * std::sin(start), 0};
  if (closed) ring[k++] = A;
  // The side facets are the hot path: one walk that writes each facet's
  // points straight into the record (a face built on the stack and copied
  // would be read back before its stores complete), normals only when
  // asked for. The last facet ends on the end angle itself.
  double a = start;
  // The step count bounds the walk whatever the angles say.
  for (int32_t steps = 0;; ++steps) {
    const bool stepping = (end - s) - a > kSweptWalkTol && steps < kTessCapRing;
    if (!stepping && std::fabs(a - end) < kSweptWalkTol) break;
    const point B = stepping ? SweptRotate(A, cs, sn) : point{r * std::cos(end), r * std::sin(end), 0};
    if (closed && k < kTessCapRing) ring[k++] = B;
    const TessFaceWriter w = out.Face(4, false);
    w.Vertex(0, A);
    w.Vertex(1, B);
    w.Vertex(2, point{B.x, B.y, h});
    w.Vertex(3, point{A.x, A.y, h});
    w.Edge(0, 1);
    w.Edge(1, stepping ? 0 : 1);
    w.Edge(2, 1);
    w.Edge(3, 1);
    if (out.normals) {
      const TessFaceWriter nw = out.Normals(4, false);
      const point na{A.x, A.y, 0}, nb{B.x, B.y, 0};
      nw.Vertex(0, na);
      nw.Vertex(1, nb);
      nw.Vertex(2, nb);
      nw.Vertex(3, na);
    }
    out.Send(1);
    if (!stepping) break;
    A = B;
    a += s;
  }
  if (!closed || k < 1) return;
  // The caps: the bottom one turned round to face down.
  for (int32_t cap = 0; cap < 2; ++cap) {
    const bool top = cap == 1;
    const double z = top ? h : 0;
    const TessFaceWriter w = out.Face(k, !top);
    for (int32_t i = 0; i < k; ++i) {
      w.Vertex(i, point{ring[i].x, ring[i].y, z});
      w.Edge(i, 0);
    }
    if (out.normals) {
      const TessFaceWriter nw = out.Normals(k, !top);
      const point nn{0, 0, top ? h : -h};
      for (int32_t i = 0; i < k; ++i) nw.Vertex(i, nn);
    }
    out.Send(0);
  }
  if (!SweptFullTurn(start, end)) {
    const point q0 = ring[0], q1 = ring[k - 1];
    const point chord[4] = {q0, q1, {q1.x, q1.y, h}, {q0.x, q0.y, h}};
    const uint8_t all[4] = {1, 1, 1, 1};
    // The normal is taken on the face as it is handed over (reversed).
    point nn, nv[4];
    crossprod(chord[3], chord[1], chord[2], nn);
    SweptFill(nv, nn, 4);
    out.Emit(chord, all, 4, nv, true, 0);
  }
}

void tess_cone(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntCone co = e.cone;
  if (!TessFinite(co.radius) || !TessFinite(co.apex) || !TessSweepUsable(co.startang, co.endang)) return;
  SweptOut out(c, e, m, cb, normals);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const int32_t n = SweptDivisions(c, co.divs);
  const double s = kTessTwoPi / n, cs = std::cos(s), sn = std::sin(s);
  const double R = co.radius, start = co.startang, end = co.endang;
  const point P = co.apex;
  point ring[kTessCapRing];
  int32_t k = 0;
  point A{R * std::cos(start), R * std::sin(start), 0};
  ring[k++] = A;
  uint8_t flags[3] = {1, 1, 1};
  auto normalAt = [&](const point& X) { return SweptCross(point{-X.y, X.x, 0}, SweptSub(P, X)); };
  auto facet = [&](const point& B) {
    const point v[3] = {A, B, P};
    const point nv[3] = {normalAt(A), normalAt(B), P};
    out.Emit(v, flags, 3, nv, false, 1);
  };
  double a = start;
  for (int32_t steps = 0; a < end - s - kTessStepRounding && steps < kTessCapRing; ++steps) {
    const point B = SweptRotate(A, cs, sn);
    if (k < kTessCapRing) ring[k++] = B;
    facet(B);
    flags[2] = 0;
    A = B;
    a += s;
  }
  const point B{R * std::cos(end), R * std::sin(end), 0};
  if (k < kTessCapRing) ring[k++] = B;
  flags[0] = flags[1] = flags[2] = 1;
  facet(B);
  if (!co.closed) return;
  uint8_t capFlags[kTessCapRing] = {};
  capFlags[k - 1] = 1;
  point nv[kTessCapRing];
  SweptFill(nv, point{0, 0, -1}, k);
  out.Emit(ring, capFlags, k, nv, true, 0);
  if (!SweptFullTurn(start, end)) {
    const point tri[3] = {ring[0], ring[k - 1], P};
    const uint8_t all[3] = {1, 1, 1};
    SweptFill(nv, SweptCross(SweptSub(ring[k - 1], ring[0]), SweptSub(P, ring[0])), 3);
    out.Emit(tri, all, 3, nv, false, 0);
  }
}

void tess_tcone(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntTruncCone tc = e.tcone;
  if (!TessFinite(tc.radius1) || !TessFinite(tc.radius2) || !TessFinite(tc.topcentre) ||
      !TessSweepUsable(tc.startang, tc.endang))
    return;
  SweptOut out(c, e, m, cb, normals);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  double start = tc.startang, end = tc.endang;
  fixangs(start, end);
  const int32_t n = SweptDivisions(c, tc.divs);
  const double s = kTessTwoPi / n, cs = std::cos(s), sn = std::sin(s);
  const double Rb = tc.radius1, Rt = tc.radius2;
  const point Q = tc.topcentre;
  point base[kTessCapRing], top[kTessCapRing];
  int32_t k = 0;
  point A{Rb * std::cos(start), Rb * std::sin(start), 0};
  point off{Rt * std::cos(start), Rt * std::sin(start), 0};
  point C{Q.x + off.x, Q.y + off.y, Q.z};
  base[k] = A;
  top[k++] = C;
  uint8_t flags[4] = {1, 0, 1, 1};
  auto normalAt = [&](const point& X, const point& Y) { return SweptCross(point{-X.y, X.x, 0}, SweptSub(Y, X)); };
  auto facet = [&](const point& B, const point& D) {
    const point v[4] = {A, B, D, C};
    const point na = normalAt(A, C), nb = normalAt(B, D);
    const point nv[4] = {na, nb, nb, na};
    out.Emit(v, flags, 4, nv, false, 1);
  };
  double a = start;
  for (int32_t steps = 0; (end - s) - a > kSweptWalkTol && steps < kTessCapRing; ++steps) {
    const point B = SweptRotate(A, cs, sn);
    off = SweptRotate(off, cs, sn);
    const point D{Q.x + off.x, Q.y + off.y, Q.z};
    if (k < kTessCapRing) {
      base[k] = B;
      top[k++] = D;
    }
    facet(B, D);
    A = B;
    C = D;
    a += s;
  }
  const point B{Rb * std::cos(end), Rb * std::sin(end), 0};
  const point D{Q.x + Rt * std::cos(end), Q.y + Rt * std::sin(end), Q.z};
  if (k < kTessCapRing) {
    base[k] = B;
    top[k++] = D;
  }
  flags[1] = 1;
  facet(B, D);
  if (!tc.closed) return;
  uint8_t capFlags[kTessCapRing] = {};
  capFlags[k - 1] = 1;
  point nv[kTessCapRing];
  SweptFill(nv, point{0, 0, -1}, k);
  out.Emit(base, capFlags, k, nv, true, 0);
  SweptFill(nv, point{0, 0, 1}, k);
  out.Emit(top, capFlags, k, nv, false, 0);
  if (!SweptFullTurn(start, end)) {
    const point face[4] = {base[0], base[k - 1], top[k - 1], top[0]};
    const uint8_t all[4] = {1, 1, 1, 1};
    SweptFill(nv, SweptCross(SweptSub(base[k - 1], base[0]), SweptSub(top[0], base[0])), 4);
    out.Emit(face, all, 4, nv, false, 0);
  }
}

}  // namespace krvn
