// The view-dependent variants of the curved solids, used while a
// hidden-line run or the quick shader tessellates with the view in the
// caller's transform. Variant C drops the facets of a closed solid that
// face away from the viewer and keeps visible every edge between an
// emitted and a dropped facet. Variant B hides the generator edges and
// emits the silhouette lines as thin faces of one visible edge. Both emit
// the plain tessellators' geometry; the placement's handedness enters only
// through the negate flag of the facing tests, never by reversing faces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/vectors.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tess_rings.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

namespace {

constexpr double kVariantSilFullTurnTol = 0.001;
constexpr double kVariantTorusFullTurnTol = 0.05;

struct VariantOut : TessEntityOut {
  bool negate;
  uint8_t solid;

  VariantOut(PipeCtx& ctx, const EntRecord& e, const mat4& m, TessCallback f, uint8_t nf, uint8_t closed)
      : TessEntityOut(ctx, e, m, f, nf), negate(TessNegate(e) != 0), solid(closed) {}

  bool Keeps(const point& p, const point& q, const point& r) const { return poly_notback(p, q, r, T, negate); }
  int32_t Facing(const point& p, const point& q, const point& r) const { return poly_facing(p, q, r, T, negate); }

  // nv may be null when no normals go with the face.
  void Emit(const point* v, const uint8_t* flags, int32_t n, const point* nv, uint8_t curved) {
    TessSetFace(poly, v, flags, n);
    const uint8_t withNormals = normals && nv ? normals : 0;
    if (withNormals) {
      nrm.poly.nverts = n;
      for (int32_t i = 0; i < n; ++i) nrm.poly.verts[i] = nv[i];
    }
    cb(c, poly, nrm, solid, curved, withNormals, &T);
  }
  // A silhouette piece: not solid, not curved, no normals.
  void EmitPiece(const point* v, const uint8_t* flags, int32_t n) {
    TessSetFace(poly, v, flags, n);
    cb(c, poly, nrm, 0, 0, 0, &T);
  }
};

point VariantOnCircle(double r, double a, double z) { return point{r * std::cos(a), r * std::sin(a), z}; }
point VariantMid(const point& a, const point& b) {
  return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}
point VariantCross(const point& u, const point& v) {
  return point{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
point VariantSub(const point& a, const point& b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }

bool VariantCountOk(int32_t n) { return n <= kTessMaxDivisions; }

void VariantFill(point* out, const point& v, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = v;
}

// Caps of a cylinder-like solid from its ring at z = 0, both with every
// edge visible, neither turned round; emitted when the caller's test says.
void VariantCylinderCaps(VariantOut& out, const point* ring, int32_t k, double h, bool bottom, bool top) {
  point v[kTessCapRing], nv[kTessCapRing];
  uint8_t all[kTessCapRing];
  std::fill(all, all + k, uint8_t{1});
  if (bottom) {
    VariantFill(nv, point{0, 0, -h}, k);
    out.Emit(ring, all, k, nv, 0);
  }
  if (top) {
    for (int32_t i = 0; i < k; ++i) v[i] = point{ring[i].x, ring[i].y, h};
    VariantFill(nv, point{0, 0, h}, k);
    out.Emit(v, all, k, nv, 0);
  }
}

void VariantChord(VariantOut& out, const point* ring, int32_t k, double h) {
  const point q0 = ring[0], q1 = ring[k - 1];
  const point chord[4] = {q0, q1, {q1.x, q1.y, h}, {q0.x, q0.y, h}};
  const uint8_t all[4] = {1, 1, 1, 1};
  point n, nv[4];
  crossprod(chord[0], chord[2], chord[1], n);
  VariantFill(nv, n, 4);
  out.Emit(chord, all, 4, nv, 0);
}

}  // namespace

// ---- variant C -------------------------------------------------------------------------

void tess_cylinder_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntCylinder cy = e.cyl;
  if (!TessFinite(cy.radius) || !TessFinite(cy.height) || !TessSweepUsable(cy.startang, cy.endang)) return;
  VariantOut out(c, e, m, cb, normals, cy.closed);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const int32_t n = std::min(TessDivisions(c, cy.divs), kTessCapRing - 1);
  const double s = kTessTwoPi / n, cs = std::cos(s), sn = std::sin(s);
  const double r = cy.radius, h = cy.height, start = cy.startang, end = cy.endang;
  const double limit = end - 1.01 * s;
  auto rot = [&](const point& p) { return point{p.x * cs - p.y * sn, p.y * cs + p.x * sn, p.z}; };
  auto up = [h](const point& p) { return point{p.x, p.y, h}; };
  auto keeps = [&](const point& A, const point& B) { return out.Keeps(A, up(B), B); };
  point ring[kTessCapRing];
  int32_t k = 0;
  point A = VariantOnCircle(r, start, 0);
  ring[k++] = A;
  uint8_t flags[4] = {1, 0, 1, 1};
  auto facet = [&](const point& B) {
    const point v[4] = {A, B, up(B), up(A)};
    const point nv[4] = {{A.x, A.y, 0}, {B.x, B.y, 0}, {B.x, B.y, 0}, {A.x, A.y, 0}};
    out.Emit(v, flags, 4, nv, 1);
  };
  bool prevEmitted = true;
  double a = start;
  for (int32_t steps = 0; a < limit && steps < kTessCapRing - 1; ++steps) {
    const point B = rot(A);
    const bool keep = keeps(A, B);
    const bool nextKeeps = keeps(B, rot(B));
    if (steps == 0)
      flags[1] = nextKeeps ? 0 : 1;
    else if (a + s >= limit)
      flags[1] = 0;
    else
      flags[1] = !prevEmitted || !nextKeeps ? 1 : 0;
    if (keep) facet(B);
    prevEmitted = keep;
    if (k < kTessCapRing) ring[k++] = B;
    A = B;
    a += s;
  }
  if (k < kTessCapRing) {
    const point B = VariantOnCircle(r, end, 0);
    ring[k++] = B;
    flags[1] = 1;
    if (keeps(A, B)) facet(B);
  }
  const bool few = k < 3;
  VariantCylinderCaps(out, ring, k, h, few || out.Keeps(ring[0], ring[1], ring[2]),
                      few || out.Keeps(ring[2], ring[1], ring[0]));
  if (std::fabs(end - start - kTessTwoPi) > 1e-12) VariantChord(out, ring, k, h);
}

void tess_cone_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntCone co = e.cone;
  if (!TessFinite(co.radius) || !TessFinite(co.apex) || !TessSweepUsable(co.startang, co.endang)) return;
  VariantOut out(c, e, m, cb, normals, co.closed);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const int32_t n = std::min(TessDivisions(c, co.divs), kTessCapRing - 1);
  const double s = kTessTwoPi / n, cs = std::cos(s), sn = std::sin(s);
  const double R = co.radius, start = co.startang, end = co.endang;
  const point P = co.apex;
  point ring[kTessCapRing];
  uint8_t ringFlags[kTessCapRing] = {};
  int32_t k = 0;
  point A = VariantOnCircle(R, start, 0);
  ring[k++] = A;
  uint8_t flags[3] = {1, 1, 1};
  auto normalAt = [&](const point& X) { return VariantCross(point{-X.y, X.x, 0}, VariantSub(P, X)); };
  // The base edge under each side triangle shows where the side is dropped.
  int32_t under = 0;
  auto facet = [&](const point& B) {
    const bool keep = out.Keeps(P, B, A);
    if (under < kTessCapRing) ringFlags[under] = keep ? 0 : 1;
    ++under;
    if (!keep) return;
    const point v[3] = {A, B, P};
    const point nv[3] = {normalAt(A), normalAt(B), P};
    out.Emit(v, flags, 3, nv, 1);
  };
  double a = start;
  for (int32_t steps = 0; a < end - s - kTessStepRounding && steps < kTessCapRing - 1; ++steps) {
    const point B = point{A.x * cs - A.y * sn, A.y * cs + A.x * sn, 0};
    if (k < kTessCapRing) ring[k++] = B;
    facet(B);
    flags[2] = 0;
    A = B;
    a += s;
  }
  const point B = VariantOnCircle(R, end, 0);
  if (k < kTessCapRing) ring[k++] = B;
  flags[0] = flags[1] = flags[2] = 1;
  facet(B);
  ringFlags[k - 1] = 1;
  if (!co.closed) return;
  if (out.Keeps(ring[0], ring[k / 3], ring[2 * k / 3])) {
    point nv[kTessCapRing];
    VariantFill(nv, point{0, 0, -1}, k);
    out.Emit(ring, ringFlags, k, nv, 0);
  }
  if (std::fabs(end - start - kTessTwoPi) > 1e-12) {
    const point tri[3] = {ring[0], ring[k - 1], P};
    const uint8_t all[3] = {1, 1, 1};
    point nv[3];
    VariantFill(nv, VariantCross(VariantSub(ring[k - 1], ring[0]), VariantSub(P, ring[0])), 3);
    out.Emit(tri, all, 3, nv, 0);
  }
}

void tess_tcone_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntTruncCone tc = e.tcone;
  if (!TessFinite(tc.radius1) || !TessFinite(tc.radius2) || !TessFinite(tc.topcentre) ||
      !TessSweepUsable(tc.startang, tc.endang))
    return;
  VariantOut out(c, e, m, cb, normals, tc.closed);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  double start = tc.startang, end = tc.endang;
  fixangs(start, end);
  const int32_t n = std::min(TessDivisions(c, tc.divs), kTessCapRing - 1);
  const double s = kTessTwoPi / n, cs = std::cos(s), sn = std::sin(s);
  const double Rb = tc.radius1, Rt = tc.radius2;
  const point Q = tc.topcentre;
  auto rot = [&](const point& p) { return point{p.x * cs - p.y * sn, p.y * cs + p.x * sn, p.z}; };
  point base[kTessCapRing], top[kTessCapRing];
  int32_t k = 0;
  point A = VariantOnCircle(Rb, start, 0), off = VariantOnCircle(Rt, start, 0);
  point C{Q.x + off.x, Q.y + off.y, Q.z};
  base[k] = A;
  top[k++] = C;
  uint8_t flags[4] = {1, 0, 1, 1};
  auto normalAt = [&](const point& X, const point& Y) { return VariantCross(point{-X.y, X.x, 0}, VariantSub(Y, X)); };
  auto facet = [&](const point& B, const point& D) {
    if (!out.Keeps(A, D, B)) return;
    const point v[4] = {A, B, D, C};
    const point na = normalAt(A, C), nb = normalAt(B, D);
    const point nv[4] = {na, nb, nb, na};
    out.Emit(v, flags, 4, nv, 1);
  };
  double a = start;
  for (int32_t steps = 0; (end - s) - a > 1e-4 && steps < kTessCapRing - 1; ++steps) {
    const point B = rot(A);
    off = rot(off);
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
  const point B = VariantOnCircle(Rb, end, 0);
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
  if (out.Keeps(base[0], base[k / 3], base[2 * k / 3])) {
    VariantFill(nv, point{0, 0, -1}, k);
    out.Emit(base, capFlags, k, nv, 0);
  }
  if (out.Keeps(top[2 * k / 3], top[k / 3], top[0])) {
    VariantFill(nv, point{0, 0, 1}, k);
    out.Emit(top, capFlags, k, nv, 0);
  }
  if (std::fabs(end - start - kTessTwoPi) > 1e-12) {
    const point face[4] = {base[0], base[k - 1], top[k - 1], top[0]};
    const uint8_t all[4] = {1, 1, 1, 1};
    VariantFill(nv, VariantCross(VariantSub(base[k - 1], base[0]), VariantSub(top[0], base[0])), 4);
    out.Emit(face, all, 4, nv, 0);
  }
}

namespace {

// The division counts of a torus as its plain tessellator takes them.
bool VariantTorusCounts(const PipeCtx& c, const EntTorus& to, int32_t& n1, int32_t& n2) {
  n1 = to.divs1;
  n2 = to.divs2;
  if (UseDrawingDivisions(c)) {
    n1 = Divisions(c);
    n2 = std::max(Divisions(c) / 2, ContextMinDivisions(c));
  }
  n1 = n1 > 0 ? n1 : kTessMinDivisions;
  n2 = n2 > 0 ? n2 : kTessMinDivisions;
  return VariantCountOk(n1) && VariantCountOk(n2);
}

bool VariantTorusUsable(const EntTorus& to) {
  return TessFinite(to.radius1) && TessFinite(to.radius2) && TessSweepUsable(to.startang1, to.endang1) &&
         TessSweepUsable(to.startang2, to.endang2);
}

point VariantTubeNormal(double R, const point& p) {
  const double len = std::hypot(p.x, p.y);
  if (len <= 0) return p;
  return point{p.x - R * p.x / len, p.y - R * p.y / len, p.z};
}

// Walks the tube's rings as the plain torus does; band(ringRadius, height,
// previous ring radius, previous height, first emitted band, band at the
// tube's end) for each band after the first ring.
template <typename Band>
void VariantTorusWalk(PipeCtx& c, const EntTorus& to, double s2, RingWalker& ring, Band band) {
  const double R = to.radius1, r = to.radius2;
  bool first = true;
  int32_t emitted = 0;
  double prr = 0, pz = 0;
  auto step = [&](double p, bool last) {
    const double rr = R + r * std::cos(p), z = r * std::sin(p);
    if (first)
      torus_ring(ring, rr, z, false, WholeFacets([](const RingFacet&) {}));
    else
      band(rr, z, prr, pz, emitted++ == 0, last);
    prr = rr;
    pz = z;
    first = false;
  };
  double p = to.startang2;
  const int32_t maxRings = static_cast<int32_t>(std::max(0.0, (to.endang2 - p) / s2)) + 2;
  for (int32_t i = 0; i < maxRings && p < to.endang2 - s2 + 1e-12 && Interrupted(c) == 0; ++i) {
    step(p, false);
    p += s2;
    TessPollBreak(c);
  }
  if (Interrupted(c) == 0) step(to.endang2, true);
}

}  // namespace

void tess_torus_cull(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntTorus to = e.torus;
  int32_t n1 = 0, n2 = 0;
  if (!VariantTorusUsable(to) || !VariantTorusCounts(c, to, n1, n2)) return;
  VariantOut out(c, e, m, cb, normals, TorusClosed(e));
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const double R = to.radius1, s1 = kTessTwoPi / n1, s2 = kTessTwoPi / n2;
  RingWalker ring(to.startang1, to.endang1, s1, true);
  const bool full = std::fabs(to.endang1 - to.startang1 - kTessTwoPi) <= kVariantTorusFullTurnTol;
  std::vector<uint8_t> keptBelow(static_cast<size_t>(std::max(0.0, (to.endang1 - to.startang1) / s1)) + 4, 0);
  VariantTorusWalk(c, to, s2, ring, [&](double rr, double z, double prr, double pz, bool firstBand, bool) {
    bool prevKept = false;
    torus_ring(ring, rr, z, true, WholeFacets([&](const RingFacet& f) {
      const size_t col = static_cast<size_t>(f.column);
      const bool keep = out.Keeps(f.cur, f.kept, f.old);
      const bool below = col < keptBelow.size() && keptBelow[col] != 0;
      uint8_t flags[4] = {1, 1, static_cast<uint8_t>(firstBand || !below ? 1 : 0), 1};
      if (f.column == 0) {
        // The facet before the start is the one that ends the turn.
        const double a = to.endang1 - s1;
        const bool wrapKeeps = full && out.Keeps(VariantOnCircle(rr, a, z), VariantOnCircle(prr, to.endang1, pz),
                                                 VariantOnCircle(prr, a, pz));
        flags[3] = wrapKeeps ? 0 : 1;
      } else {
        flags[3] = prevKept ? 0 : 1;
      }
      if (keep || below) {
        const point v[4] = {f.cur, f.next, f.kept, f.old};
        point nv[4];
        for (int i = 0; i < 4; ++i) nv[i] = VariantTubeNormal(R, v[i]);
        out.Emit(v, flags, 4, nv, 1);
      }
      if (col < keptBelow.size()) keptBelow[col] = keep ? 1 : 0;
      prevKept = keep;
    }));
  });
}

// ---- variant B -------------------------------------------------------------------------

void tess_cylinder_sil(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntCylinder cy = e.cyl;
  if (!TessFinite(cy.radius) || !TessFinite(cy.height) || !TessSweepUsable(cy.startang, cy.endang)) return;
  VariantOut out(c, e, m, cb, normals, cy.closed);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const int32_t n = std::min(TessDivisions(c, cy.divs), kTessCapRing - 1);
  const double s = kTessTwoPi / n, cs = std::cos(s), sn = std::sin(s);
  const double r = cy.radius, h = cy.height, start = cy.startang, end = cy.endang;
  const bool closed = cy.closed != 0;
  const bool full = std::fabs(end - start - kTessTwoPi) <= kVariantSilFullTurnTol;
  auto up = [h](const point& p) { return point{p.x, p.y, h}; };
  auto facing = [&](const point& A, const point& B) { return out.Facing(A, up(B), B); };
  point ring[kTessCapRing];
  int32_t k = 0;
  point A = VariantOnCircle(r, start, 0);
  ring[k++] = A;
  int32_t t = facing(VariantOnCircle(r, start - s, 0), A);
  double g1 = start, g2 = start;
  const uint8_t rim = closed ? 0 : 1;
  uint8_t flags[4] = {rim, 0, rim, static_cast<uint8_t>(full ? 0 : 1)};
  double a = start;
  auto facet = [&](const point& B) {
    const int32_t cls = facing(A, B);
    if (t < 1 && cls >= 1) g1 = a;
    if (t >= 1 && cls < 1) g2 = a;
    if (!closed || cls >= 0) {
      const point v[4] = {A, B, up(B), up(A)};
      const point nv[4] = {{A.x, A.y, 0}, {B.x, B.y, 0}, {B.x, B.y, 0}, {A.x, A.y, 0}};
      out.Emit(v, flags, 4, nv, 1);
    }
    t = cls;
    flags[3] = 0;
  };
  for (int32_t steps = 0; a < end - 1.1 * s && steps < kTessCapRing - 1; ++steps) {
    const point B = point{A.x * cs - A.y * sn, A.y * cs + A.x * sn, 0};
    if (k < kTessCapRing) ring[k++] = B;
    facet(B);
    A = B;
    a += s;
  }
  const point B = VariantOnCircle(r, end, 0);
  if (k < kTessCapRing) ring[k++] = B;
  flags[1] = full ? 0 : 1;
  facet(B);
  if (closed) {
    VariantCylinderCaps(out, ring, k, h, true, true);
    if (std::fabs(end - start - kTessTwoPi) > 1e-12) VariantChord(out, ring, k, h);
  }
  const uint8_t silFlags[3] = {1, 0, 0};
  const point s1[3] = {VariantOnCircle(r, g1, 0), VariantOnCircle(r, g1, h),
                       VariantMid(VariantOnCircle(r, g1, 0), VariantOnCircle(r, g1 + s, h))};
  out.EmitPiece(s1, silFlags, 3);
  const point s2[3] = {VariantOnCircle(r, g2, 0), VariantOnCircle(r, g2, h),
                       VariantMid(VariantOnCircle(r, g2, 0), VariantOnCircle(r, g2 - s, h))};
  out.EmitPiece(s2, silFlags, 3);
}

void tess_cone_sil(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntCone co = e.cone;
  if (!TessFinite(co.radius) || !TessFinite(co.apex) || !TessSweepUsable(co.startang, co.endang)) return;
  VariantOut out(c, e, m, cb, normals, co.closed);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const int32_t n = std::min(TessDivisions(c, co.divs), kTessCapRing - 1);
  const double s = kTessTwoPi / n, cs = std::cos(s), sn = std::sin(s);
  const double R = co.radius, start = co.startang, end = co.endang;
  const point P = co.apex;
  const bool closed = co.closed != 0;
  const bool full = std::fabs(end - start - kTessTwoPi) <= kVariantSilFullTurnTol;
  point ring[kTessCapRing];
  int32_t k = 0;
  point A = VariantOnCircle(R, start, 0);
  ring[k++] = A;
  int32_t t = out.Facing(P, A, VariantOnCircle(R, start - s, 0));
  double g1 = start, g2 = start;
  uint8_t flags[3] = {1, 0, static_cast<uint8_t>(full ? 0 : 1)};
  auto normalAt = [&](const point& X) { return VariantCross(point{-X.y, X.x, 0}, VariantSub(P, X)); };
  double a = start;
  auto facet = [&](const point& B) {
    const int32_t cls = out.Facing(P, B, A);
    if (t < 1 && cls >= 1) g1 = a;
    if (t >= 1 && cls < 1) g2 = a;
    if (!closed || cls >= 0) {
      const point v[3] = {A, B, P};
      const point nv[3] = {normalAt(A), normalAt(B), P};
      out.Emit(v, flags, 3, nv, 1);
    }
    t = cls;
    flags[2] = 0;
  };
  for (int32_t steps = 0; a < end - 1.1 * s && steps < kTessCapRing - 1; ++steps) {
    const point B = point{A.x * cs - A.y * sn, A.y * cs + A.x * sn, 0};
    if (k < kTessCapRing) ring[k++] = B;
    facet(B);
    A = B;
    a += s;
  }
  const point B = VariantOnCircle(R, end, 0);
  if (k < kTessCapRing) ring[k++] = B;
  flags[1] = full ? 0 : 1;
  facet(B);
  if (closed) {
    point nv[kTessCapRing];
    uint8_t all[kTessCapRing];
    std::fill(all, all + k, uint8_t{1});
    VariantFill(nv, point{0, 0, -1}, k);
    out.Emit(ring, all, k, nv, 0);
    if (std::fabs(end - start - kTessTwoPi) > 1e-12) {
      const point tri[3] = {ring[0], ring[k - 1], P};
      VariantFill(nv, VariantCross(VariantSub(ring[k - 1], ring[0]), VariantSub(P, ring[0])), 3);
      out.Emit(tri, all, 3, nv, 0);
    }
  }
  const uint8_t silFlags[3] = {1, 0, 0};
  const point s1[3] = {VariantOnCircle(R, g1, 0), P, VariantOnCircle(R, g1 + s, 0)};
  out.EmitPiece(s1, silFlags, 3);
  const point s2[3] = {VariantOnCircle(R, g2, 0), P, VariantOnCircle(R, g2 - s, 0)};
  out.EmitPiece(s2, silFlags, 3);
}

void tess_torus_sil(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntTorus to = e.torus;
  int32_t n1 = 0, n2 = 0;
  if (!VariantTorusUsable(to) || !VariantTorusCounts(c, to, n1, n2)) return;
  const uint8_t closed = TorusClosed(e);
  VariantOut out(c, e, m, cb, normals, closed);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const double R = to.radius1, s1 = kTessTwoPi / n1, s2 = kTessTwoPi / n2;
  RingWalker ring(to.startang1, to.endang1, s1, true);
  const bool fullAxis = std::fabs(to.endang1 - to.startang1 - kTessTwoPi) <= kVariantTorusFullTurnTol;
  const bool fullTube = std::fabs(to.endang2 - to.startang2 - kTessTwoPi) <= kVariantTorusFullTurnTol;
  struct Piece {
    point v[4];
  };
  std::vector<Piece> pieces;
  VariantTorusWalk(c, to, s2, ring, [&](double rr, double z, double prr, double pz, bool firstBand, bool lastBand) {
    int32_t t = 0;
    if (fullAxis) {
      const double a = to.endang1 - s1;
      t = out.Facing(VariantOnCircle(rr, a, z), VariantOnCircle(prr, to.endang1, pz), VariantOnCircle(prr, a, pz));
    }
    torus_ring(ring, rr, z, true, WholeFacets([&](const RingFacet& f) {
      const int32_t cls = out.Facing(f.cur, f.kept, f.old);
      if (f.column == 0 && !fullAxis) t = cls;
      if ((t < 1 && cls >= 1) || (t >= 1 && cls < 1))
        pieces.push_back(Piece{{VariantMid(f.old, f.kept), VariantMid(f.cur, f.next), f.cur, f.old}});
      t = cls;
      if (closed && cls < 0) return;
      const uint8_t flags[4] = {
          static_cast<uint8_t>(!fullTube && lastBand ? 1 : 0),
          static_cast<uint8_t>(!fullAxis && f.last ? 1 : 0),
          static_cast<uint8_t>(!fullTube && firstBand ? 1 : 0),
          static_cast<uint8_t>(!fullAxis && f.column == 0 ? 1 : 0),
      };
      const point v[4] = {f.cur, f.next, f.kept, f.old};
      point nv[4];
      for (int i = 0; i < 4; ++i) nv[i] = VariantTubeNormal(R, v[i]);
      out.Emit(v, flags, 4, nv, 1);
    }));
  });
  if (normals) return;
  const uint8_t pieceFlags[4] = {0, 0, 1, 0};
  for (const Piece& p : pieces) out.EmitPiece(p.v, pieceFlags, 4);
}

}  // namespace krvn
