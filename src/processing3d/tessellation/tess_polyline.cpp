// Polylines. One with a height or a fill goes to the mesh builder, which
// makes its walls, caps and fill with the voids cut out. A flat unfilled
// one is its outline and the outline of each void, segment by segment; a
// bulged segment is cut into steps of the context's division.
#include <algorithm>
#include <cmath>

#include "database/polyline_voids.h"
#include "database/poly_vertices.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

namespace {

constexpr double kPlineEqualHeights = 1e-12;
// A polyline of more boundaries than this is a damaged record.
constexpr int32_t kPlineMaxBounds = 65536;
// The points of one flat arc outline: with the repeat of its end point
// that closes the outline's count, it fills a polygon record.
constexpr int32_t kPlineArcPoints = kPolyMaxVerts - 1;

// Both depth counters raised for as long as the polyline's output runs.
struct PlineDepth {
  PipeCtx& c;
  explicit PlineDepth(PipeCtx& ctx) : c(ctx) {
    ++NestDepth(c);
    ++NestDepth2(c);
  }
  ~PlineDepth() {
    --NestDepth(c);
    --NestDepth2(c);
  }
  PlineDepth(const PlineDepth&) = delete;
  PlineDepth& operator=(const PlineDepth&) = delete;
};

// One boundary's walk: the polygon record and what every segment shares.
struct PlineBound {
  PipeCtx& c;
  TessCallback cb;
  const mat4& T;
  EntRecord poly;
  EntRecord nrm;
  bool walled;
  double base;
  double top;

  PlineBound(PipeCtx& ctx, const EntRecord& pline, const mat4& t, TessCallback f)
      : c(ctx), cb(f), T(t), walled(false), base(0), top(0) {
    TessInitPoly(pline, poly);
    TessInitNormals(pline, nrm, 0);
    const EntPolyline pl = pline.pline;
    base = pl.z1;
    top = pl.z2;
    walled = std::fabs(top - base) > kPlineEqualHeights;
  }

  // The outline of a straight flat segment: p, q and back, the way back
  // not shown; one edge for the hidden-line engine.
  void Segment(point p, point q) {
    const point v[3] = {{p.x, p.y, base}, {q.x, q.y, base}, {p.x, p.y, base}};
    const uint8_t flags[3] = {1, 1, 0};
    TessSetFace(poly, v, flags, 3);
    poly.poly.nverts = HiddenCollect(c) ? 1 : 2;
    SetPolyRole(poly, kPolyRoleOutline);
    SetOpenChain(poly, 1);
    cb(c, poly, nrm, 0, 0, 0, &T);
  }

  // An open outline of the first count points of the record (already
  // written), the last point repeated after them so that the chain's count
  // outside the hidden-line engine names a vertex of the outline.
  void ArcOutline(int32_t count) {
    if (count < 2) return;
    {
      const point copy = poly.poly.verts[count - 1];  // by value: the record is packed
      poly.poly.verts[count] = copy;
    }
    poly.poly.edgeflags[count - 1] = 0;
    poly.poly.edgeflags[count] = 0;
    poly.poly.nverts = HiddenCollect(c) ? count - 1 : count;
    SetPolyRole(poly, kPolyRoleOutline);
    SetOpenChain(poly, 1);
    cb(c, poly, nrm, 0, 0, 0, &T);
  }
};

// The wall of one segment from the base to the top height, every edge
// shown but the one at its start, which shows when asked.
void pline_wallquad(PlineBound& b, point p, point q, uint8_t startEdge, double top, double base) {
  const point v[4] = {{p.x, p.y, base}, {q.x, q.y, base}, {q.x, q.y, top}, {p.x, p.y, top}};
  const uint8_t flags[4] = {1, 1, 1, startEdge};
  TessSetFace(b.poly, v, flags, 4);
  SetPolyRole(b.poly, kPolyRoleFace);
  SetOpenChain(b.poly, 0);
  b.cb(b.c, b.poly, b.nrm, 0, 0, 0, &b.T);
}

// The step count of a bulged segment: walled arcs follow the curve
// quality, flat ones the plain division. A count or factor of 0 or below
// would divide by zero: 3 divisions, factor 1.
double PlineArcStep(const PipeCtx& c, bool walled) {
  int32_t divs = Divisions(c);
  if (divs <= 0) divs = kTessMinDivisions;
  double factor = CurveFactor(c);
  if (!(factor > 0) || !std::isfinite(factor)) factor = 1;
  return walled ? kTessTwoPi / divs / factor : kTessTwoPi / divs;
}

// Cuts the bulged segment p-q into steps: a walled arc gives a wall quad
// per step, only the last showing its start edge; a flat arc gives its
// points as open outlines (each holding what a polygon record holds, the
// next starting where it ended, so that no part of the arc is lost).
void pline_arcseg(PlineBound& b, point p, point q, double bulge) {
  point centre;
  double radius, sa, ea;
  bool ccw;
  bulgearc_calc(p, q, bulge, centre, radius, sa, ea, ccw);
  if (!TessFinite(centre) || !TessFinite(radius) || !TessFinite(sa) || !TessFinite(ea)) return;
  double step = PlineArcStep(b.c, b.walled);
  if (!ccw) {
    ea -= kTessTwoPi;
    step = -step;
  }
  const double span = std::fabs(ea - sa);
  const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(span / std::fabs(step) - kTessStepRounding)));
  if (steps > kTessMaxDivisions) return;
  auto at = [&](double a) { return point{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), p.z}; };
  if (b.walled) {
    point prev = p;
    for (int32_t k = 1; k <= steps && Interrupted(b.c) == 0; ++k) {
      const bool last = k == steps;
      const point cur = last ? at(ea) : at(sa + k * step);
      pline_wallquad(b, prev, cur, last ? 1 : 0, b.top, b.base);
      prev = cur;
      TessPollBreak(b.c);
    }
    return;
  }
  int32_t count = 0;
  auto put = [&](point v) {
    if (count == kPlineArcPoints) {
      b.ArcOutline(count);
      const point last = b.poly.poly.verts[count - 1];  // by value: the record is packed
      b.poly.poly.verts[0] = last;
      b.poly.poly.edgeflags[0] = 1;
      count = 1;
    }
    b.poly.poly.verts[count] = point{v.x, v.y, b.base};
    b.poly.poly.edgeflags[count] = 1;
    ++count;
  };
  put(p);
  for (int32_t k = 1; k < steps && Interrupted(b.c) == 0; ++k) {
    put(at(sa + k * step));
    TessPollBreak(b.c);
  }
  put(at(ea));
  b.ArcOutline(count);
}

}  // namespace

void tess_pline_bound(PipeCtx& c, const EntRecord& bound, const mat4& T, TessCallback cb, uint8_t /*normals*/) {
  TKVAddrSpace* space = AddrSpaceFromId(bound.space);
  if (!space) return;
  PlineBound b(c, bound, T, cb);
  if (!TessFinite(b.base) || !TessFinite(b.top)) return;
  HideBracket bracket(c, bound, b.walled);
  const EntPolyline pl = bound.pline;
  PvertWalk walk(space, lgl_addr{pl.vfirst});
  PvertRecord v;
  while (Interrupted(c) == 0 && walk.Next(v)) {
    const point p = v.pnt, q = v.nextPnt;
    if (!TessFinite(p) || !TessFinite(q)) break;
    if (!v.isLast || pl.closed) {
      const double bulge = v.bulge;
      if (v.shape == kPvertArc && std::fabs(bulge) >= kPvertMinBulge)
        pline_arcseg(b, p, q, bulge);
      else if (b.walled)
        pline_wallquad(b, p, q, 1, b.top, b.base);
      else
        b.Segment(p, q);
    }
    TessPollBreak(c);
  }
}

void tess_polyline(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const mat4 T = TessPlacement(e, m);
  if (!TessFinite(T)) return;
  EntRecord copy = e;
  mat4 ident;
  setident(ident);
  copy.matrix = ident;
  const EntPolyline pl = e.pline;
  if (!TessFinite(pl.z1) || !TessFinite(pl.z2)) return;
  if (std::fabs(pl.z2 - pl.z1) > kPlineEqualHeights || pl.plflag2) {
    PlineDepth depth(c);
    HideBracket bracket(c, copy, true);
    if (HiddenCollect(c)) HideHooks().hide_group_mark(copy);
    PolyInfoMesh(copy, false, cb, false, T, c);
    return;
  }
  bool firstCall = true;
  lgl_addr curVoid = NilAddr(), lastVert = NilAddr(), firstVert = NilAddr();
  for (int32_t bounds = 0;
       bounds < kPlineMaxBounds && Interrupted(c) == 0 && pline_nextbound(firstCall, e, curVoid, lastVert, firstVert);
       ++bounds) {
    EntRecord bound = copy;
    bound.pline.vfirst = firstVert;
    bound.pline.vlast = lastVert;
    PlineDepth depth(c);
    tess_pline_bound(c, bound, T, cb, normals);
  }
}

}  // namespace krvn
