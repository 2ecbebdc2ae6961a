// Surfaces of revolution: each segment of the profile chain (x the
// distance from the axis, y the height along it) swept about the entity's
// own z axis, a bulged segment first cut into chords. A point on the axis
// turns the segment's faces into triangles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "database/poly_vertices.h"
#include "geometry/vectors.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

namespace {

constexpr double kRevAxisTol = 1e-12;
constexpr double kRevEndTol = 1e-12;
// Closure modes: an open profile, a closed one, one closed to the axis.
constexpr int32_t kRevClosedProfile = 1;
constexpr int32_t kRevClosedToAxis = 2;

struct RevolutionOut : TessEntityOut {
  bool mirrored;
  uint8_t solid;
  double step = 0;
  double arcStep = 0;
  // cos and sin of every angle of the sweep, the last the end angle itself
  // (the start angle for a full turn): each profile segment walks the same
  // angles, so they are worked out once per surface.
  std::vector<double> cosines;
  std::vector<double> sines;

  RevolutionOut(PipeCtx& ctx, const EntRecord& e, const mat4& m, TessCallback f, uint8_t nf, uint8_t closedSolid)
      : TessEntityOut(ctx, e, m, f, nf), mirrored(TessMirrored(e)), solid(closedSolid) {
    // Every face has every edge visible, turned round or not: the flags
    // are set once here, and no face writes them again.
    for (int32_t i = 0; i < 4; ++i) poly.poly.edgeflags[i] = 1;
  }

  // A triangle (three points) or a quad, every edge visible.
  void Face(point v0, point v1, point v2) { Write<3>(v0, v1, v2, v2); }
  void Face(point v0, point v1, point v2, point v3) { Write<4>(v0, v1, v2, v3); }

 private:
  template <int32_t n>
  void Write(point v0, point v1, point v2, point v3) {
    const TessFaceWriter w(poly, n, mirrored);
    w.Vertex(0, v0);
    w.Vertex(1, v1);
    w.Vertex(2, v2);
    if constexpr (n == 4) w.Vertex(3, v3);
    if (normals) {
      point nn;
      crossprod(v0, v2, v1, nn);
      TessSetNormals(nrm, nn, n);
    }
    cb(c, poly, nrm, solid, 1, normals, &T);
  }
};

bool RevOnAxis(const point& p) { return std::fabs(p.x) < kRevAxisTol; }
point RevAt(const point& p, double cs, double sn) { return point{p.x * cs, p.x * sn, p.y}; }

// Sweeps the profile segment p-q from the start to the end angle of the
// surface in steps of its division.
void revolve_segment(RevolutionOut& out, point p, point q) {
  const bool pAxis = RevOnAxis(p), qAxis = RevOnAxis(q);
  if (pAxis && qAxis) return;
  const int32_t steps = static_cast<int32_t>(out.cosines.size()) - 1;
  const double* cosines = out.cosines.data();
  const double* sines = out.sines.data();
  // The face shape is the segment's, chosen once: each walk below is then
  // a plain run of faces written straight into the record.
  auto walk = [&](auto face) {
    double bc = cosines[0], bs = sines[0];
    for (int32_t k = 1; k <= steps; ++k) {
      const double ac = cosines[k], as = sines[k];
      face(bc, bs, ac, as);
      bc = ac;
      bs = as;
    }
  };
  if (pAxis)
    walk([&](double bc, double bs, double ac, double as) {
      out.Face(point{0, 0, p.y}, RevAt(q, bc, bs), RevAt(q, ac, as));
    });
  else if (qAxis)
    walk([&](double bc, double bs, double ac, double as) {
      out.Face(RevAt(p, bc, bs), point{0, 0, q.y}, RevAt(p, ac, as));
    });
  else
    walk([&](double bc, double bs, double ac, double as) {
      out.Face(RevAt(p, bc, bs), RevAt(q, bc, bs), RevAt(q, ac, as), RevAt(p, ac, as));
    });
}

// Cuts the bulged profile segment p-q into chords of the profile's arc
// step and sweeps each.
void revolve_arcseg(RevolutionOut& out, const point& p, const point& q, double bulge) {
  point centre;
  double radius, sa, ea;
  bool ccw;
  bulgearc_calc(p, q, bulge, centre, radius, sa, ea, ccw);
  if (!TessFinite(centre) || !TessFinite(radius) || !TessFinite(sa) || !TessFinite(ea)) return;
  if (!ccw) ea -= kTessTwoPi;
  const double span = std::fabs(ea - sa);
  const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(span / out.arcStep - kRevEndTol)));
  if (steps > kTessMaxDivisions) return;
  const double step = ccw ? out.arcStep : -out.arcStep;
  point prev = p;
  for (int32_t k = 1; k <= steps && Interrupted(out.c) == 0; ++k) {
    const double a = sa + k * step;
    const point cur = k == steps ? q : point{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), p.z};
    revolve_segment(out, prev, cur);
    prev = cur;
    TessPollBreak(out.c);
  }
}

}  // namespace

void tess_revolution(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntRevolution rv = e.rev;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !TessFinite(rv.revval1) || !TessFinite(rv.revval2)) return;
  const int32_t n1 = TessDivisions(c, rv.divs1), n2 = TessDivisions(c, rv.divs2);
  if (n1 > kTessMaxDivisions || n2 > kTessMaxDivisions) return;
  const int32_t mode = rv.revflag;
  RevolutionOut out(c, e, m, cb, normals, mode == kRevClosedProfile || mode == kRevClosedToAxis ? 1 : 0);
  if (!TessFinite(out.T)) return;
  out.step = kTessTwoPi / n1;
  out.arcStep = kTessTwoPi / n2;
  double s = rv.revval1, end = rv.revval2;
  const bool fullTurn = samepnt2(point{std::cos(s), std::sin(s), 0}, point{std::cos(end), std::sin(end), 0}, 1e-12);
  // The sweep runs counter-clockwise from the start angle: less than one
  // turn, or exactly one.
  if (fullTurn) {
    end = s + kTessTwoPi;
  } else {
    fixangs(s, end);
  }
  // The number of steps bounds the sweep; the last one ends on the end
  // angle itself (on the start angle for a full turn).
  const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil((end - s) / out.step - kRevEndTol)));
  out.cosines.resize(static_cast<size_t>(steps) + 1);
  out.sines.resize(static_cast<size_t>(steps) + 1);
  // By rotation from the start angle; the last from its own angle.
  const double rc = std::cos(out.step), rs = std::sin(out.step);
  out.cosines[0] = std::cos(s);
  out.sines[0] = std::sin(s);
  for (size_t k = 1; k < static_cast<size_t>(steps); ++k) {
    out.cosines[k] = out.cosines[k - 1] * rc - out.sines[k - 1] * rs;
    out.sines[k] = out.sines[k - 1] * rc + out.cosines[k - 1] * rs;
  }
  const double lastAngle = fullTurn ? s : end;
  out.cosines[static_cast<size_t>(steps)] = std::cos(lastAngle);
  out.sines[static_cast<size_t>(steps)] = std::sin(lastAngle);
  HideBracket bracket(c, e, true);
  struct Depth {
    PipeCtx& c;
    explicit Depth(PipeCtx& ctx) : c(ctx) { ++NestDepth(c); }
    ~Depth() { --NestDepth(c); }
  } depth(c);
  PvertWalk walk(space, rv.vfirst);
  PvertRecord v;
  bool any = false;
  point first{0, 0, 0}, last{0, 0, 0};
  while (Interrupted(c) == 0 && walk.Next(v)) {
    const point p = v.pnt, q = v.nextPnt;
    if (!TessFinite(p) || !TessFinite(q)) break;
    if (!any) first = p;
    any = true;
    last = p;
    if (!v.isLast || mode == kRevClosedProfile) {
      const double bulge = v.bulge;
      if (v.shape == kPvertArc && std::fabs(bulge) >= kPvertMinBulge)
        revolve_arcseg(out, p, q, bulge);
      else
        revolve_segment(out, p, q);
    }
    TessPollBreak(c);
  }
  if (any && mode == kRevClosedToAxis && Interrupted(c) == 0) {
    revolve_segment(out, point{0, first.y, first.z}, first);
    revolve_segment(out, last, point{0, last.y, last.z});
  }
}

}  // namespace krvn
