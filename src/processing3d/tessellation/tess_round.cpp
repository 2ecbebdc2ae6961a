// Spheres (with their domes, bands and wedges) and tori: built ring by
// ring, each new ring joined to the kept one by a band of quads; a pole is
// a ring of one repeated point joined by triangles.
#include <algorithm>
#include <cmath>

#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tess_rings.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

namespace {

constexpr double kRoundPoleTol = 1e-12;
constexpr double kRoundHalfPi = kTessTwoPi / 4;

// The facet emission spheres and tori share:
// the face as built, turned round (so that it runs counter-clockwise seen
// from outside), and once more for a mirrored placement.
struct RoundOut : TessEntityOut {
  bool mirrored;

  RoundOut(PipeCtx& ctx, const EntRecord& e, const mat4& m, TessCallback f, uint8_t nf)
      : TessEntityOut(ctx, e, m, f, nf), mirrored(TessMirrored(e)) {}

  // Writes the facet straight into the record: a face built on the stack
  // and copied for each call costs more than the facet itself. The
  // normals are made from the vertices only when asked for.
  template <typename NormalFn>
  void Quad(const point& a, const point& b, const point& d, const point& f, const uint8_t (&flags)[4],
            NormalFn normalOf) {
    const TessFaceWriter w(poly, 4, !mirrored);
    w.Vertex(0, a);
    w.Vertex(1, b);
    w.Vertex(2, d);
    w.Vertex(3, f);
    for (int32_t i = 0; i < 4; ++i) w.Edge(i, flags[i]);
    if (normals) QuadNormals(a, b, d, f, normalOf);
    cb(c, poly, nrm, 1, 1, normals, &T);
  }
  // Kept out of line: the facet itself stays small enough to be inlined
  // into the ring walk.
  template <typename NormalFn>
  [[gnu::noinline]] void QuadNormals(const point& a, const point& b, const point& d, const point& f,
                                     NormalFn normalOf) {
    const TessFaceWriter nw(nrm, 4, !mirrored);
    nw.Vertex(0, normalOf(a));
    nw.Vertex(1, normalOf(b));
    nw.Vertex(2, normalOf(d));
    nw.Vertex(3, normalOf(f));
  }
  template <typename NormalFn>
  void Triangle(const point& a, const point& b, const point& d, const uint8_t (&flags)[3], NormalFn normalOf) {
    const TessFaceWriter w(poly, 3, !mirrored);
    w.Vertex(0, a);
    w.Vertex(1, b);
    w.Vertex(2, d);
    for (int32_t i = 0; i < 3; ++i) w.Edge(i, flags[i]);
    if (normals) {
      const TessFaceWriter nw(nrm, 3, !mirrored);
      nw.Vertex(0, normalOf(a));
      nw.Vertex(1, normalOf(b));
      nw.Vertex(2, normalOf(d));
    }
    cb(c, poly, nrm, 1, 1, normals, &T);
  }
};

bool RoundCountsUsable(int32_t a, int32_t b) { return a <= kTessMaxDivisions && b <= kTessMaxDivisions; }

}  // namespace

void tess_sphere(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntSphere sp = e.sphere;
  if (!TessFinite(sp.radius) || !TessSweepUsable(sp.startang1, sp.endang1) ||
      !TessSweepUsable(sp.startang2, sp.endang2))
    return;
  const int32_t n1 = TessDivisions(c, sp.divs1), n2 = TessDivisions(c, sp.divs2, true);
  if (!RoundCountsUsable(n1, n2)) return;
  RoundOut out(c, e, m, cb, normals);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const double r = sp.radius, s1 = kTessTwoPi / n1, s2 = kTessTwoPi / n2;
  RingWalker ring(sp.startang1, sp.endang1, s1, false);
  auto position = [](const point& p) { return p; };
  bool first = true, pole = false;
  double b = sp.startang2;
  if (std::fabs(sp.startang2 + kRoundHalfPi - kTessTwoPi) < kRoundPoleTol) {
    ring.Fill(point{0, 0, -r});
    pole = true;
    first = false;
    b += s2;
  }
  const bool north = std::fabs(sp.endang2 - kRoundHalfPi - kTessTwoPi) < kRoundPoleTol;
  auto band = [&](double lat) {
    const bool fromPole = pole;
    sphere_ring(ring, r * std::cos(lat), r * std::sin(lat), !first,
              [&](const point& cur, const point& next, const point& kept, const point& old, int32_t, bool last) {
                if (fromPole) {
                  const uint8_t all[3] = {1, 1, 1};
                  out.Triangle(cur, next, kept, all, position);
                } else {
                  const uint8_t flags[4] = {1, static_cast<uint8_t>(last ? 1 : 0), 1, 1};
                  out.Quad(cur, next, kept, old, flags, position);
                }
              });
    first = pole = false;
  };
  // The latitude walk is bounded by its own step count.
  const int32_t maxBands = static_cast<int32_t>(std::max(0.0, (sp.endang2 - b) / s2)) + 2;
  for (int32_t i = 0; i < maxBands && b <= sp.endang2 - s2 + 1e-12 && Interrupted(c) == 0; ++i) {
    band(b);
    b += s2;
  }
  if (north) {
    const point np{0, 0, r};
    const int32_t last = ring.LastIndex();
    for (int32_t i = 1; i <= last; ++i) {
      const uint8_t ringEdge = i == last ? 1 : static_cast<uint8_t>(AcceptQuads(c) ? 0 : 1);
      const uint8_t flags[3] = {1, ringEdge, 1};
      out.Triangle(np, ring.Kept(i), ring.Kept(i - 1), flags, position);
    }
  } else {
    band(sp.endang2);
  }
}

void tess_torus(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntTorus to = e.torus;
  if (!TessFinite(to.radius1) || !TessFinite(to.radius2) || !TessSweepUsable(to.startang1, to.endang1) ||
      !TessSweepUsable(to.startang2, to.endang2))
    return;
  int32_t n1 = to.divs1, n2 = to.divs2;
  if (UseDrawingDivisions(c)) {
    n1 = Divisions(c);
    n2 = std::max(Divisions(c) / 2, ContextMinDivisions(c));
  }
  n1 = n1 > 0 ? n1 : kTessMinDivisions;
  n2 = n2 > 0 ? n2 : kTessMinDivisions;
  if (!RoundCountsUsable(n1, n2)) return;
  RoundOut out(c, e, m, cb, normals);
  if (!TessFinite(out.T)) return;
  HideBracket bracket(c, e, true);
  const double R = to.radius1, r = to.radius2, s1 = kTessTwoPi / n1, s2 = kTessTwoPi / n2;
  RingWalker ring(to.startang1, to.endang1, s1, true);
  auto tubeNormal = [R](const point& p) {
    const double len = std::hypot(p.x, p.y);
    if (len <= 0) return p;
    return point{p.x - R * p.x / len, p.y - R * p.y / len, p.z};
  };
  bool first = true;
  int32_t emitted = 0;
  auto band = [&](double p) {
    const uint8_t lower = emitted == 0 ? 1 : 0;
    torus_ring(ring, R + r * std::cos(p), r * std::sin(p), !first,
              [&](const point& cur, const point& next, const point& kept, const point& old, int32_t column,
                  bool last) {
                const uint8_t flags[4] = {1, 1, lower, static_cast<uint8_t>(!last && column == 0 ? 1 : 0)};
                out.Quad(cur, next, kept, old, flags, tubeNormal);
              });
    if (!first) ++emitted;
    first = false;
  };
  double p = to.startang2;
  const int32_t maxRings = static_cast<int32_t>(std::max(0.0, (to.endang2 - p) / s2)) + 2;
  for (int32_t i = 0; i < maxRings && p < to.endang2 - s2 + 1e-12 && Interrupted(c) == 0; ++i) {
    band(p);
    p += s2;
    TessPollBreak(c);
  }
  if (Interrupted(c) == 0) band(to.endang2);
}

}  // namespace krvn
