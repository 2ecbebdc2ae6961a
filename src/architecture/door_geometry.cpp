#include "architecture/door_geometry.h"

#include <algorithm>
#include <cmath>

#include "architecture/opening.h"
#include "database/entity_init.h"
#include "database/object_entities.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

point P(double x, double y, double z) { return point{x, y, z}; }
point Add(point a, double dx, double dy, double dz) { return point{a.x + dx, a.y + dy, a.z + dz}; }
point MidX(point a, point b) { return point{(a.x + b.x) / 2, a.y, a.z}; }

point Xf(point p, const mat4& m) {
  point r;
  pnt_xform(p, r, m);
  return r;
}

EmitTarget With(const EmitTarget& t, const mat4& m) { return EmitTarget{m, t.sink, t.owner}; }

// a x b as a new matrix.
mat4 Cat(const mat4& a, const mat4& b) {
  mat4 r = a;
  catmat(r, b);
  return r;
}

mat4 RotAbout(point p, double a) {
  mat4 r;
  setrotabout(r, p, 2, a);
  return r;
}

mat4 Tran(double x, double y, double z) {
  mat4 r;
  settran(r, x, y, z);
  return r;
}

mat4 MirX(point a, point b) {
  mat4 r;
  setident(r);
  MirrorAboutMidX(r, a, b);
  return r;
}

mat4 MirY(point a, point b) {
  mat4 r;
  setident(r);
  MirrorAboutMidY(r, a, b);
  return r;
}

struct Angles {
  double a2, a3, fP, fM;
};

Angles AnglesOf(const DoorGen& g) {
  return Angles{g.inst.planOpening * pi / 180, g.inst.modelOpening * pi / 180, DoorOpenFraction(g.inst.planOpening),
                DoorOpenFraction(g.inst.modelOpening)};
}

EntProps PlanProps(const DoorGen& g) { return EntPropsPlan(g.s.door); }
EntProps ModelProps(const DoorGen& g) { return EntPropsModel(g.s.door); }

// Plan properties of swings: pen 4 and the swing colour unless it follows
// the door.
EntProps SwingProps(const DoorGen& g) {
  EntProps sw = PlanProps(g);
  sw.pen = 4;
  if (!g.s.swingMatchesDoor) sw.color = g.s.swingColor;
  return sw;
}

bool SwingDrawn(const DoorGen& g) { return g.inst.planOpening != 0 && g.s.doSwing && g.PlanLeafDrawn(); }

// A leaf solid: the face extruded by the door thickness towards +y, or a
// two-sided face for a door of no thickness.
void Solid(const DoorGen& g, const point (&v)[4], const EmitTarget& t) {
  const EntProps props = ModelProps(g);
  const double thick = g.s.doorThickness;
  if (thick != 0)
    EmitSlab4(v[0], v[1], v[2], v[3], P(0, thick, 0), props, t);
  else
    EmitFaceCorners(v[0], v[1], v[2], v[3], true, props, t);
}

// The knob height rule: KnobHeight above the point, less the sill.
point KnobAt(const DoorGen& g, point k) {
  k.z += g.s.knobHeight - (g.s.doSill ? g.s.sillThickness : 0.0);
  return k;
}

void LeafSymbol(const DoorGen& g, const mat4& placement, const EmitTarget& t) {
  EmitSymbol(OpeningSymbolName(g.s.doorSymbol3D.str()), placement, ModelProps(g), t);
}

// Where a leaf's 3D symbol goes: at its hinge corner, turned by the model
// angle, raised to the corner's level.
mat4 SwingSymbolPlacement(point l0, double a3) {
  mat4 pl = Tran(l0.x, l0.y, 0);
  catmat(pl, RotAbout(l0, -a3));
  cattran(pl, 0, 0, l0.z);
  return pl;
}

// The casing on the outer face or the trim on the inner one.
void FramePieces(const DoorGen& g, const point (&a)[4], const point (&b)[4], bool outer, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  const double w = a[1].x, h = b[0].z;
  const double y = outer ? a[3].y : a[0].y;
  const double jw = outer ? s.casingJambWidth : s.trimJambWidth;
  const double he = outer ? s.casingHeadExtension : s.trimHeadExtension;
  const double hw = outer ? s.casingHeadWidth : s.trimHeadWidth;
  const double jt = outer ? s.casingJambThickness : s.trimJambThickness;
  const double ht = outer ? s.casingHeadThickness : s.trimHeadThickness;
  const bool atJamb = outer ? s.doCasingAtJamb : s.doTrimAtJamb;
  const bool atHead = outer ? s.doCasingAtHead : s.doTrimAtHead;
  const double lip = outer ? s.sillExtensionOut : s.sillExtensionIn;
  const EntProps props = EntPropsModel(outer ? s.casing : s.trim);
  point c[12] = {P(-jw, y, 0),      P(0, y, 0),           P(w, y, 0),
                 P(w + jw, y, 0),   P(-jw, y, h),         P(0, y, h),
                 P(w, y, h),        P(w + jw, y, h),      P(-jw - he, y, h),
                 P(w + jw + he, y, h), P(w + jw + he, y, h + hw), P(-jw - he, y, h + hw)};
  if (s.doHeader)
    for (int i = 5; i <= 12; ++i) c[i - 1].z -= s.headerThickness;
  if (s.doJamb && s.doJambIn) {
    for (int i : {1, 2, 5, 6, 9, 12}) c[i - 1].x += s.jambThickness;
    for (int i : {3, 4, 7, 8, 10, 11}) c[i - 1].x -= s.jambThickness;
  }
  if (s.doSill && lip > 0)
    for (int i = 1; i <= 4; ++i) c[i - 1].z += s.sillThickness;
  const double dir = outer ? 1.0 : -1.0;
  auto piece = [&](const int (&idx)[4], double thick) {
    if (thick != 0)
      EmitSlab4(c, idx, Add(c[idx[0] - 1], 0, dir * thick, 0), props, t);
    else
      EmitFace4(c, idx, true, props, t);
  };
  if (atJamb) {
    piece({1, 2, 6, 5}, jt);
    piece({3, 4, 8, 7}, jt);
  }
  if (atHead) piece({9, 10, 11, 12}, ht);
}

// The band's y limits by the flush, centred and offset rules.
void NarrowBand(double t, bool flush, bool centred, bool inside, double depth, double offset, double& y0,
                double& y1) {
  y0 = 0;
  y1 = t;
  if (flush) return;
  if (centred) {
    y0 = (t - depth) / 2;
    y1 = t - (t - depth) / 2;
  } else if (inside) {
    y0 = offset;
    y1 = offset + depth;
  } else {
    y0 = t - offset - depth;
    y1 = t - offset;
  }
}

}  // namespace

double DoorOpenFraction(int32_t value) {
  if (value > 90) return 1.0;
  return std::round(static_cast<double>(value) / 90.0 * 100.0) / 100.0;
}

// ---- plan outlines and mirrors ---------------------------------------------------------------

void PlanOutline(const point* pts, int32_t count, double elevation, const EntProps& props, const EmitTarget& t) {
  for (int32_t i = 0; i < count; ++i) EmitPlanLine(pts[i], pts[(i + 1) % count], elevation, props, t);
}

void PlanOutline4(point a, point b, point c, point d, double elevation, const EntProps& props,
                  const EmitTarget& t) {
  const point v[4] = {a, b, c, d};
  PlanOutline(v, 4, elevation, props, t);
}

namespace {

template <size_t N>
void PlanOutlineEdged(const point* table, const int (&idx)[N], const uint8_t (&edges)[N], double elevation,
                      const EntProps& props, const EmitTarget& t) {
  for (size_t i = 0; i < N; ++i)
    if (edges[i] == 1) EmitPlanLine(table[idx[i] - 1], table[idx[(i + 1) % N] - 1], elevation, props, t);
}

}  // namespace

void PlanOutline4Edged(const point* table, const int (&idx)[4], const uint8_t (&edges)[4], double elevation,
                       const EntProps& props, const EmitTarget& t) {
  PlanOutlineEdged(table, idx, edges, elevation, props, t);
}

void PlanOutline8Edged(const point* table, const int (&idx)[8], const uint8_t (&edges)[8], double elevation,
                       const EntProps& props, const EmitTarget& t) {
  PlanOutlineEdged(table, idx, edges, elevation, props, t);
}

void PlanLeafOutline(point p, point q, double depth, double elevation, const EntProps& props, const EmitTarget& t) {
  PlanOutline4(p, q, Add(q, 0, depth, 0), Add(p, 0, depth, 0), elevation, props, t);
}

void FaceEdged4(point a, point b, point c, point d, const EntProps& props, const EmitTarget& t) {
  const point v[4] = {P(a.x, a.y, 0), P(b.x, b.y, 0), P(c.x, c.y, 0), P(d.x, d.y, 0)};
  const uint8_t edges[4] = {0, 0, 0, 0};
  EmitFaceEdged(v, 4, edges, props, t);
}

// ---- the frame --------------------------------------------------------------------------------

DoorBand JambBand(const DoorGen& g, const point (&a)[4], const point (&b)[4]) {
  DoorBand band;
  for (int i = 0; i < 4; ++i) {
    band.b[i] = a[i];
    band.t[i] = b[i];
  }
  if (!g.s.doJamb) return band;
  const double t = std::fabs(a[3].y - a[0].y);
  double y0, y1;
  NarrowBand(t, g.s.jambFlush, g.s.jambCentered, g.s.jambOffsetInside, g.s.jambDepth, g.s.jambOffset, y0, y1);
  if (g.s.jambFlush) return band;
  for (point* p : {band.b, band.t}) {
    p[0].y = p[1].y = a[0].y + y0;
    p[2].y = p[3].y = a[0].y + y1;
  }
  return band;
}

void HeaderBand(const DoorGen& g, const point (&b)[4], point (&band)[4]) {
  for (int i = 0; i < 4; ++i) band[i] = b[i];
  if (!g.s.doHeader || g.s.headerFlush) return;
  double y0, y1;
  NarrowBand(std::fabs(b[3].y - b[0].y), false, g.s.headerCentered, g.s.headerOffsetInside, g.s.headerDepth,
             g.s.headerOffset, y0, y1);
  band[0].y = band[1].y = b[0].y + y0;
  band[2].y = band[3].y = b[0].y + y1;
}

void DoorMarker(const DoorGen& g, const point (&a)[4], const EmitTarget& t) {
  const point mid = P((a[2].x + a[3].x) / 2, (a[2].y + a[3].y) / 2, a[2].z);
  if (g.inst.marker)
    EmitMarker(mid, EntPropsPlan(g.s.sill), t);
  else
    EmitHiddenMarker(mid, EntPropsPlan(g.s.door), t);
}

void DoorCasing(const DoorGen& g, const point (&a)[4], const point (&b)[4], const EmitTarget& t) {
  FramePieces(g, a, b, true, t);
}

void DoorTrim(const DoorGen& g, const point (&a)[4], const point (&b)[4], const EmitTarget& t) {
  FramePieces(g, a, b, false, t);
}

void DoorHeader(const DoorGen& g, const point (&b)[4], const EmitTarget& t) {
  point hb[4];
  HeaderBand(g, b, hb);
  const double widen = g.s.doJamb && !g.s.doJambIn ? g.s.jambThickness : 0.0;
  const point h0 = Add(hb[0], -widen, 0, 0), h1 = Add(hb[1], widen, 0, 0), h3 = Add(hb[3], -widen, 0, 0);
  const EntProps props = EntPropsModel(g.s.header);
  const double thick = g.s.headerThickness;
  if (thick != 0)
    EmitBox(h0, h1, h3, Add(h0, 0, 0, -thick), props, t);
  else
    EmitFaceCorners(h0, h1, Add(h1, 0, h3.y - h0.y, 0), h3, true, props, t);
}

void DoorSill(const DoorGen& g, const point (&rect)[4], const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  point a[4] = {rect[0], rect[1], rect[2], rect[3]};
  if (s.doJamb && !s.doJambIn) {
    a[0].x -= s.jambThickness;
    a[3].x -= s.jambThickness;
    a[1].x += s.jambThickness;
    a[2].x += s.jambThickness;
  }
  const double cw = s.doCasingAtJamb ? s.casingJambWidth - (s.doJamb ? s.jambThickness : 0) : 0;
  const double tw = s.doTrimAtJamb ? s.trimJambWidth - (s.doJamb ? s.jambThickness : 0) : 0;
  const double sd = s.sillExtensionSide, in = s.sillExtensionIn, out = s.sillExtensionOut;
  // S1 to S12, then the bare rectangle R1 to R4 as 13 to 16.
  const point sp[16] = {a[0],
                        Add(a[0], -(sd + tw), 0, 0),
                        Add(a[0], -(sd + tw), -in, 0),
                        Add(a[1], sd + tw, -in, 0),
                        Add(a[1], sd + tw, 0, 0),
                        a[1],
                        a[2],
                        Add(a[2], sd + cw, 0, 0),
                        Add(a[2], sd + cw, out, 0),
                        Add(a[3], -(sd + cw), out, 0),
                        Add(a[3], -(sd + cw), 0, 0),
                        a[3],
                        a[0],
                        a[1],
                        a[2],
                        a[3]};
  const bool hasIn = std::fabs(in) > 1e-10, hasOut = std::fabs(out) > 1e-10;
  const bool drawPlan = !g.Has2DSymbol();
  const EntProps plan = EntPropsPlan(s.sill);
  const double z = g.inst.elevation;
  const EntProps model = EntPropsModel(s.sill);
  const double st = s.sillThickness;
  auto solid = [&](const point* pts, int32_t n) {
    if (st != 0)
      EmitSlab(pts, n, Add(pts[0], 0, 0, st), model, t);
    else
      EmitFace(pts, n, true, model, t);
  };
  if (hasIn && hasOut) {
    if (drawPlan) PlanOutline(sp, 12, z, plan, t);
    solid(sp, 12);
    return;
  }
  if (!hasIn && !hasOut) {
    const int idx[4] = {13, 14, 15, 16};
    // The inner face is the door's: no edge along it.
    if (drawPlan) PlanOutline4Edged(sp, idx, {0, 1, 1, 1}, z, plan, t);
    solid(sp + 12, 4);
    return;
  }
  int idx[8] = {1, 2, 3, 4, 5, 6, 7, 12};
  uint8_t edges[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  if (!hasIn) {
    const int outer[8] = {1, 6, 7, 8, 9, 10, 11, 12};
    std::copy(outer, outer + 8, idx);
    edges[0] = 0;
  }
  if (drawPlan) PlanOutline8Edged(sp, idx, edges, z, plan, t);
  if (st != 0)
    EmitSlab8(sp, idx, Add(sp[0], 0, 0, st), model, t);
  else
    EmitFace8(sp, idx, true, model, t);
}

void DoorJambs(const DoorGen& g, const point (&a)[4], const DoorBand& band, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  const double jt = g.JambReach();
  const double topDrop = s.doHeader ? s.headerThickness : 0.0;
  const bool pocket = s.doorType == 5;
  const EntProps plan = EntPropsPlan(s.jamb);
  const EntProps model = EntPropsModel(s.jamb);
  for (const bool left : {true, false}) {
    const point b0 = left ? band.b[0] : band.b[1];
    const point b3 = left ? band.b[3] : band.b[2];
    const double dx = left ? jt : -jt;
    const double top = band.t[0].z - topDrop;
    const bool hingeSide = pocket && (left ? !g.inst.hingeAtEnd : g.inst.hingeAtEnd);
    // The split jamb at x = 0 has no outline: the pocket lines draw it.
    const bool outline = !g.Has2DSymbol() && (!hingeSide || !left);
    if (outline) PlanOutline4(b0, Add(b0, dx, 0, 0), Add(b3, dx, 0, 0), b3, g.inst.elevation, plan, t);
    if (hingeSide) {
      // The pocket's slot splits the jamb on the hinge side: one part from
      // each face, the second placed by the mirror about the wall's centre.
      const double offset = g.Offset();
      const double yEnd = (b3.y - (s.doorThickness + 12)) / 2 - offset;
      EmitBox(b0, Add(b0, dx, 0, 0), P(b0.x, yEnd, b0.z), P(b0.x, b0.y, top), model, t);
      mat4 mm;
      setident(mm);
      MirrorByLine(mm, P((a[1].x + a[2].x) / 2, (a[1].y + a[2].y) / 2, 0),
                   P((a[0].x + a[3].x) / 2, (a[0].y + a[3].y) / 2, 0));
      catmat(mm, t.m);
      EmitBox(b0, Add(b0, dx, 0, 0), P(b0.x, yEnd + 2 * offset, b0.z), P(b0.x, b0.y, top), model, With(t, mm));
      continue;
    }
    if (std::fabs(jt) > 0) {
      EmitBox(b0, Add(b0, dx, 0, 0), b3, P(b0.x, b0.y, top), model, t);
    } else {
      const double zb = b0.z + (s.doSill ? s.sillThickness : 0.0);
      const point v[4] = {P(b0.x, b0.y, zb), P(b3.x, b3.y, zb), P(b3.x, b3.y, top), P(b0.x, b0.y, top)};
      EmitFace(v, 4, false, model, t);
      const point r[4] = {v[3], v[2], v[1], v[0]};
      EmitFace(r, 4, false, model, t);
    }
  }
}

void DoorStop(const DoorGen& g, const DoorBand& band, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  const double y = band.b[0].y + g.Offset() + s.doorThickness;
  const double zb = band.b[0].z + (s.doSill ? s.sillThickness : 0.0);
  const double zt = band.t[0].z - (s.doHeader ? s.headerThickness : 0.0);
  const double in = s.doJamb && s.doJambIn ? s.jambThickness : 0.0;
  const double x0 = band.b[0].x + in, x1 = band.b[1].x - in;
  const double st = s.stopThickness, sw = s.stopWidth;
  const EntProps props = EntPropsModel(s.stop);
  auto strip = [&](double xa, double xb, double za, double zc) {
    const point v0 = P(xa, y, za), v1 = P(xb, y, za), v2 = P(xb, y, zc), v3 = P(xa, y, zc);
    if (sw != 0)
      EmitSlab4(v0, v1, v2, v3, P(0, sw, 0), props, t);
    else
      EmitFaceCorners(v0, v1, v2, v3, true, props, t);
  };
  if (s.doJamb) {
    strip(x0, x0 + st, zb, zt - st);
    strip(x1 - st, x1, zb, zt - st);
  }
  if (s.doHeader) strip(x0, x1, zt - st, zt);
}

void DoorKnob(const DoorGen& g, point k, const mat4& m, bool mirror, const EmitTarget& t) {
  mat4 pl;
  setident(pl);
  if (mirror) MirrorByLine(pl, P(0, 0, 0), P(0, 1000, 0));
  catrotate(pl, halfpi, 0);
  cattran(pl, k.x, k.y, k.z);
  catmat(pl, m);
  const EntProps props = EntPropsModel(g.s.knob);
  if (g.s.knobUserDefined) {
    EmitSymbol(OpeningSymbolName(g.s.knobSymbol3D.str()), pl, props, With(t, pl));
    return;
  }
  EntRecord e;
  TKVAddrSpace* ws = t.owner ? t.owner->WorkSpace() : nullptr;
  if (ws)
    EntInitIn(ws, e, kEntCylinder, 0);
  else
    EntInitDefault(e, kEntCylinder, 0);
  EntCylinder c = e.cyl;
  c.divs = 16;
  c.radius = g.s.knobDiameter / 2;
  c.height = g.s.knobExtension;
  c.startang = 0;
  c.endang = twopi;
  c.closed = 1;
  e.cyl = c;
  e.matrix = pl;
  if (t.sink) t.sink(t.owner, e, props);
}

// ---- the leaves -------------------------------------------------------------------------------

void DoorLeafRect(const DoorGen& g, const DoorBand& band, point (&l)[4]) {
  const DoorStyleRecord& s = g.s;
  l[0] = band.b[0];
  l[1] = band.b[1];
  l[2] = band.t[1];
  l[3] = band.t[0];
  if (s.doJamb && s.doJambIn) {
    l[0].x += s.jambThickness;
    l[3].x += s.jambThickness;
    l[1].x -= s.jambThickness;
    l[2].x -= s.jambThickness;
  }
  if (s.doSill) l[0].z = l[1].z = l[0].z + s.sillThickness;
  if (s.doHeader && !(s.doorType == 1 && g.Has3DSymbol())) l[2].z = l[3].z = l[2].z - s.headerThickness;
  const double offset = g.Offset();
  for (point& p : l) p.y += offset;
}

void SingleSwingLeaf(const DoorGen& g, const DoorBand& band, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  point l[4];
  DoorLeafRect(g, band, l);
  const Angles an = AnglesOf(g);
  const double T = s.doorThickness;
  const bool hinge = g.inst.hingeAtEnd != 0;
  const point pivot = hinge ? l[1] : l[0];
  const double sgn = hinge ? 1.0 : -1.0;
  const mat4 mr = Cat(RotAbout(pivot, sgn * an.a3), t.m);
  const mat4 mp = Cat(RotAbout(pivot, sgn * an.a2), t.m);
  // The inside knob: y reflected about the leaf's face, then the leaf's turn.
  const mat4 mi = Cat(MirY(l[1], l[2]), mr);
  if (s.doKnob) {
    point k = KnobAt(g, hinge ? Add(l[0], s.knobOffset, 0, 0) : Add(l[1], -s.knobOffset, 0, 0));
    if (s.doKnobOutside) DoorKnob(g, k, mr, hinge, t);
    k.y -= T;
    if (s.doKnobInside) DoorKnob(g, k, mi, hinge, t);
  }
  if (g.PlanLeafDrawn()) PlanLeafOutline(l[0], l[1], T, g.inst.elevation, PlanProps(g), With(t, mp));
  if (g.Has3DSymbol()) {
    mat4 pl = SwingSymbolPlacement(l[0], an.a3);
    if (hinge) MirrorAboutMidX(pl, l[0], l[1]);
    catmat(pl, t.m);
    LeafSymbol(g, pl, With(t, pl));
  } else {
    Solid(g, l, With(t, mr));
  }
  if (!SwingDrawn(g)) return;
  const EntProps sw = SwingProps(g);
  const double r = std::fabs(l[1].x - l[0].x);
  if (s.swingType == 0) {
    if (!hinge)
      EmitArc(l[0], r, -an.a2, 0, g.inst.elevation, sw, t);
    else
      EmitArc(l[1], r, pi, pi + an.a2, g.inst.elevation, sw, t);
  } else {
    const point tip = Xf(Add(hinge ? l[0] : l[1], 0, T, 0), RotAbout(pivot, sgn * an.a2));
    EmitPlanLine(hinge ? l[0] : l[1], tip, g.inst.elevation, sw, t);
  }
}

void DoubleSwingLeaves(const DoorGen& g, const DoorBand& band, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  point l[4];
  DoorLeafRect(g, band, l);
  const Angles an = AnglesOf(g);
  const double T = s.doorThickness;
  const point m01 = MidX(l[0], l[1]), m32 = MidX(l[3], l[2]);
  const mat4 mirror = MirX(l[0], l[1]);
  const mat4 mirrored = Cat(mirror, t.m);
  if (SwingDrawn(g)) {
    const EntProps sw = SwingProps(g);
    for (const mat4* at : {&t.m, &mirrored}) {
      if (s.swingType == 0) {
        EmitArc(l[0], std::fabs(m01.x - l[0].x), -an.a2, 0, g.inst.elevation, sw, With(t, *at));
      } else {
        const point tip = Xf(Add(m01, 0, T, 0), RotAbout(l[0], -an.a2));
        EmitPlanLine(m01, tip, g.inst.elevation, sw, With(t, *at));
      }
    }
  }
  if (g.Has3DSymbol()) {
    const mat4 left = Cat(SwingSymbolPlacement(l[0], an.a3), t.m);
    const mat4 right = Cat(Cat(SwingSymbolPlacement(l[0], an.a3), mirror), t.m);
    LeafSymbol(g, left, With(t, left));
    LeafSymbol(g, right, With(t, right));
  }
  const EntProps plan = PlanProps(g);
  for (const bool right : {false, true}) {
    const point pivot = right ? l[1] : l[0];
    const double sgn = right ? 1.0 : -1.0;
    const mat4 mp = Cat(RotAbout(pivot, sgn * an.a2), t.m);
    const mat4 mr = Cat(RotAbout(pivot, sgn * an.a3), t.m);
    if (g.PlanLeafDrawn())
      PlanLeafOutline(right ? m01 : l[0], right ? l[1] : m01, T, g.inst.elevation, plan, With(t, mp));
    if (!g.Has3DSymbol()) {
      const point v[4] = {right ? m01 : l[0], right ? l[1] : m01, right ? l[2] : m32, right ? m32 : l[3]};
      Solid(g, v, With(t, mr));
    }
  }
  if (s.doKnob) {
    point k = KnobAt(g, Add(m01, -s.knobOffset, 0, 0));
    const mat4 rot = RotAbout(l[0], -an.a3);
    const mat4 leftM = Cat(rot, t.m), rightM = Cat(rot, mirrored);
    if (s.doKnobOutside) {
      DoorKnob(g, k, leftM, false, t);
      DoorKnob(g, k, rightM, false, t);
    }
    k.y -= T;
    if (s.doKnobInside) {
      const mat4 face = MirY(l[1], l[2]);
      DoorKnob(g, k, Cat(face, leftM), false, t);
      DoorKnob(g, k, Cat(face, rightM), false, t);
    }
  }
}

void BifoldLeaf(const DoorGen& g, point a, point b, bool hingeAtA, point d, point c, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  const Angles an = AnglesOf(g);
  const double T = s.doorThickness;
  const double w = b.x - a.x;
  const point mab = MidX(a, b), mdc = MidX(d, c);
  auto folded = [&](double ang) { return w * std::cos(ang) + 2 * T * std::sin(ang); };
  const mat4 hingeMirror = hingeAtA ? Tran(0, 0, 0) : MirX(a, b);
  // Panel 1 turns about a; panel 2 about b and slides so that its free end
  // follows the fold towards a.
  auto panels = [&](double ang, mat4& p1, mat4& p2) {
    p1 = Cat(Cat(RotAbout(a, -ang), hingeMirror), t.m);
    mat4 r = RotAbout(b, ang);
    cattran(r, folded(ang) - w, 0, 0);
    p2 = Cat(Cat(r, hingeMirror), t.m);
  };
  mat4 q1, q2, r1, r2;
  panels(an.a2, q1, q2);
  panels(an.a3, r1, r2);
  const EntProps plan = PlanProps(g);
  if (g.PlanLeafDrawn()) PlanLeafOutline(a, mab, T, g.inst.elevation, plan, With(t, q1));
  PlanLeafOutline(mab, b, T, g.inst.elevation, plan, With(t, q2));
  if (!g.Has3DSymbol()) {
    const point v1[4] = {a, mab, mdc, d};
    const point v2[4] = {mab, b, c, mdc};
    Solid(g, v1, With(t, r1));
    Solid(g, v2, With(t, r2));
  } else {
    for (const bool second : {false, true}) {
      mat4 pl = Tran(a.x, a.y, 0);
      catmat(pl, RotAbout(a, -an.a3));
      if (second) MirrorAboutMidX(pl, a, Add(a, folded(an.a3), 0, 0));
      catmat(pl, hingeMirror);
      catmat(pl, t.m);
      cattran(pl, 0, 0, a.z);
      LeafSymbol(g, pl, With(t, pl));
    }
  }
  if (s.doKnob) {
    point k = KnobAt(g, Add(b, -s.knobOffset, 0, 0));
    if (s.doKnobOutside) DoorKnob(g, k, r2, false, t);
    k.y -= T;
    if (s.doKnobInside) DoorKnob(g, k, Cat(MirY(b, c), r2), false, t);
  }
}

void BifoldDoor(const DoorGen& g, const DoorBand& band, const EmitTarget& t) {
  point l[4];
  DoorLeafRect(g, band, l);
  BifoldLeaf(g, l[0], l[1], !g.inst.hingeAtEnd, l[3], l[2], t);
}

void DoubleBifoldDoor(const DoorGen& g, const DoorBand& band, const EmitTarget& t) {
  point l[4];
  DoorLeafRect(g, band, l);
  const point m01 = MidX(l[0], l[1]), m32 = MidX(l[3], l[2]);
  BifoldLeaf(g, l[0], m01, true, l[3], m32, t);
  // A 2D symbol without the plan leaf stands for the second leaf in every
  // view.
  if (g.PlanLeafDrawn()) BifoldLeaf(g, m01, l[1], false, m32, l[2], t);
}

void BypassLeaves(const DoorGen& g, const DoorBand& band, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  point l[4];
  DoorLeafRect(g, band, l);
  const Angles an = AnglesOf(g);
  const double T = s.doorThickness;
  const point m01 = MidX(l[0], l[1]), m32 = MidX(l[3], l[2]);
  const point e01 = Add(m01, T, 0, 0), e32 = Add(m32, T, 0, 0);
  const double travel = l[1].x - e01.x;
  const point v[4] = {l[0], e01, e32, l[3]};
  const EntProps plan = PlanProps(g);
  const bool hinge = g.inst.hingeAtEnd != 0;
  const mat4 slideMirror = hinge ? Tran(0, 0, 0) : MirX(band.b[0], band.b[1]);
  const mat4 fixedMirror = hinge ? MirX(band.b[0], band.b[1]) : Tran(0, 0, 0);
  const mat4 movingPlan = Cat(Cat(Tran(an.fP * travel, 0, 0), slideMirror), t.m);
  const mat4 movingModel = Cat(Cat(Tran(an.fM * travel, 0, 0), slideMirror), t.m);
  const mat4 fixed = Cat(Cat(Tran(0, T, 0), fixedMirror), t.m);
  if (g.PlanLeafDrawn()) {
    PlanLeafOutline(l[0], e01, T, g.inst.elevation, plan, With(t, movingPlan));
    PlanLeafOutline(l[0], e01, T, g.inst.elevation, plan, With(t, fixed));
  }
  if (g.Has3DSymbol()) {
    const mat4 pm = Cat(Cat(Tran(l[0].x + an.fM * travel, l[0].y, l[0].z), slideMirror), t.m);
    const mat4 pf = Cat(Cat(Tran(l[0].x, l[0].y + T, l[0].z), fixedMirror), t.m);
    LeafSymbol(g, pm, With(t, pm));
    LeafSymbol(g, pf, With(t, pf));
  } else {
    Solid(g, v, With(t, movingModel));
    Solid(g, v, With(t, fixed));
  }
  if (s.doKnob) {
    point k = KnobAt(g, Add(l[0], s.knobOffset, 0, 0));
    if (s.doKnobOutside) DoorKnob(g, k, movingModel, true, t);
    k.y -= T;
    const mat4 inside = Cat(Cat(Cat(Tran(an.fM * travel, 0, 0), slideMirror), MirY(l[1], l[2])), t.m);
    if (s.doKnobInside) DoorKnob(g, k, inside, true, t);
  }
}

void PocketLeaf(const DoorGen& g, const DoorBand& band, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  point l[4];
  DoorLeafRect(g, band, l);
  const Angles an = AnglesOf(g);
  const double T = s.doorThickness;
  const point* b = band.b;
  const double yl = (b[0].y + b[3].y) / 2 - T / 2 + g.Offset();
  const double W = l[1].x - l[0].x;
  const bool hinge = g.inst.hingeAtEnd != 0;
  const mat4 endMirror = hinge ? Tran(0, 0, 0) : MirX(b[0], b[1]);
  const mat4 q = Cat(endMirror, t.m);
  const EmitTarget tq = With(t, q);
  const double dx = an.fM * W;
  const point moved[4] = {P(l[0].x + dx, yl, l[0].z), P(l[1].x + dx, yl, l[1].z), P(l[2].x + dx, yl, l[2].z),
                          P(l[3].x + dx, yl, l[3].z)};
  if (g.Has3DSymbol()) {
    mat4 pl = Tran(l[0].x, yl, 0);
    MirrorAboutMidX(pl, l[0], Add(l[1], dx, 0, 0));
    catmat(pl, endMirror);
    cattran(pl, 0, 0, l[0].z);
    catmat(pl, t.m);
    LeafSymbol(g, pl, With(t, pl));
  } else {
    Solid(g, moved, tq);
  }
  if (s.doKnob) {
    point k = P(b[0].x + s.knobOffset + dx, yl, b[0].z + s.knobHeight - (s.doSill ? s.sillThickness : 0.0));
    if (s.doKnobOutside) DoorKnob(g, k, q, true, t);
    k.y -= T;
    if (s.doKnobInside) DoorKnob(g, k, Cat(MirY(moved[1], moved[2]), q), true, t);
  }
  const double bw = std::fabs(b[1].x - b[0].x);
  EntProps cover = EntPropsPlan(s.jamb);
  const double x0 = b[1].x + (s.doJamb && !s.doJambIn ? s.jambThickness : 0.0);
  FaceEdged4(P(x0, yl - 6, 0), P(x0 + bw + 64, yl - 6, 0), P(x0 + bw + 64, yl + T + 6, 0), P(x0, yl + T + 6, 0),
             cover, tq);
  EntProps lines = cover;
  if (!s.swingMatchesDoor) lines.color = s.swingColor;
  const double x1 = b[1].x - (s.doJamb && s.doJambIn ? s.jambThickness : 0.0);
  const double z = g.inst.elevation;
  EmitPlanLine(P(x1, yl - 6, 0), P(x1 + bw + 64, yl - 6, 0), z, lines, tq);
  EmitPlanLine(P(x1, yl + T + 6, 0), P(x1 + bw + 64, yl + T + 6, 0), z, lines, tq);
  EmitPlanLine(P(x1 + bw + 64, yl - 6, 0), P(x1 + bw + 64, yl + T + 6, 0), z, lines, tq);
  if (g.PlanLeafDrawn()) {
    const double px = an.fP * W + (s.doJamb && s.doJambIn ? s.jambThickness : 0.0);
    PlanOutline4(P(b[0].x + px, yl, 0), P(b[1].x + px, yl, 0), P(b[2].x + px, yl + T, 0), P(b[3].x + px, yl + T, 0),
                 z, PlanProps(g), tq);
  }
}

void OverheadPanels(const DoorGen& g, const DoorBand& band, const EmitTarget& t) {
  const DoorStyleRecord& s = g.s;
  const double T = s.doorThickness;
  const int32_t count = s.panelCount;
  const int32_t n = count < 1 ? 1 : count;
  const double sp = s.panelSpacing;
  const double hp = (band.t[0].z - band.b[0].z) / n - sp;
  point v[4] = {band.b[0], band.b[1], band.t[1], band.t[0]};
  if (s.doJamb && !s.doJambIn) {
    v[0].x -= s.jambThickness;
    v[3].x -= s.jambThickness;
    v[1].x += s.jambThickness;
    v[2].x += s.jambThickness;
  }
  if (s.doSill) v[0].z = v[1].z = v[0].z + s.sillThickness;
  if (s.doHeader) v[2].z = v[3].z = v[2].z - s.headerThickness;
  const point u[4] = {v[0], v[1], v[2], v[3]};
  const double shift = g.Offset() - T;
  for (point& p : v) p.y += shift;
  if (s.doKnob) {
    point k = KnobAt(g, Add(MidX(u[0], u[1]), 0, -T, 0));
    if (s.doKnobOutside) DoorKnob(g, k, t.m, true, t);
    k.y += T;
    mat4 in;
    setident(in);
    MirrorByLine(in, u[0], u[1]);
    catmat(in, t.m);
    if (s.doKnobInside) DoorKnob(g, k, in, true, t);
  }
  const EntProps plan = PlanProps(g);
  if (g.PlanLeafDrawn() && s.doSwing) {
    EntProps open = plan;
    open.ltype = 3;
    open.spacing = 192;
    if (!s.swingMatchesDoor) open.color = s.swingColor;
    PlanLeafOutline(v[0], v[1], -(v[3].z - v[0].z), g.inst.elevation, open, t);
  }
  PlanLeafOutline(u[0], u[1], -T, g.inst.elevation, plan, t);
  if (g.Has3DSymbol()) {
    const mat4 pl = Cat(Tran(v[0].x, v[0].y, v[0].z), t.m);
    LeafSymbol(g, pl, With(t, pl));
    return;
  }
  // Spacing larger than the band leaves no room for panels.
  if (!(hp > 0)) return;
  for (int32_t i = 0; i < n; ++i) {
    const double z0 = v[0].z + i * (hp + sp);
    const point f[4] = {P(v[0].x, v[0].y, z0), P(v[1].x, v[1].y, z0), P(v[1].x, v[1].y, z0 + hp),
                        P(v[0].x, v[0].y, z0 + hp)};
    Solid(g, f, t);
  }
}

void DoorLeaves(const DoorGen& g, bool otherFace, const DoorBand& band, const EmitTarget& t) {
  mat4 leafM = t.m;
  if (otherFace) {
    // Leaves, swings, pocket and stop go to the other side of the band.
    setident(leafM);
    const point* b = band.b;
    MirrorByLine(leafM, P((b[1].x + b[2].x) / 2, (b[1].y + b[2].y) / 2, 0),
                 P((b[0].x + b[3].x) / 2, (b[0].y + b[3].y) / 2, 0));
    catmat(leafM, t.m);
  }
  const EmitTarget lt = With(t, leafM);
  const int32_t type = g.s.doorType;
  if ((type == 0 || type == 1 || type == 6) && g.s.doStop) DoorStop(g, band, lt);
  switch (type) {
    case 0: SingleSwingLeaf(g, band, lt); break;
    case 1: DoubleSwingLeaves(g, band, lt); break;
    case 2: BifoldDoor(g, band, lt); break;
    case 3: DoubleBifoldDoor(g, band, lt); break;
    case 4: BypassLeaves(g, band, lt); break;
    case 5: PocketLeaf(g, band, lt); break;
    case 6: OverheadPanels(g, band, lt); break;
    default: break;
  }
}

// ---- the whole door ---------------------------------------------------------------------------

void GenerateDoor(DoorStyleRecord style, DoorInstance inst, const point (&ra)[4], const point (&rb)[4],
                  const EmitTarget& t) {
  DoorGen g{style, inst};
  if (g.s.doDoorFlush) g.s.doorOffset = 0;
  point a[4] = {ra[0], ra[1], ra[2], ra[3]};
  point b[4] = {rb[0], rb[1], rb[2], rb[3]};
  // An overhead door's symbol width already holds its jambs.
  if (g.s.doJamb && g.s.doorType == 6 && g.Has3DSymbol())
    for (point* p : {&a[1], &a[2], &b[1], &b[2]}) p->x -= 2 * g.s.jambThickness;
  DoorMarker(g, a, t);
  const DoorBand band = JambBand(g, a, b);
  g.inst.bandDepth = std::fabs(band.b[3].y - band.b[0].y);
  DoorCasing(g, a, b, t);
  if (g.s.doorType != 6) DoorTrim(g, a, b, t);
  if (g.s.doHeader) DoorHeader(g, b, t);
  if (g.s.doSill) DoorSill(g, a, t);
  if (g.s.doJamb) DoorJambs(g, a, band, t);
  if (!g.s.doDoor) return;
  DoorLeaves(g, g.inst.otherFace != 0, band, t);
  if (g.Has2DSymbol()) {
    mat4 pl = Tran(a[0].x, a[0].y, a[0].z);
    MirrorAboutMidY(pl, a[0], a[3]);
    if (g.inst.hingeAtEnd) MirrorAboutMidX(pl, a[0], a[1]);
    catmat(pl, t.m);
    EmitSymbol(OpeningSymbolName(g.s.doorSymbol2D.str()), pl, EntPropsPlan(g.s.door), With(t, pl));
  }
}

}  // namespace krvn
