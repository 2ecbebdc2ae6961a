#include "architecture/door.h"

#include <algorithm>
#include <cmath>

#include "architecture/arch_emit.h"
#include "attributes/properties/property_item.h"
#include "architecture/wall_edges.h"
#include "architecture/opening_settings.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/object_lists.h"
#include "database/object_registry.h"
#include "database/upcalls.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "layers_symbols/symbol_table.h"
#include "styles/arch/style_objects.h"

namespace krvn {

namespace {

[[maybe_unused]] const bool kBound = EntClassBind(EntClassRegistry(), "TKVDoor", &TKVDoor::NewObject);

point P(double x, double y, double z) { return point{x, y, z}; }
point Add(point a, double dx, double dy, double dz) { return point{a.x + dx, a.y + dy, a.z + dz}; }
point MidX(point a, point b) { return point{(a.x + b.x) / 2, a.y, a.z}; }

// One generation: the style copy, the instance, the placement.
class DoorBuilder {
 public:
  DoorBuilder(const DoorStyleRecord& s, const DoorInstance& inst, const mat4& m, TKVEntityObj* owner)
      : s_(s), inst_(inst), m_(m), owner_(owner) {}

  void Run(const point (&a)[4], const point (&b)[4]);

 private:
  EmitTarget T(const mat4& m) const { return EmitTarget{m, &ObjectSink, owner_}; }
  EntProps Plan(const EntProps& p) const { return EntPropsPlan(p); }
  EntProps Model(const EntProps& p) const { return EntPropsModel(p); }
  bool Has2DSymbol() const { return s_.doorUserDefined2D != 0; }
  bool Has3DSymbol() const { return s_.doorUserDefined != 0; }
  bool PlanLeafDrawn() const { return !Has2DSymbol() || s_.doDoor2D; }
  double JT() const { return s_.doJambIn ? s_.jambThickness : -s_.jambThickness; }

  void JambBand(const point (&a)[4], const point (&b)[4]);
  void Frame(const point (&a)[4], const point (&b)[4], bool outer);
  void Header(const point (&b)[4]);
  void Sill(point a[4]);
  void Jambs();
  void Stop(const mat4& m);
  void Leaves(const point (&a)[4]);
  void PlanRect(point p, point q, double depth, const mat4& m, const EntProps& props);
  void Solid(const point (&v)[4], const mat4& m);
  void Knob(point k, const mat4& m, bool mirror);
  void SingleSwing();
  void DoubleSwing();
  void BifoldLeaf(point a, point b, point c, point d, bool hingeAtA, bool planFirst);
  void Bypass();
  void Pocket();
  void Overhead();

  DoorStyleRecord s_;
  DoorInstance inst_;
  mat4 m_;
  mat4 leafM_;
  TKVEntityObj* owner_;
  point bb_[4]{}, tb_[4]{};    // jamb bands
  point l_[4]{};               // leaf rectangle
  double t_ = 0;               // wall thickness
  double a2_ = 0, a3_ = 0, fP_ = 0, fM_ = 0;
};

double OpenFraction(int32_t v) {
  if (v > 90) return 1.0;
  return std::round(static_cast<double>(v) / 90.0 * 100.0) / 100.0;
}

void DoorBuilder::JambBand(const point (&a)[4], const point (&b)[4]) {
  for (int i = 0; i < 4; ++i) {
    bb_[i] = a[i];
    tb_[i] = b[i];
  }
  if (!s_.doJamb || s_.jambFlush) return;
  const double t = t_;
  double y0, y1;
  if (s_.jambCentered) {
    y0 = (t - s_.jambDepth) / 2;
    y1 = t - (t - s_.jambDepth) / 2;
  } else if (s_.jambOffsetInside) {
    y0 = s_.jambOffset;
    y1 = s_.jambOffset + s_.jambDepth;
  } else {
    y0 = t - s_.jambOffset - s_.jambDepth;
    y1 = t - s_.jambOffset;
  }
  for (point* band : {bb_, tb_}) {
    band[0].y = band[1].y = y0;
    band[2].y = band[3].y = y1;
  }
}

// The casing on the outer face or the trim on the inner one.
void DoorBuilder::Frame(const point (&a)[4], const point (&b)[4], bool outer) {
  const double w = a[1].x, h = b[0].z;
  const double y = outer ? t_ : 0.0;
  const double jw = outer ? s_.casingJambWidth : s_.trimJambWidth;
  const double he = outer ? s_.casingHeadExtension : s_.trimHeadExtension;
  const double hw = outer ? s_.casingHeadWidth : s_.trimHeadWidth;
  const double jt = outer ? s_.casingJambThickness : s_.trimJambThickness;
  const double ht = outer ? s_.casingHeadThickness : s_.trimHeadThickness;
  const bool atJamb = outer ? s_.doCasingAtJamb : s_.doTrimAtJamb;
  const bool atHead = outer ? s_.doCasingAtHead : s_.doTrimAtHead;
  const double lip = outer ? s_.sillExtensionOut : s_.sillExtensionIn;
  const EntProps props = Model(outer ? s_.casing : s_.trim);
  point c[13];
  c[1] = P(-jw, y, 0);
  c[2] = P(0, y, 0);
  c[3] = P(w, y, 0);
  c[4] = P(w + jw, y, 0);
  c[5] = P(-jw, y, h);
  c[6] = P(0, y, h);
  c[7] = P(w, y, h);
  c[8] = P(w + jw, y, h);
  c[9] = P(-jw - he, y, h);
  c[10] = P(w + jw + he, y, h);
  c[11] = P(w + jw + he, y, h + hw);
  c[12] = P(-jw - he, y, h + hw);
  if (s_.doHeader)
    for (int i = 5; i <= 12; ++i) c[i].z -= s_.headerThickness;
  if (s_.doJamb && s_.doJambIn) {
    for (int i : {1, 2, 5, 6, 9, 12}) c[i].x += s_.jambThickness;
    for (int i : {3, 4, 7, 8, 10, 11}) c[i].x -= s_.jambThickness;
  }
  if (s_.doSill && lip > 0)
    for (int i = 1; i <= 4; ++i) c[i].z += s_.sillThickness;
  const double dir = outer ? 1.0 : -1.0;
  auto piece = [&](point p, point q, point r, point u, double thick) {
    if (thick != 0)
      EmitSlab4(p, q, r, u, P(0, dir * thick, 0), props, T(m_));
    else
      EmitFace4(p, q, r, u, true, props, T(m_));
  };
  if (atJamb) {
    piece(c[1], c[2], c[6], c[5], jt);
    piece(c[3], c[4], c[8], c[7], jt);
  }
  if (atHead) piece(c[9], c[10], c[11], c[12], ht);
}

void DoorBuilder::Header(const point (&b)[4]) {
  point hb[4] = {b[0], b[1], b[2], b[3]};
  if (s_.doHeader && !s_.headerFlush) {
    const double t = t_;
    double y0, y1;
    if (s_.headerCentered) {
      y0 = (t - s_.headerDepth) / 2;
      y1 = t - y0;
    } else if (s_.headerOffsetInside) {
      y0 = s_.headerOffset;
      y1 = s_.headerOffset + s_.headerDepth;
    } else {
      y0 = t - s_.headerOffset - s_.headerDepth;
      y1 = t - s_.headerOffset;
    }
    hb[0].y = hb[1].y = y0;
    hb[2].y = hb[3].y = y1;
  }
  const double widen = s_.doJamb && !s_.doJambIn ? s_.jambThickness : 0.0;
  const point h0 = Add(hb[0], -widen, 0, 0), h1 = Add(hb[1], widen, 0, 0), h3 = Add(hb[3], -widen, 0, 0);
  const EntProps props = Model(s_.header);
  if (s_.headerThickness != 0) {
    EmitBox(h0, h1, h3, Add(h0, 0, 0, -s_.headerThickness), props, T(m_));
  } else {
    EmitFace4(h0, h1, Add(h1, 0, h3.y - h0.y, 0), h3, true, props, T(m_));
  }
}

void DoorBuilder::Sill(point a[4]) {
  if (s_.doJamb && !s_.doJambIn) {
    a[0].x -= s_.jambThickness;
    a[3].x -= s_.jambThickness;
    a[1].x += s_.jambThickness;
    a[2].x += s_.jambThickness;
  }
  const double cw = s_.doCasingAtJamb ? s_.casingJambWidth - (s_.doJamb ? s_.jambThickness : 0) : 0;
  const double tw = s_.doTrimAtJamb ? s_.trimJambWidth - (s_.doJamb ? s_.jambThickness : 0) : 0;
  const double sd = s_.sillExtensionSide, in = s_.sillExtensionIn, out = s_.sillExtensionOut;
  point sp[13];
  sp[1] = a[0];
  sp[2] = Add(a[0], -(sd + tw), 0, 0);
  sp[3] = Add(a[0], -(sd + tw), -in, 0);
  sp[4] = Add(a[1], sd + tw, -in, 0);
  sp[5] = Add(a[1], sd + tw, 0, 0);
  sp[6] = a[1];
  sp[7] = a[2];
  sp[8] = Add(a[2], sd + cw, 0, 0);
  sp[9] = Add(a[2], sd + cw, out, 0);
  sp[10] = Add(a[3], -(sd + cw), out, 0);
  sp[11] = Add(a[3], -(sd + cw), 0, 0);
  sp[12] = a[3];
  const bool hasIn = std::fabs(in) > 1e-10, hasOut = std::fabs(out) > 1e-10;
  std::vector<point> outline;
  size_t skipFirst = 0;
  if (hasIn && hasOut) {
    for (int i = 1; i <= 12; ++i) outline.push_back(sp[i]);
  } else if (hasIn) {
    for (int i : {1, 2, 3, 4, 5, 6, 7, 12}) outline.push_back(sp[i]);
  } else if (hasOut) {
    for (int i : {1, 6, 7, 8, 9, 10, 11, 12}) outline.push_back(sp[i]);
    skipFirst = 1;
  } else {
    outline = {a[0], a[1], a[2], a[3]};
    skipFirst = 1;
  }
  if (!Has2DSymbol()) {
    const EntProps plan = Plan(s_.sill);
    for (size_t i = skipFirst; i < outline.size(); ++i)
      EmitPlanLine(outline[i], outline[(i + 1) % outline.size()], inst_.elevation, plan, T(m_));
  }
  const EntProps model = Model(s_.sill);
  if (s_.sillThickness != 0)
    EmitSlab(outline.data(), static_cast<int32_t>(outline.size()), Add(outline[0], 0, 0, s_.sillThickness), model,
             T(m_));
  else
    EmitFace(outline.data(), static_cast<int32_t>(outline.size()), true, model, T(m_));
}

void DoorBuilder::Jambs() {
  const double jt = JT();
  const double w = bb_[1].x;
  const double topDrop = s_.doHeader ? s_.headerThickness : 0.0;
  const bool pocket = s_.doorType == 5;
  for (const bool left : {true, false}) {
    const point b0 = left ? bb_[0] : bb_[1];
    const point b3 = left ? bb_[3] : bb_[2];
    const double dx = left ? jt : -jt;
    const double top = tb_[0].z - topDrop;
    const bool hingeSide = pocket && (left ? !inst_.hingeAtEnd : inst_.hingeAtEnd);
    const bool outline = !Has2DSymbol() && (!hingeSide || !left);
    if (outline) {
      const point q[4] = {b0, Add(b0, dx, 0, 0), Add(b3, dx, 0, 0), b3};
      for (int i = 0; i < 4; ++i) EmitPlanLine(q[i], q[(i + 1) % 4], inst_.elevation, Plan(s_.jamb), T(m_));
    }
    const EntProps model = Model(s_.jamb);
    if (hingeSide) {
      // The pocket's slot splits the jamb on the hinge side.
      const double y1 = b3.y;
      const double offset = s_.doDoorFlush ? 0.0 : s_.doorOffset;
      const double yEnd = (y1 - (s_.doorThickness + 12)) / 2 - offset;
      const point c = P(b0.x, b0.y, b0.z);
      EmitBox(c, Add(c, dx, 0, 0), P(c.x, yEnd, c.z), P(c.x, c.y, top), model, T(m_));
      mat4 mm;
      setident(mm);
      CatMirrorByLine(mm, P(w / 2 * 0 + bb_[1].x, (bb_[1].y + bb_[2].y) / 2, 0),
                      P(bb_[0].x, (bb_[0].y + bb_[3].y) / 2, 0));
      catmat(mm, m_);
      EmitBox(c, Add(c, dx, 0, 0), P(c.x, yEnd + 2 * offset, c.z), P(c.x, c.y, top), model, T(mm));
      continue;
    }
    if (std::fabs(jt) > 0) {
      EmitBox(b0, Add(b0, dx, 0, 0), b3, P(b0.x, b0.y, top), model, T(m_));
    } else {
      const double zb = b0.z + (s_.doSill ? s_.sillThickness : 0.0);
      EmitFace4(P(b0.x, b0.y, zb), P(b3.x, b3.y, zb), P(b3.x, b3.y, top), P(b0.x, b0.y, top), true, model, T(m_));
    }
  }
  (void)w;
}

void DoorBuilder::Stop(const mat4& m) {
  if (!s_.doStop) return;
  const double offset = s_.doDoorFlush ? 0.0 : s_.doorOffset;
  const double y = bb_[0].y + offset + s_.doorThickness;
  const double zb = bb_[0].z + (s_.doSill ? s_.sillThickness : 0.0);
  const double zt = tb_[0].z - (s_.doHeader ? s_.headerThickness : 0.0);
  const double in = s_.doJamb && s_.doJambIn ? s_.jambThickness : 0.0;
  const double x0 = bb_[0].x + in, x1 = bb_[1].x - in;
  const EntProps props = Model(s_.stop);
  auto strip = [&](double xa, double xb, double za, double zc) {
    const point v0 = P(xa, y, za), v1 = P(xb, y, za), v2 = P(xb, y, zc), v3 = P(xa, y, zc);
    if (s_.stopWidth != 0)
      EmitSlab4(v0, v1, v2, v3, P(0, s_.stopWidth, 0), props, T(m));
    else
      EmitFace4(v0, v1, v2, v3, true, props, T(m));
  };
  if (s_.doJamb) {
    strip(x0, x0 + s_.stopThickness, zb, zt - s_.stopThickness);
    strip(x1 - s_.stopThickness, x1, zb, zt - s_.stopThickness);
  }
  if (s_.doHeader) strip(x0, x1, zt - s_.stopThickness, zt);
}

void DoorBuilder::PlanRect(point p, point q, double depth, const mat4& m, const EntProps& props) {
  const point v[4] = {p, q, Add(q, 0, depth, 0), Add(p, 0, depth, 0)};
  for (int i = 0; i < 4; ++i) EmitPlanLine(v[i], v[(i + 1) % 4], inst_.elevation, props, T(m));
}

void DoorBuilder::Solid(const point (&v)[4], const mat4& m) {
  const EntProps props = Model(s_.door);
  if (s_.doorThickness != 0)
    EmitSlab4(v[0], v[1], v[2], v[3], P(0, s_.doorThickness, 0), props, T(m));
  else
    EmitFace4(v[0], v[1], v[2], v[3], true, props, T(m));
}

void DoorBuilder::Knob(point k, const mat4& m, bool mirror) {
  k.z += s_.knobHeight - (s_.doSill ? s_.sillThickness : 0.0);
  mat4 pl;
  setident(pl);
  if (mirror) CatMirrorByLine(pl, P(0, 0, 0), P(0, 1000, 0));
  catrotate(pl, halfpi, 0);
  cattran(pl, k.x, k.y, k.z);
  catmat(pl, m);
  const EntProps props = Model(s_.knob);
  if (s_.knobUserDefined && OpeningSymbolPresent(owner_ ? AddrSpaceFromId(owner_->entSpace) : nullptr,
                                          s_.knobSymbol3D.str())) {
    EmitSymbol(OpeningSymbolName(s_.knobSymbol3D.str()), pl, props, T(pl));
    return;
  }
  EntRecord e;
  TKVAddrSpace* ws = owner_ ? owner_->WorkSpace() : nullptr;
  if (ws)
    EntInitIn(ws, e, kEntCylinder, 0);
  else
    EntInitDefault(e, kEntCylinder, 0);
  EntCylinder c = e.cyl;
  c.divs = 16;
  c.radius = s_.knobDiameter / 2;
  c.height = s_.knobExtension;
  c.startang = 0;
  c.endang = twopi;
  c.closed = 1;
  e.cyl = c;
  e.matrix = pl;
  ObjectSink(owner_, e, props);
}

void DoorBuilder::SingleSwing() {
  const double T_ = s_.doorThickness;
  const bool hinge = inst_.hingeAtEnd != 0;
  const point pivot = hinge ? l_[1] : l_[0];
  mat4 mr, mp, mi;
  setrotabout(mr, pivot, 2, hinge ? a3_ : -a3_);
  catmat(mr, leafM_);
  setrotabout(mp, pivot, 2, hinge ? a2_ : -a2_);
  catmat(mp, leafM_);
  setident(mi);
  MirrorAboutMidY(mi, l_[1], Add(l_[1], 0, T_, 0));
  {
    mat4 rot;
    setrotabout(rot, pivot, 2, hinge ? a3_ : -a3_);
    catmat(mi, rot);
    catmat(mi, leafM_);
  }
  if (s_.doKnob) {
    point k = hinge ? Add(l_[0], s_.knobOffset, 0, 0) : Add(l_[1], -s_.knobOffset, 0, 0);
    k.z = l_[0].z - (s_.doSill ? s_.sillThickness : 0.0);
    if (s_.doKnobOutside) Knob(k, mr, hinge);
    k.y -= T_;
    if (s_.doKnobInside) Knob(k, mi, hinge);
  }
  const EntProps plan = Plan(s_.door);
  if (PlanLeafDrawn()) PlanRect(l_[0], l_[1], T_, mp, plan);
  const point v[4] = {l_[0], l_[1], l_[2], l_[3]};
  Solid(v, mr);
  if (inst_.planOpening != 0 && s_.doSwing && PlanLeafDrawn()) {
    EntProps sw = plan;
    sw.pen = 4;
    if (!s_.swingMatchesDoor) sw.color = s_.swingColor;
    const double r = std::fabs(l_[1].x - l_[0].x);
    if (s_.swingType == 0) {
      if (!hinge)
        EmitArc(l_[0], r, -a2_, 0, inst_.elevation, sw, T(leafM_));
      else
        EmitArc(l_[1], r, pi, pi + a2_, inst_.elevation, sw, T(leafM_));
    } else {
      point tip = hinge ? Add(l_[0], 0, T_, 0) : Add(l_[1], 0, T_, 0);
      point turned;
      pnt_xform(tip, turned, mp);
      point from;
      pnt_xform(hinge ? l_[0] : l_[1], from, leafM_);
      mat4 id;
      setident(id);
      EmitPlanLine(from, turned, inst_.elevation, sw, T(id));
    }
  }
}

void DoorBuilder::DoubleSwing() {
  const double T_ = s_.doorThickness;
  const point m01 = MidX(l_[0], l_[1]);
  const point m32 = MidX(l_[3], l_[2]);
  const EntProps plan = Plan(s_.door);
  mat4 mirror;
  setident(mirror);
  MirrorAboutMidX(mirror, l_[0], l_[1]);
  for (const bool right : {false, true}) {
    const point pivot = right ? l_[1] : l_[0];
    const double sgn = right ? 1.0 : -1.0;
    mat4 mp, mr;
    setrotabout(mp, pivot, 2, sgn * a2_);
    catmat(mp, leafM_);
    setrotabout(mr, pivot, 2, sgn * a3_);
    catmat(mr, leafM_);
    if (PlanLeafDrawn()) PlanRect(right ? m01 : l_[0], right ? l_[1] : m01, T_, mp, plan);
    if (!Has3DSymbol()) {
      const point v[4] = {right ? m01 : l_[0], right ? l_[1] : m01, right ? l_[2] : m32, right ? m32 : l_[3]};
      Solid(v, mr);
    }
    if (inst_.planOpening != 0 && s_.doSwing && PlanLeafDrawn()) {
      EntProps sw = plan;
      sw.pen = 4;
      if (!s_.swingMatchesDoor) sw.color = s_.swingColor;
      mat4 at = leafM_;
      if (right) {
        at = mirror;
        catmat(at, leafM_);
      }
      if (s_.swingType == 0) {
        EmitArc(l_[0], std::fabs(m01.x - l_[0].x), -a2_, 0, inst_.elevation, sw, T(at));
      } else {
        mat4 rot;
        setrotabout(rot, l_[0], 2, -a2_);
        point tip;
        pnt_xform(Add(m01, 0, T_, 0), tip, rot);
        EmitPlanLine(m01, tip, inst_.elevation, sw, T(at));
      }
    }
  }
  if (s_.doKnob) {
    point k = Add(m01, -s_.knobOffset, 0, 0);
    k.z = l_[0].z - (s_.doSill ? s_.sillThickness : 0.0);
    mat4 mr;
    setrotabout(mr, l_[0], 2, -a3_);
    catmat(mr, leafM_);
    mat4 mr2;
    setrotabout(mr2, l_[0], 2, -a3_);
    catmat(mr2, mirror);
    catmat(mr2, leafM_);
    if (s_.doKnobOutside) {
      Knob(k, mr, false);
      Knob(k, mr2, false);
    }
  }
}

void DoorBuilder::BifoldLeaf(point a, point b, point c, point d, bool hingeAtA, bool planFirst) {
  const double T_ = s_.doorThickness;
  const double w = b.x - a.x;
  const point mab = MidX(a, b), mdc = MidX(d, c);
  auto folded = [&](double ang) { return w * std::cos(ang) + 2 * T_ * std::sin(ang); };
  auto frames = [&](double ang, mat4& p1, mat4& p2) {
    setrotabout(p1, a, 2, -ang);
    setrotabout(p2, b, 2, ang);
    cattran(p2, folded(ang) - w, 0, 0);
    if (!hingeAtA) {
      MirrorAboutMidX(p1, a, b);
      MirrorAboutMidX(p2, a, b);
    }
    catmat(p1, leafM_);
    catmat(p2, leafM_);
  };
  mat4 q1, q2, r1, r2;
  frames(a2_, q1, q2);
  frames(a3_, r1, r2);
  const EntProps plan = Plan(s_.door);
  if (planFirst) PlanRect(a, mab, T_, q1, plan);
  PlanRect(mab, b, T_, q2, plan);
  if (!Has3DSymbol()) {
    const point v1[4] = {a, mab, mdc, d};
    const point v2[4] = {mab, b, c, mdc};
    Solid(v1, r1);
    Solid(v2, r2);
  }
}

void DoorBuilder::Bypass() {
  const double T_ = s_.doorThickness;
  const point m01 = MidX(l_[0], l_[1]), m32 = MidX(l_[3], l_[2]);
  const point e01 = Add(m01, T_, 0, 0), e32 = Add(m32, T_, 0, 0);
  const double travel = l_[1].x - e01.x;
  const point v[4] = {l_[0], e01, e32, l_[3]};
  const EntProps plan = Plan(s_.door);
  for (const bool moving : {true, false}) {
    for (const bool model : {false, true}) {
      mat4 mm;
      if (moving)
        settran(mm, (model ? fM_ : fP_) * travel, 0, 0);
      else
        settran(mm, 0, T_, 0);
      const bool mirrorIt = moving ? !inst_.hingeAtEnd : inst_.hingeAtEnd;
      if (mirrorIt) MirrorAboutMidX(mm, bb_[0], bb_[1]);
      catmat(mm, leafM_);
      if (!model && PlanLeafDrawn()) PlanRect(l_[0], e01, T_, mm, plan);
      if (model && !Has3DSymbol()) Solid(v, mm);
    }
  }
}

void DoorBuilder::Pocket() {
  const double T_ = s_.doorThickness;
  const double offset = s_.doDoorFlush ? 0.0 : s_.doorOffset;
  const double yl = (bb_[0].y + bb_[3].y) / 2 - T_ / 2 + offset;
  const double W = l_[1].x - l_[0].x;
  mat4 q;
  setident(q);
  if (!inst_.hingeAtEnd) MirrorAboutMidX(q, bb_[0], bb_[1]);
  catmat(q, leafM_);
  if (!Has3DSymbol()) {
    const double dx = fM_ * W;
    const point v[4] = {P(l_[0].x + dx, yl, l_[0].z), P(l_[1].x + dx, yl, l_[1].z), P(l_[2].x + dx, yl, l_[2].z),
                        P(l_[3].x + dx, yl, l_[3].z)};
    Solid(v, q);
  }
  EntProps lines = Plan(s_.jamb);
  if (!s_.swingMatchesDoor) lines.color = s_.swingColor;
  const double bw = std::fabs(bb_[1].x - bb_[0].x);
  const double x1 = bb_[1].x - (s_.doJamb && s_.doJambIn ? s_.jambThickness : 0.0);
  EmitPlanLine(P(x1, yl - 6, 0), P(x1 + bw + 64, yl - 6, 0), inst_.elevation, lines, T(q));
  EmitPlanLine(P(x1, yl + T_ + 6, 0), P(x1 + bw + 64, yl + T_ + 6, 0), inst_.elevation, lines, T(q));
  EmitPlanLine(P(x1 + bw + 64, yl - 6, 0), P(x1 + bw + 64, yl + T_ + 6, 0), inst_.elevation, lines, T(q));
  if (PlanLeafDrawn()) {
    const double dx = fP_ * W + (s_.doJamb && s_.doJambIn ? s_.jambThickness : 0.0);
    const point v[4] = {P(bb_[0].x + dx, yl, 0), P(bb_[1].x + dx, yl, 0), P(bb_[1].x + dx, yl + T_, 0),
                        P(bb_[0].x + dx, yl + T_, 0)};
    for (int i = 0; i < 4; ++i) EmitPlanLine(v[i], v[(i + 1) % 4], inst_.elevation, Plan(s_.door), T(q));
  }
}

void DoorBuilder::Overhead() {
  const double T_ = s_.doorThickness;
  const int32_t n = std::max<int32_t>(s_.panelCount, 1);
  const double sp = s_.panelSpacing;
  const double hp = (tb_[0].z - bb_[0].z) / n - sp;
  point v[4] = {bb_[0], bb_[1], tb_[1], tb_[0]};
  if (s_.doJamb && !s_.doJambIn) {
    v[0].x -= s_.jambThickness;
    v[3].x -= s_.jambThickness;
    v[1].x += s_.jambThickness;
    v[2].x += s_.jambThickness;
  }
  if (s_.doSill) v[0].z = v[1].z = v[0].z + s_.sillThickness;
  if (s_.doHeader) v[2].z = v[3].z = v[2].z - s_.headerThickness;
  const point u[4] = {v[0], v[1], v[2], v[3]};
  const double shift = (s_.doDoorFlush ? 0.0 : s_.doorOffset) - T_;
  for (point& p : v) p.y += shift;
  const EntProps plan = Plan(s_.door);
  if (PlanLeafDrawn() && s_.doSwing) {
    EntProps open = plan;
    open.ltype = 3;
    open.spacing = 192;
    if (!s_.swingMatchesDoor) open.color = s_.swingColor;
    PlanRect(v[0], v[1], -(v[3].z - v[0].z), leafM_, open);
  }
  PlanRect(u[0], u[1], -T_, leafM_, plan);
  if (Has3DSymbol()) return;
  // Spacing larger than the band leaves no room for panels.
  if (!(hp > 0)) return;
  for (int32_t i = 0; i < n; ++i) {
    const double z0 = v[0].z + i * (hp + sp);
    const point f[4] = {P(v[0].x, v[0].y, z0), P(v[1].x, v[1].y, z0), P(v[1].x, v[1].y, z0 + hp),
                        P(v[0].x, v[0].y, z0 + hp)};
    Solid(f, leafM_);
  }
}

void DoorBuilder::Leaves(const point (&a)[4]) {
  (void)a;
  leafM_ = m_;
  if (inst_.otherFace) {
    setident(leafM_);
    CatMirrorByLine(leafM_, P((bb_[1].x + bb_[2].x) / 2, (bb_[1].y + bb_[2].y) / 2, 0),
                    P((bb_[0].x + bb_[3].x) / 2, (bb_[0].y + bb_[3].y) / 2, 0));
    catmat(leafM_, m_);
  }
  const int32_t type = s_.doorType;
  if (type == 0 || type == 1 || type == 6) Stop(leafM_);
  l_[0] = bb_[0];
  l_[1] = bb_[1];
  l_[2] = tb_[1];
  l_[3] = tb_[0];
  if (s_.doJamb && s_.doJambIn) {
    l_[0].x += s_.jambThickness;
    l_[3].x += s_.jambThickness;
    l_[1].x -= s_.jambThickness;
    l_[2].x -= s_.jambThickness;
  }
  if (s_.doSill) l_[0].z = l_[1].z = l_[0].z + s_.sillThickness;
  if (s_.doHeader && !(type == 1 && Has3DSymbol())) l_[2].z = l_[3].z = l_[2].z - s_.headerThickness;
  const double offset = s_.doDoorFlush ? 0.0 : s_.doorOffset;
  for (point& p : l_) p.y += offset;
  a2_ = inst_.planOpening * pi / 180;
  a3_ = inst_.modelOpening * pi / 180;
  fP_ = OpenFraction(inst_.planOpening);
  fM_ = OpenFraction(inst_.modelOpening);
  switch (type) {
    case 0: SingleSwing(); break;
    case 1: DoubleSwing(); break;
    case 2: BifoldLeaf(l_[0], l_[1], l_[2], l_[3], !inst_.hingeAtEnd, PlanLeafDrawn()); break;
    case 3: {
      const point m01 = MidX(l_[0], l_[1]), m32 = MidX(l_[3], l_[2]);
      BifoldLeaf(l_[0], m01, m32, l_[3], true, PlanLeafDrawn());
      if (PlanLeafDrawn()) BifoldLeaf(m01, l_[1], l_[2], m32, false, true);
      break;
    }
    case 4: Bypass(); break;
    case 5: Pocket(); break;
    case 6: Overhead(); break;
    default: break;
  }
}

void DoorBuilder::Run(const point (&a)[4], const point (&b)[4]) {
  t_ = std::fabs(a[3].y - a[0].y);
  if (s_.doDoorFlush) s_.doorOffset = 0;
  point A[4] = {a[0], a[1], a[2], a[3]};
  point B[4] = {b[0], b[1], b[2], b[3]};
  if (s_.doJamb && s_.doorType == 6 && Has3DSymbol()) {
    for (point* p : {&A[1], &A[2], &B[1], &B[2]}) p->x -= 2 * s_.jambThickness;
  }
  const point mid = P((A[2].x + A[3].x) / 2, (A[2].y + A[3].y) / 2, A[2].z);
  if (inst_.marker)
    EmitMarker(mid, Plan(s_.sill), T(m_));
  else
    EmitHiddenMarker(mid, Plan(s_.door), T(m_));
  const point (&ca)[4] = reinterpret_cast<const point (&)[4]>(A);
  const point (&cb)[4] = reinterpret_cast<const point (&)[4]>(B);
  JambBand(ca, cb);
  inst_.bandDepth = std::fabs(bb_[3].y - bb_[0].y);
  Frame(ca, cb, true);
  if (s_.doorType != 6) Frame(ca, cb, false);
  if (s_.doHeader) Header(cb);
  if (s_.doSill) {
    point s[4] = {A[0], A[1], A[2], A[3]};
    Sill(s);
  }
  if (s_.doJamb) Jambs();
  if (s_.doDoor) Leaves(ca);
}

}  // namespace

// ---- the object -------------------------------------------------------------------------------

TKVDoor::TKVDoor(const EntRecord* e, int32_t kind) : TKVArchOpening(e, kind) {
  StyleName.text = SavevarDoorStyle();
}

std::unique_ptr<TKVEntityObj> TKVDoor::NewObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVDoor>(e, kind);
}

void InstallDoors() { EntClassBind(EntClassRegistry(), "TKVDoor", &TKVDoor::NewObject); }

DoorStyleRecord TKVDoor::GetStyleRecord() {
  if (auto* s = dynamic_cast<TDoorStyleObj*>(GetStyle())) return s->Rec();
  TDoorStyleObj defaults(nullptr);
  defaults.SetDefaults();
  return defaults.Rec();
}

bool TKVDoor::CanConvert() {
  const DoorStyleRecord s = GetStyleRecord();
  return s.doCasingAtJamb || s.doCasingAtHead || s.doHeader || s.doSill || s.doDoor || s.doJamb;
}

void TKVDoor::SaveToEntity(EntRecord& e) {
  if (GetStyleRecord().doorType > 1) {
    Rec.kind6 = std::min<uint8_t>(Rec.kind6, 90);
    Rec.kind7 = std::min<uint8_t>(Rec.kind7, 90);
  }
  TKVArchOpening::SaveToEntity(e);
}

void TKVDoor::UpdateEntity(EntRecord& e) {
  if (header.format < 2) {
    const DoorStyleRecord s = GetStyleRecord();
    Rec.kind6 = static_cast<uint8_t>(s.percentOpen2D & 0xff);
    Rec.kind7 = static_cast<uint8_t>(s.percentOpen3D & 0xff);
  }
  TKVArchOpening::UpdateEntity(e);
}

void TKVDoor::ReportSymbols(const std::function<void(const std::string&)>& report) {
  const DoorStyleRecord s = GetStyleRecord();
  TKVAddrSpace* space = Drawing();
  for (const std::string& name : {s.doorSymbol3D.str(), s.doorSymbol2D.str(), s.knobSymbol3D.str()})
    if (OpeningSymbolPresent(space, name)) report(OpeningSymbolName(name));
}

double TKVDoor::OpeningHeight() { return GetStyleRecord().doorHeight; }
bool TKVDoor::HasFixedWidth() { return GetStyleRecord().doFixedWidth != 0; }

double TKVDoor::FixedWidth() {
  const DoorStyleRecord s = GetStyleRecord();
  double w = s.fixedWidth;
  if (s.doorType == 6 && s.doJamb && s.doorUserDefined) w -= 2 * s.jambThickness;
  return w;
}

double TKVDoor::JambDepth() {
  const DoorStyleRecord s = GetStyleRecord();
  return s.doJamb && !s.doJambIn ? s.jambThickness : 0.0;
}

double TKVDoor::HeadDepth() {
  const DoorStyleRecord s = GetStyleRecord();
  return s.doHeader ? s.headerThickness : 0.0;
}

double TKVDoor::PlacingOffset() {
  const DoorStyleRecord s = GetStyleRecord();
  return PlacedBySill() ? s.sillHeight : s.headHeight;
}

bool TKVDoor::PlacedBySill() const { return OpeningZAtSill(); }

bool TKVDoor::WantsJambLines() { return GetStyleRecord().doorType != 5; }

void TKVDoor::GenerateEntities() {
  const int32_t n = points.Count();
  if (n < 2) return;
  point p0, p1;
  points.GetPoint(0, p0);
  points.GetPoint(1, p1);
  if (Rec.centred) p0 = point{2 * p0.x - p1.x, 2 * p0.y - p1.y, p0.z};
  // A free door keeps the level it was placed at, whatever the drawing's
  // base elevation has become since.
  double base = ObjBaseZ();
  WallSegmentLines lines;
  if (Rec.cutWalls && HostLines(lines)) {
    TKVWalls* wall;
    if (FindHostWall(wall)) base = objent_basez(wall);
    if (BuildDoorGeometry(*this, p0, p1, base, true, lines.lines[1].first)) {
      const point pts[3] = {lines.lines[1].first, lines.lines[1].second, lines.lines[0].first};
      SetPoints(2, pts, 3);
      return;
    }
  }
  if (n > 2) {
    point p2;
    if (n == 5) {
      points.GetPoint(2, p0);
      points.GetPoint(3, p1);
      points.GetPoint(4, p2);
    } else {
      points.GetPoint(2, p2);
    }
    BuildDoorGeometry(*this, p0, p1, base, true, p2);
    return;
  }
  EntProps props;
  GetOwnerProps(true, props);
  mat4 id;
  setident(id);
  EmitPlanLine(p0, p1, p0.z, props, EmitTarget{id, &ObjectSink, this});
}

void TKVDoor::AddPropertyItems(TPropertyItemList* items) {
  TKVArchOpening::AddPropertyItems(items);
  if (!items) return;
  AddOpeningStyleItem(*this, items, -1666);
  AddBoolPropItem(items, -1574, &Rec.pickSide, -1756, -1755);
  AddBoolPropItem(items, -1817, &Rec.centred, -1818, -1819);
  AddEntPropItem(items, -1728, -1754, [this](TKRVNMenuItem&) { ReverseDirection(); });
  AddPropItem(items, kPropByte, 4986, &Rec.kind6);
  AddPropItem(items, kPropByte, 4987, &Rec.kind7);
}

bool BuildDoorGeometry(TKVDoor& door, point p1, point p2, double baseElevation, bool generate, point p3) {
  DoorStyleRecord s = door.GetStyleRecord();
  DoorInstance inst;
  inst.hingeAtEnd = door.HingeAtEnd();
  inst.otherFace = door.Rec.pickSide;
  inst.marker = door.CentreMarker();
  inst.planOpening = door.PlanOpening();
  inst.modelOpening = door.ModelOpening();
  inst.elevation = baseElevation;
  double len = 0, t = 0;
  bool swapped = false;
  if (!OpeningSpanFromPicks(p1, p2, p3, len, t, swapped)) return false;
  if (swapped) inst.hingeAtEnd = inst.hingeAtEnd ? 0 : 1;
  TKVAddrSpace* space = door.Drawing() ? door.Drawing() : ActiveAddrSpace();
  double w = len, h = s.doorHeight;
  if (s.doorUserDefined) {
    double sw, st, sh;
    if (DoorSymbolSize(s.doorSymbol3D.str(), s, space, sw, st, sh)) {
      w = sw;
      h = sh;
    } else {
      s.doorUserDefined = 0;
    }
  }
  if (s.knobUserDefined && !OpeningSymbolPresent(space, s.knobSymbol3D.str())) s.knobUserDefined = 0;
  if (s.doorUserDefined2D && !OpeningSymbolPresent(space, s.doorSymbol2D.str())) s.doorUserDefined2D = 0;
  mat4 m;
  point a[4], b[4];
  OpeningBoxPlacement(p1, p2, door.Rec.sillRef != 0, w, t, h, m, a, b);
  if (generate) GenerateDoor(s, inst, a, b, m, &door);
  return true;
}

void GenerateDoor(DoorStyleRecord style, DoorInstance inst, const point (&a)[4], const point (&b)[4],
                  const mat4& m, TKVEntityObj* owner) {
  DoorBuilder(style, inst, m, owner).Run(a, b);
}

bool DoorSymbolSize(const std::string& name, const DoorStyleRecord& style, TKVAddrSpace* space, double& width,
                    double& thickness, double& height) {
  if (!OpeningSymbolBox(space, name, width, thickness, height)) return false;
  const int32_t type = style.doorType;
  if (type == 1 || type == 2 || type == 4) width *= 2;
  if (type == 3) width *= 4;
  AddOpeningSymbolFrame({style.doHeader != 0, style.headerThickness, style.doSill != 0, style.sillThickness,
                         style.doJamb && style.doJambIn, style.jambThickness},
                        width, height);
  return true;
}

bool IsPocketDoor(const EntRecord& e) {
  if (e.kind != kEntDoor) return false;
  auto* d = dynamic_cast<TKVDoor*>(ObjectFromId(e.obj.obj));
  return d && d->GetStyleRecord().doorType == 5;
}

}  // namespace krvn
