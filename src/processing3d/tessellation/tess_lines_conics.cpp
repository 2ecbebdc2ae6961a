// 2D lines, circles, arcs and ellipses, 3D lines and 3D arcs. A 2D shape
// whose base and top heights differ stands as a vertical surface between
// them; with equal heights it stays an outline (or, for the hidden-line
// engine's solid modes, a filled disc). Circles and ellipses build a
// temporary cylinder or 3D arc and hand it on.
#include <cmath>

#include "database/entity_init.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

namespace {

constexpr double kConicsEqualHeights = 1e-12;
constexpr double kConicsFullTurnTol = 1e-12;

// The temporary record of a circle or an ellipse: kind 14 with the
// source's properties, its address and space, and the given placement.
void ConicTemporary(const EntRecord& source, EntRecord& t, const mat4& placement) {
  TessInitPoly(source, t);
  t.addr = source.addr;
  t.space = source.space;
  t.matrix = placement;
}

void ConicAsCylinder(EntRecord& t, int32_t divs, double radius, double height, double start, double end,
                     uint8_t closed) {
  t.kind = kEntCylinder;
  EntCylinder cyl{};
  cyl.divs = divs;
  cyl.radius = radius;
  cyl.height = height;
  cyl.startang = start;
  cyl.endang = end;
  cyl.closed = closed;
  t.cyl = cyl;
}

void ConicAsArc(EntRecord& t, int32_t divs, double radius, double start, double end, uint8_t filled) {
  t.kind = kEntArc3D;
  EntArc3D arc{};
  arc.divs = divs;
  arc.radius = radius;
  arc.startang = start;
  arc.endang = end;
  arc.closed = filled;
  t.arc3d = arc;
}

int32_t ConicCurveCount(double count, double factor) {
  const double n = std::nearbyint(count * factor);
  if (!std::isfinite(n) || n > kTessMaxDivisions) return kTessMaxDivisions + 1;
  return static_cast<int32_t>(n);
}

}  // namespace

void tess_line2d(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t /*normals*/) {
  const point a = e.line.p1, b = e.line.p2;
  if (!TessFinite(a) || !TessFinite(b)) return;
  EntRecord poly, nrm;
  TessInitPoly(e, poly);
  TessInitNormals(e, nrm, 0);
  const uint8_t all[4] = {1, 1, 1, 1};
  if (std::fabs(a.z - b.z) > kConicsEqualHeights) {
    HideBracket bracket(c, e, true);
    const point v[4] = {{a.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, a.y, b.z}};
    TessSetFace(poly, v, all, 4);
    cb(c, poly, nrm, 0, 0, 0, &m);
  } else {
    HideBracket bracket(c, e, false);
    const point v[3] = {{a.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, a.y, a.z}};
    TessSetFace(poly, v, all, 3);
    poly.poly.nverts = HiddenCollect(c) ? 1 : 2;
    SetPolyRole(poly, kPolyRoleOutline);
    SetOpenChain(poly, 1);
    cb(c, poly, nrm, 0, 0, 0, &m);
  }
}

void tess_line3d(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t /*normals*/) {
  const point a = e.line.p1, b = e.line.p2;
  if (!TessFinite(a) || !TessFinite(b)) return;
  HideBracket bracket(c, e, false);
  EntRecord poly, nrm;
  TessInitPoly(e, poly);
  TessInitNormals(e, nrm, 0);
  const point v[2] = {a, b};
  const uint8_t flags[2] = {1, 1};
  TessSetFace(poly, v, flags, 2);
  poly.poly.nverts = 1;
  SetPolyRole(poly, kPolyRoleOutline);
  SetOpenChain(poly, 1);
  cb(c, poly, nrm, 0, 0, 0, &m);
}

void tess_circle2d(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntCircle ci = e.circle;
  if (!TessFinite(ci.centre) || !TessFinite(ci.radius) || !TessFinite(ci.z1) || !TessFinite(ci.z2)) return;
  mat4 placement;
  settran(placement, ci.centre.x, ci.centre.y, ci.z1);
  EntRecord t;
  ConicTemporary(e, t, placement);
  const bool solid = HiddenCollect(c) && SolidCircles(c);
  if (std::fabs(ci.z1 - ci.z2) > kConicsEqualHeights) {
    const int32_t divs = solid ? Divisions(c) : ConicCurveCount(Divisions(c), CurveFactor(c));
    ConicAsCylinder(t, divs, ci.radius, ci.z2 - ci.z1, ci.startang, ci.endang, solid ? 1 : 0);
    tess_cylinder(c, t, m, cb, normals);
  } else {
    ConicAsArc(t, Divisions(c), ci.radius, ci.startang, ci.endang, solid ? 1 : 0);
    tess_arc3d(c, t, m, cb, normals);
  }
}

void tess_ellipse(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t normals) {
  const EntEllipse el = e.ellipse;
  mat4 placement;
  setscale(placement, 1, el.yrad / el.xrad, 1);
  catrotate(placement, el.rotang, 2);
  cattran(placement, el.centre.x, el.centre.y, el.z1);
  if (!TessFinite(placement) || !TessFinite(el.z2)) return;
  EntRecord t;
  ConicTemporary(e, t, placement);
  // Ellipses take 32 steps a turn, not the drawing's division count.
  constexpr int32_t kEllipseDivisions = 32;
  const bool solid = HiddenCollect(c) && SolidEllipses(c);
  if (std::fabs(el.z1 - el.z2) > kConicsEqualHeights) {
    const int32_t divs = solid ? kEllipseDivisions : ConicCurveCount(kEllipseDivisions, CurveFactor(c));
    ConicAsCylinder(t, divs, el.xrad, el.z2 - el.z1, el.startang, el.endang, solid ? 1 : 0);
    tess_cylinder(c, t, m, cb, normals);
  } else {
    ConicAsArc(t, kEllipseDivisions, el.xrad, el.startang, el.endang, solid ? 1 : 0);
    tess_arc3d(c, t, m, cb, normals);
  }
}

void tess_arc3d(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t /*normals*/) {
  const EntArc3D arc = e.arc3d;
  const mat4 T = TessPlacement(e, m);
  if (!TessFinite(arc.radius) || !TessSweepUsable(arc.startang, arc.endang) || !TessFinite(T)) return;
  const int32_t n = TessDivisions(c, arc.divs);
  if (n > kTessMaxDivisions) return;
  struct Depth {
    PipeCtx& c;
    explicit Depth(PipeCtx& ctx) : c(ctx) { ++NestDepth(c); }
    ~Depth() { --NestDepth(c); }
  } depth(c);
  EntRecord poly, nrm;
  TessInitPoly(e, poly);
  TessInitNormals(e, nrm, 0);
  const double s = kTessTwoPi / n;
  const double cs = std::cos(s), sn = std::sin(s);
  const double r = arc.radius;
  point p{r * std::cos(arc.startang), r * std::sin(arc.startang), 0};
  poly.poly.verts[0] = p;
  int32_t count = 1;
  // Points past the 256th are not kept, so the walk stops there.
  for (double a = arc.startang; a < arc.endang - s - kTessStepRounding && count < kPolyMaxVerts; a += s) {
    p = point{p.x * cs - p.y * sn, p.y * cs + p.x * sn, 0};
    poly.poly.verts[count++] = p;
  }
  if (count < kPolyMaxVerts) poly.poly.verts[count++] = point{r * std::cos(arc.endang), r * std::sin(arc.endang), 0};
  poly.poly.nverts = count;
  if (arc.closed) {
    HideBracket bracket(c, e, true);
    cb(c, poly, nrm, 0, 0, 0, &T);
  } else {
    HideBracket bracket(c, e, false);
    SetPolyRole(poly, kPolyRoleOutline);
    if (std::fabs(arc.endang - arc.startang - kTessTwoPi) < kConicsFullTurnTol) {
      SetOpenChain(poly, 0);
    } else {
      poly.poly.nverts = count - 1;
      SetOpenChain(poly, 1);
    }
    cb(c, poly, nrm, 0, 0, 0, &T);
  }
}

}  // namespace krvn
