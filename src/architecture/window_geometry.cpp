#include "architecture/window_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "architecture/opening.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

point P(double x, double y, double z) { return point{x, y, z}; }
point Add(point a, double dx, double dy, double dz) { return point{a.x + dx, a.y + dy, a.z + dz}; }
point Mid(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }


using Quad = std::array<point, 4>;

// One generation: the style copy, the instance, the placement.
class WindowBuilder {
 public:
  WindowBuilder(const WindowStyleRecord& s, const WindowInstance& inst, const EmitTarget& t)
      : s_(s), inst_(inst), m_(t.m), sink_(t.sink), owner_(t.owner) {}

  void Run(const Quad& a, const Quad& b);

 private:
  EmitTarget T(const mat4& m) const { return EmitTarget{m, sink_, owner_}; }
  bool JambInside() const { return s_.doJamb && s_.doJambIn; }
  bool JambInWall() const { return s_.doJamb && !s_.doJambIn; }
  double Elev() const { return inst_.elevation; }

  void PlanOutline(const point* pts, int32_t n, const EntProps& props, const mat4& m);
  void WindowJambBand(const Quad& a, const Quad& b, bool apply, Quad& bb, Quad& cb) const;
  void WindowJambs(const Quad& a, const Quad& b, bool inside, bool right, bool left);
  void WindowHeaderBand(const Quad& b, Quad& h) const;
  void WindowHeader(const Quad& b);
  void WindowSill(Quad a);
  void WindowMarker(const Quad& a);
  void WindowCasing(const Quad& a, const Quad& b) { Frame(a, b, true); }
  void WindowTrim(const Quad& a, const Quad& b) { Frame(a, b, false); }
  void Frame(const Quad& a, const Quad& b, bool outer);
  void Units(const Quad& a, const Quad& b0, const Quad& c0);

  void WindowUnitSashes(const Quad& ub, const Quad& uc, const Quad& a);
  void SideHungPair(point (&q)[4], const Quad& ub);
  void FixedSash(point (&q)[4]) { WindowSash(q[0], q[1], q[2], q[3], true, true, m_, m_); }
  void TopHungSash(point (&q)[4]) { HingedSash(q, true); }
  void BottomHungSash(point (&q)[4]) { HingedSash(q, false); }
  void HingedSash(point (&q)[4], bool atTop);
  void VerticalSliders(point (&q)[4]);
  void HorizontalSliders(point (&q)[4], const Quad& ub);
  void WindowSash(point q1, point q2, point q3, point q4, bool plan, bool upper, const mat4& planM, const mat4& modelM);
  void MuntinGrid(const Quad& j, const mat4& model, bool upper);
  void WindowPlanSymbol(const Quad& q, const Quad& a, const mat4& planM, const mat4& symM);

  WindowStyleRecord s_;
  WindowInstance inst_;
  mat4 m_;
  EntitySink sink_;
  TKVEntityObj* owner_;
  double depth_ = 0;   // jamb band depth
  double t_ = 0;       // wall thickness
  // What the unit's plan symbol or glass lines cover, and their matrices.
  Quad planQuad_{};
  mat4 planM_{};
  mat4 symM_{};
};

void WindowBuilder::PlanOutline(const point* pts, int32_t n, const EntProps& props, const mat4& m) {
  for (int32_t i = 0; i < n; ++i) EmitPlanLine(pts[i], pts[(i + 1) % n], Elev(), props, T(m));
}

void WindowBuilder::WindowJambBand(const Quad& a, const Quad& b, bool apply, Quad& bb, Quad& cb) const {
  bb = a;
  cb = b;
  if (!apply || !s_.doJamb || s_.jambFlush) return;
  const double t = t_;
  const double depth = s_.jambDepth, offset = s_.jambOffset;
  if (s_.jambCentered) {
    const double d = (t - depth) / 2;
    for (Quad* q : {&bb, &cb}) {
      (*q)[0].y += d;
      (*q)[1].y += d;
      (*q)[2].y -= d;
      (*q)[3].y -= d;
    }
    return;
  }
  const double y0 = s_.jambOffsetInside ? offset : t - offset - depth;
  for (Quad* q : {&bb, &cb}) {
    (*q)[0].y = y0;
    (*q)[1].y = y0;
    (*q)[2].y = y0 + depth;
    (*q)[3].y = y0 + depth;
  }
}

void WindowBuilder::WindowJambs(const Quad& a, const Quad& b, bool inside, bool right, bool left) {
  Quad bb, cb;
  WindowJambBand(a, b, right && left, bb, cb);
  const double jt = s_.doJambIn && inside ? s_.jambThickness : -s_.jambThickness;
  const double st = s_.sillThickness, ht = s_.headerThickness;
  const double raise = s_.doSill ? st : 0.0, lower = s_.doHeader ? ht : 0.0;
  const EntProps plan = EntPropsPlan(s_.jamb), model = EntPropsModel(s_.jamb);
  const bool planDrawn = !s_.sashUserDefined2D;
  auto one = [&](point base, point across, point top, double dx) {
    if (planDrawn) {
      const point o[4] = {base, Add(base, dx, 0, 0), P(base.x + dx, across.y, base.z), across};
      PlanOutline(o, 4, plan, m_);
    }
    if (std::fabs(jt) > 0) {
      EmitBox(Add(base, 0, 0, raise), Add(base, dx, 0, raise), Add(across, 0, 0, raise), Add(top, 0, 0, -lower),
              model, T(m_));
    } else {
      const point f[4] = {Add(base, 0, 0, st), Add(top, 0, 0, -ht), Add(top, 0, depth_, -ht),
                          Add(base, 0, depth_, st)};
      EmitFace(f, 4, true, model, T(m_));
    }
  };
  if (left) one(bb[0], bb[3], cb[0], jt);
  if (right) {
    // The mirror construction: the outline runs from the inner end of the
    // jamb, the box from the opening's edge.
    if (planDrawn) {
      const point o[4] = {Add(bb[1], -jt, 0, 0), bb[1], bb[2], Add(bb[2], -jt, 0, 0)};
      PlanOutline(o, 4, plan, m_);
    }
    if (std::fabs(jt) > 0) {
      EmitBox(Add(bb[1], 0, 0, raise), Add(bb[1], -jt, 0, raise), Add(bb[2], 0, 0, raise), Add(cb[1], 0, 0, -lower),
              model, T(m_));
    } else {
      const point f[4] = {Add(bb[1], 0, 0, st), Add(cb[1], 0, 0, -ht), Add(cb[1], 0, depth_, -ht),
                          Add(bb[1], 0, depth_, st)};
      EmitFace(f, 4, true, model, T(m_));
    }
  }
}

void WindowBuilder::WindowHeaderBand(const Quad& b, Quad& h) const {
  h = b;
  if (s_.doHeader && !s_.headerFlush) {
    const double t = t_, depth = s_.headerDepth, offset = s_.headerOffset;
    double y0, y1;
    if (s_.headerCentered) {
      y0 = h[0].y + (t - depth) / 2;
      y1 = h[3].y - (t - depth) / 2;
    } else {
      y0 = s_.headerOffsetInside ? offset : t - offset - depth;
      y1 = y0 + depth;
    }
    h[0].y = y0;
    h[1].y = y0;
    h[2].y = y1;
    h[3].y = y1;
  }
}

void WindowBuilder::WindowHeader(const Quad& b) {
  Quad h;
  WindowHeaderBand(b, h);
  const double widen = JambInWall() ? s_.jambThickness : 0.0;
  const point h0 = Add(h[0], -widen, 0, 0), h1 = Add(h[1], widen, 0, 0), h3 = Add(h[3], -widen, 0, 0);
  const EntProps props = EntPropsModel(s_.header);
  const double ht = s_.headerThickness;
  if (std::fabs(ht) > 0) {
    EmitBox(h0, h1, h3, Add(h0, 0, 0, -ht), props, T(m_));
  } else {
    // A face and its reverse.
    const point c[4] = {h0, h1, P(h1.x, h3.y, h1.z), P(h0.x, h3.y, h0.z)};
    EmitFaceCorners(c[0], c[1], c[2], c[3], false, props, T(m_));
    EmitFaceCorners(c[3], c[2], c[1], c[0], false, props, T(m_));
  }
}

void WindowBuilder::WindowSill(Quad a) {
  const double jt = s_.jambThickness, st = s_.sillThickness;
  if (JambInWall()) {
    a[0].x -= jt;
    a[3].x -= jt;
    a[1].x += jt;
    a[2].x += jt;
  }
  auto reach = [&](bool on, double width) {
    if (!on) return 0.0;
    if (std::fabs(st) <= 1e-10) return -jt;
    return width - (s_.doJamb ? jt : 0.0);
  };
  const double cw = reach(s_.doCasingAtJamb, s_.casingJambWidth);
  const double tw = reach(s_.doTrimAtJamb, s_.trimJambWidth);
  double in = s_.sillExtensionIn, out = s_.sillExtensionOut;
  if (std::fabs(st) < 1e-10 && s_.doTrimAtSill) in = out = 0.0;
  const double side = s_.sillExtensionSide;
  const point t[13] = {point{},
                       a[0],
                       Add(a[0], -(side + tw), 0, 0),
                       Add(a[0], -(side + tw), -in, 0),
                       Add(a[1], side + tw, -in, 0),
                       Add(a[1], side + tw, 0, 0),
                       a[1],
                       a[2],
                       Add(a[2], side + cw, 0, 0),
                       Add(a[2], side + cw, out, 0),
                       Add(a[3], -(side + cw), out, 0),
                       Add(a[3], -(side + cw), 0, 0),
                       a[3]};
  const bool lipIn = std::fabs(s_.sillExtensionIn) > 1e-10, lipOut = std::fabs(s_.sillExtensionOut) > 1e-10;
  std::vector<int> order;
  if (lipIn && lipOut)
    order = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  else if (lipIn)
    order = {1, 2, 3, 4, 5, 6, 7, 12};
  else if (lipOut)
    order = {1, 6, 7, 8, 9, 10, 11, 12};
  else
    order = {1, 6, 7, 12};
  std::vector<point> pts;
  for (int i : order) pts.push_back(t[i]);
  const auto n = static_cast<int32_t>(pts.size());
  if (s_.doSill2d && !s_.sashUserDefined2D) PlanOutline(pts.data(), n, EntPropsPlan(s_.sill), m_);
  if (!s_.doSill) return;
  const EntProps model = EntPropsModel(s_.sill);
  if (std::fabs(st) > 0)
    EmitSlab(pts.data(), n, Add(t[1], 0, 0, st), model, T(m_));
  else
    EmitFace(pts.data(), n, true, model, T(m_));
}

// The casing on the outer face or the trim on the inner one.
void WindowBuilder::Frame(const Quad& a, const Quad& b, bool outer) {
  const double jw = outer ? s_.casingJambWidth : s_.trimJambWidth;
  const double he = outer ? s_.casingHeadExtension : s_.trimHeadExtension;
  const double hw = outer ? s_.casingHeadWidth : s_.trimHeadWidth;
  const double se = outer ? s_.casingSillExtension : s_.trimSillExtension;
  const double sw = outer ? s_.casingSillWidth : s_.trimSillWidth;
  const double headT = outer ? s_.casingHeadThickness : s_.trimHeadThickness;
  const double jambT = outer ? s_.casingJambThickness : s_.trimJambThickness;
  const double sillT = outer ? s_.casingSillThickness : s_.trimSillThickness;
  const bool atHead = outer ? s_.doCasingAtHead : s_.doTrimAtHead;
  const bool atJamb = outer ? s_.doCasingAtJamb : s_.doTrimAtJamb;
  const bool atSill = outer ? s_.doCasingAtSill : s_.doTrimAtSill;
  const double lip = outer ? s_.sillExtensionOut : s_.sillExtensionIn;
  if (!atHead && !atJamb && !atSill) return;
  // Left and right corners of the face at the bottom and at the top.
  const point bl = outer ? a[3] : a[0], br = outer ? a[2] : a[1];
  const point tl = outer ? b[3] : b[0], tr = outer ? b[2] : b[1];
  point c[17];
  c[1] = Add(bl, -jw, 0, 0);
  c[2] = bl;
  c[3] = br;
  c[4] = Add(br, jw, 0, 0);
  c[5] = Add(tl, -jw, 0, 0);
  c[6] = tl;
  c[7] = tr;
  c[8] = Add(tr, jw, 0, 0);
  c[9] = Add(c[5], -he, 0, 0);
  c[10] = Add(c[8], he, 0, 0);
  c[11] = Add(c[10], 0, 0, hw);
  c[12] = Add(c[9], 0, 0, hw);
  c[13] = Add(c[1], -se, 0, 0);
  c[14] = Add(c[4], se, 0, 0);
  c[15] = Add(c[14], 0, 0, -sw);
  c[16] = Add(c[13], 0, 0, -sw);
  if (s_.doHeader)
    for (int i = 5; i <= 12; ++i) c[i].z -= s_.headerThickness;
  if (JambInside()) {
    for (int i : {1, 2, 5, 6, 9, 12, 13, 16}) c[i].x += s_.jambThickness;
    for (int i : {3, 4, 7, 8, 10, 11, 14, 15}) c[i].x -= s_.jambThickness;
  }
  if (s_.doSill) {
    for (int i = 1; i <= 4; ++i) c[i].z += s_.sillThickness;
    if (std::fabs(lip) <= 1e-10)
      for (int i = 13; i <= 16; ++i) c[i].z += s_.sillThickness;
  }
  const EntProps props = EntPropsModel(outer ? s_.casing : s_.trim);
  const double dir = outer ? 1.0 : -1.0;
  auto piece = [&](int i, int j, int k, int l, double thick) {
    const int idx[4] = {i, j, k, l};
    if (thick != 0)
      EmitSlab4(c + 1, idx, Add(c[i], 0, dir * thick, 0), props, T(m_));
    else
      EmitFace4(c + 1, idx, true, props, T(m_));
  };
  if (atHead) piece(9, 10, 11, 12, headT);
  if (atJamb) {
    piece(1, 2, 6, 5, jambT);
    piece(3, 4, 8, 7, jambT);
  }
  if (atSill) piece(16, 15, 14, 13, sillT);
}

// ---- sashes --------------------------------------------------------------------------------------

void WindowBuilder::WindowSash(point q1, point q2, point q3, point q4, bool plan, bool upper, const mat4& planM,
                         const mat4& modelM) {
  const double ts = s_.sashThickness, sw = s_.sashWidth;
  if (s_.sashUserDefined) {
    mat4 pl;
    settran(pl, q1.x, q1.y, q1.z);
    catrotabout(pl, Mid(q1, Add(q2, 0, ts, 0)), 2, pi);
    catmat(pl, modelM);
    EmitSymbol(OpeningSymbolName(s_.sashSymbol3D.str()), pl, EntPropsModel(s_.sash), T(pl));
    return;
  }
  point i[4] = {q1, q2, q3, q4};
  const bool fits = !(2 * sw > std::fabs(i[0].x - i[1].x) || 2 * sw > std::fabs(i[0].z - i[3].z));
  if (fits) {
    if (s_.doSash) {
      i[0] = Add(i[0], sw, 0, sw);
      i[1] = Add(i[1], -sw, 0, sw);
      i[2] = Add(i[2], -sw, 0, -sw);
      i[3] = Add(i[3], sw, 0, -sw);
      // The frame: the sash's outline with the glass opening as its hole.
      const point ring[8] = {q1, q2, q3, q4, i[0], i[1], i[2], i[3]};
      EmitSlabVoided8(ring, {1, 2, 3, 4, 5, 6, 7, 8}, Add(q1, 0, ts, 0), EntPropsModel(s_.sash), T(modelM));
    }
    if (s_.doMuntins) {
      if (s_.doMuntinsCentered) s_.muntinsOffset = (ts - s_.muntinsThickness) / 2;
      const double mo = s_.muntinsOffset, mw = s_.muntinsWidth;
      for (point& p : i) p.y += mo;
      Quad j = {i[0], i[1], i[2], i[3]};
      const int32_t edge = s_.muntinsEdge;
      if (edge == 0 || edge == 1) {
        const double in = edge == 0 ? mw : mw / 2;
        j[0] = Add(j[0], in, 0, in);
        j[1] = Add(j[1], -in, 0, in);
        j[2] = Add(j[2], -in, 0, -in);
        j[3] = Add(j[3], in, 0, -in);
        const point inner[4] = {j[0], j[1], j[2], j[3]};
        EmitSlabVoided(i, inner, Add(i[0], 0, s_.muntinsThickness, 0), EntPropsModel(s_.muntins), T(modelM));
      }
      const int32_t rows = upper ? s_.paneVert : s_.paneVertLower;
      const int32_t cols = upper ? s_.paneHorz : s_.paneHorzLower;
      if (!((rows - 1) * mw > std::fabs(j[0].z - j[3].z) || (cols - 1) * mw > std::fabs(j[0].x - j[1].x)))
        MuntinGrid(j, modelM, upper);
    } else if (s_.doGlass) {
      const double gt = s_.glassThickness;
      if (s_.doGlassCentered) s_.glassOffset = ts / 2 - gt / 2;
      for (point& p : i) p.y = q1.y + s_.glassOffset;
      if (std::fabs(gt) > 0)
        EmitSlab(i, 4, Add(i[0], 0, gt, 0), EntPropsModel(s_.glass), T(modelM));
      else
        EmitFace(i, 4, false, EntPropsModel(s_.glass), T(modelM));
    }
  }
  if (!plan || !s_.doSash2d) return;
  point f[4] = {q1, q2, Add(q2, 0, ts, 0), Add(q1, 0, ts, 0)};
  PlanOutline(f, 4, EntPropsPlan(s_.sash), planM);
  f[0].x += sw;
  f[3].x += sw;
  f[1].x -= sw;
  f[2].x -= sw;
  EmitPlanLine(f[0], f[3], Elev(), EntPropsPlan(s_.sash), T(planM));
  EmitPlanLine(f[1], f[2], Elev(), EntPropsPlan(s_.sash), T(planM));
  if (!s_.doGlass2d) return;
  point g1, g2;
  if (s_.doGlassCentered) {
    g1 = Mid(f[0], f[3]);
    g2 = Mid(f[1], f[2]);
  } else {
    g1 = Add(f[0], 0, s_.glassOffset, 0);
    g2 = Add(f[1], 0, s_.glassOffset, 0);
  }
  const double gt = s_.glassThickness;
  const EntProps glass = EntPropsPlan(s_.glass);
  EmitPlanLine(Add(g1, 0, -gt / 2, 0), Add(g2, 0, -gt / 2, 0), Elev(), glass, T(planM));
  if (std::fabs(gt) > 0) EmitPlanLine(Add(g1, 0, gt / 2, 0), Add(g2, 0, gt / 2, 0), Elev(), glass, T(planM));
}

void WindowBuilder::MuntinGrid(const Quad& j, const mat4& model, bool upper) {
  // Pane counts below 1 would divide by zero: one pane then.
  const int32_t cols = std::max<int32_t>(1, upper ? s_.paneHorz : s_.paneHorzLower);
  const int32_t rows = std::max<int32_t>(1, upper ? s_.paneVert : s_.paneVertLower);
  const bool slabs = s_.doMuntinsSlabs != 0;
  const double mw = slabs ? s_.muntinsWidth : 0.0;
  const double mt = s_.muntinsThickness;
  const double pw = (j[1].x - j[0].x - (cols - 1) * mw) / cols;
  const double ph = (j[3].z - j[0].z - (rows - 1) * mw) / rows;
  const double y = j[0].y;
  const EntProps props = EntPropsModel(s_.muntins);
  auto bar = [&](double x0, double x1, double z0, double z1) {
    const point v[4] = {P(x0, y, z0), P(x1, y, z0), P(x1, y, z1), P(x0, y, z1)};
    if (std::fabs(mt) > 0)
      EmitSlab(v, 4, Add(v[0], 0, mt, 0), props, T(model));
    else
      EmitFace(v, 4, true, props, T(model));
  };
  for (int32_t r = 1; r <= rows; ++r) {
    const double zr = j[0].z + (r - 1) * (ph + mw);
    for (int32_t k = 1; k < cols; ++k) {
      const double x0 = j[0].x + k * pw + (k - 1) * mw;
      if (slabs)
        bar(x0, x0 + mw, zr, zr + ph);
      else
        EmitLine3D(P(x0, y, zr), P(x0, y, zr + ph), props, T(model));
    }
    if (r < rows) {
      if (slabs)
        bar(j[0].x, j[1].x, zr + ph, zr + ph + mw);
      else
        EmitLine3D(P(j[0].x, y, zr + ph), P(j[1].x, y, zr + ph), props, T(model));
    }
  }
  if (!s_.doGlass) return;
  const double gt = s_.glassThickness;
  if (s_.doGlassCentered) s_.glassOffset = (mt - gt) / 2;
  const double gy = y + s_.glassOffset;
  const EntProps glass = EntPropsModel(s_.glass);
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t k = 1; k <= cols; ++k) {
      const double x0 = j[0].x + (k - 1) * (pw + mw), z0 = j[0].z + (r - 1) * (ph + mw);
      const point v[4] = {P(x0, gy, z0), P(x0 + pw, gy, z0), P(x0 + pw, gy, z0 + ph), P(x0, gy, z0 + ph)};
      if (std::fabs(gt) > 0) {
        EmitSlab(v, 4, Add(v[0], 0, gt, 0), glass, T(model));
      } else {
        const point rv[4] = {v[3], v[2], v[1], v[0]};
        EmitFace(rv, 4, true, glass, T(model));
      }
    }
  }
}

void WindowBuilder::HingedSash(point (&q)[4], bool atTop) {
  const double ts = s_.sashThickness;
  const double p3 = inst_.modelOpening / 100.0;
  const point corner = atTop ? q[3] : q[0];
  const point hinge = Add(corner, 0, ts, 0);
  mat4 model;
  setrotabout(model, hinge, 0, (atTop ? 1.0 : -1.0) * (pi / 2) * p3);
  if (s_.opensIn) MirrorAboutMidY(model, corner, hinge);
  catmat(model, m_);
  WindowSash(q[0], q[1], q[2], q[3], true, true, m_, model);
}

void WindowBuilder::SideHungPair(point (&q)[4], const Quad& ub) {
  const double ts = s_.sashThickness, so = s_.sashOffset;
  const point p5 = P((q[0].x + q[1].x) / 2, q[0].y, q[0].z);
  const point p6 = P(p5.x, q[3].y, q[3].z);
  const double a3 = (pi / 2) * (inst_.modelOpening / 100.0);
  const double a2 = (pi / 2) * (inst_.planOpening / 100.0);
  mat4 left;
  setrotabout(left, Add(q[0], 0, ts, 0), 2, a3);
  if (s_.opensIn) MirrorAboutMidY(left, q[0], Add(q[0], 0, ts, 0));
  mat4 leftM = left;
  catmat(leftM, m_);
  WindowSash(q[0], p5, p6, q[3], true, true, m_, leftM);
  if (s_.sashUserDefined) {
    // The right leaf is the left one's symbol mirrored about the unit's middle.
    mat4 r = left;
    MirrorAboutMidX(r, q[0], q[1]);
    catmat(r, m_);
    WindowSash(q[0], p5, p6, q[3], true, true, r, r);
  }
  const bool swings = inst_.planOpening != 0 && s_.doSash2d;
  EntProps sw = EntPropsPlan(s_.sash);
  sw.ltype = 3;
  sw.weight = 1;
  sw.spacing = 64.0;
  sw.overshoot = 0.0;
  const point h1 = P(ub[0].x, ub[0].y + so + ts, 0), h2 = P(ub[1].x, ub[1].y + so + ts, 0);
  const point hm = Mid(h1, h2);
  const double radius = std::sqrt(pnt_distsq(h1, hm));
  auto swing = [&](point at, double from, double to, double turn, point l0, point l1) {
    mat4 arc;
    settran(arc, at.x, at.y, 0);
    if (s_.opensIn) MirrorAboutMidY(arc, h1, Add(h1, 0, -ts, 0));
    catmat(arc, m_);
    EmitArc(P(0, 0, 0), radius, from, to, Elev(), sw, T(arc));
    mat4 leaf;
    setrotabout(leaf, at, 2, turn);
    if (s_.opensIn) MirrorAboutMidY(leaf, h1, Add(h1, 0, -ts, 0));
    catmat(leaf, m_);
    EmitPlanLine(l0, l1, Elev(), sw, T(leaf));
  };
  if (swings) swing(h1, 0, a2, a2, h1, hm);
  if (!s_.sashUserDefined) {
    mat4 right;
    setrotabout(right, Add(q[1], 0, ts, 0), 2, -a3);
    if (s_.opensIn) MirrorAboutMidY(right, q[1], Add(q[1], 0, ts, 0));
    catmat(right, m_);
    WindowSash(p5, q[1], q[2], p6, true, true, m_, right);
  }
  if (swings) swing(h2, pi - a2, pi, -a2, hm, h2);
  planQuad_ = {q[0], q[1], Add(q[1], 0, ts, 0), Add(q[0], 0, ts, 0)};
}

void WindowBuilder::VerticalSliders(point (&q)[4]) {
  const double ts = s_.sashThickness, sw = s_.sashWidth;
  const double zb = q[0].z, zt = q[3].z, mid = (zb + zt) / 2;
  const double p3 = inst_.modelOpening / 100.0;
  mat4 lower;
  settran(lower, 0, 0, (zt - zb - sw) * p3 / 2);
  if (s_.opensIn) cattran(lower, 0, ts, 0);
  catmat(lower, m_);
  WindowSash(q[0], q[1], P(q[2].x, q[2].y, mid + sw / 2), P(q[3].x, q[3].y, mid + sw / 2), true, false, lower, lower);
  const double z9 = s_.sashUserDefined ? mid : mid - sw / 2;
  mat4 upper;
  setident(upper);
  if (s_.opensIn) cattran(upper, 0, -ts, 0);
  catmat(upper, m_);
  WindowSash(P(q[0].x, q[0].y + ts, z9), P(q[1].x, q[1].y + ts, mid - sw / 2), Add(q[2], 0, ts, 0), Add(q[3], 0, ts, 0),
       false, true, upper, upper);
}

void WindowBuilder::HorizontalSliders(point (&q)[4], const Quad& ub) {
  const double ts = s_.sashThickness, sw = s_.sashWidth;
  const double half = (q[1].x - q[0].x) / 2;
  auto sliding = [&](double fraction) {
    mat4 m;
    settran(m, (half - sw) * fraction, 0, 0);
    if (s_.reverseOpening) MirrorAboutMidX(m, ub[0], ub[1]);
    catmat(m, m_);
    return m;
  };
  const mat4 model = sliding(inst_.modelOpening / 100.0), plan = sliding(inst_.planOpening / 100.0);
  WindowSash(q[0], P(q[0].x + half + sw / 2, q[1].y, q[1].z), P(q[3].x + half + sw / 2, q[2].y, q[2].z), q[3], true, true,
       plan, model);
  mat4 fixed;
  setident(fixed);
  if (s_.reverseOpening) MirrorAboutMidX(fixed, ub[0], ub[1]);
  catmat(fixed, m_);
  WindowSash(P(q[0].x + half - sw / 2, q[0].y + ts, q[0].z), Add(q[1], 0, ts, 0), Add(q[2], 0, ts, 0),
       P(q[3].x + half - sw / 2, q[3].y + ts, q[3].z), true, true, fixed, fixed);
  planM_ = fixed;
  symM_ = fixed;
}

void WindowBuilder::WindowPlanSymbol(const Quad& q, const Quad& a, const mat4& planM, const mat4& symM) {
  if (s_.sashUserDefined2D) {
    mat4 pl;
    settran(pl, a[0].x, a[0].y, 0);
    MirrorAboutMidY(pl, a[0], a[3]);
    MirrorAboutMidX(pl, a[0], a[1]);
    catmat(pl, symM);
    EmitSymbol(OpeningSymbolName(s_.sashSymbol2D.str()), pl, EntPropsPlan(s_.glass), T(pl));
    return;
  }
  if (!s_.doGlass2d || s_.doSash2d) return;
  point g1, g2;
  if (s_.doGlassCentered) {
    g1 = Mid(q[0], q[3]);
    g2 = Mid(q[1], q[2]);
  } else {
    g1 = Add(q[0], 0, s_.glassOffset, 0);
    g2 = Add(q[1], 0, s_.glassOffset, 0);
  }
  const double gt = s_.glassThickness;
  const EntProps glass = EntPropsPlan(s_.glass);
  if (std::fabs(gt) > 0) {
    EmitPlanLine(Add(g1, 0, gt / 2, 0), Add(g2, 0, gt / 2, 0), Elev(), glass, T(planM));
    EmitPlanLine(Add(g1, 0, -gt / 2, 0), Add(g2, 0, -gt / 2, 0), Elev(), glass, T(planM));
  } else {
    EmitPlanLine(g1, g2, Elev(), glass, T(planM));
  }
}

void WindowBuilder::WindowUnitSashes(const Quad& ub, const Quad& uc, const Quad& a) {
  const int32_t type = s_.windowType;
  if (type < 0 || type > 5) return;
  point q[4] = {ub[0], ub[1], uc[1], uc[0]};
  if (s_.doSill) {
    q[0].z += s_.sillThickness;
    q[1].z += s_.sillThickness;
  }
  if (s_.doHeader) {
    q[2].z -= s_.headerThickness;
    q[3].z -= s_.headerThickness;
  }
  if (s_.doSashCentered) {
    const double ts = s_.sashThickness;
    s_.sashOffset = type <= 3 ? (depth_ - ts) / 2 : (depth_ - 2 * ts) / 2;
  }
  const double so = s_.sashOffset;
  for (point& p : q) p.y += so;
  planQuad_ = ub;
  planM_ = m_;
  symM_ = m_;
  switch (type) {
    case 0: FixedSash(q); break;
    case 1: SideHungPair(q, ub); break;
    case 2: TopHungSash(q); break;
    case 3: BottomHungSash(q); break;
    case 4: VerticalSliders(q); break;
    case 5: HorizontalSliders(q, ub); break;
    default: break;
  }
  WindowPlanSymbol(planQuad_, a, planM_, symM_);
}

void WindowBuilder::Units(const Quad& a, const Quad& b0, const Quad& c0) {
  Quad b = b0, c = c0;
  const double jt = s_.jambThickness;
  if (JambInside()) {
    for (Quad* q : {&b, &c}) {
      (*q)[0].x += jt;
      (*q)[3].x += jt;
      (*q)[1].x -= jt;
      (*q)[2].x -= jt;
    }
  }
  const double mullion = 2 * jt;
  const int32_t count = s_.quantity;
  const double unit = std::sqrt(pnt_distsq(b[0], b[1])) / count - (count - 1) * mullion / count;
  for (int32_t i = 0; i < count; ++i) {
    const double dx = i * unit + i * mullion;
    Quad ub, uc;
    for (auto [from, to] : {std::pair{&b, &ub}, std::pair{&c, &uc}}) {
      (*to)[0] = Add((*from)[0], dx, 0, 0);
      (*to)[3] = Add((*from)[3], dx, 0, 0);
      (*to)[1] = Add((*to)[0], unit, 0, 0);
      (*to)[2] = Add((*to)[3], unit, 0, 0);
    }
    WindowUnitSashes(ub, uc, a);
    if (i < count - 1) WindowJambs(ub, uc, false, true, false);
    if (i > 0) WindowJambs(ub, uc, false, false, true);
  }
}

void WindowBuilder::WindowMarker(const Quad& a) {
  const point mid = Mid(a[2], a[3]);
  if (inst_.marker)
    EmitMarker(mid, EntPropsPlan(s_.sill), T(m_));
  else
    EmitHiddenMarker(mid, EntPropsPlan(s_.sash), T(m_));
}

void WindowBuilder::Run(const Quad& a, const Quad& b) {
  t_ = std::fabs(a[2].y - a[1].y);
  // Whatever the style file said, at least one unit and one lower pane.
  if (s_.quantity < 1) s_.quantity = 1;
  if (s_.paneVertLower < 1) s_.paneVertLower = 1;
  if (s_.paneHorzLower < 1) s_.paneHorzLower = 1;
  WindowMarker(a);
  Quad bb, cb;
  WindowJambBand(a, b, true, bb, cb);
  depth_ = std::fabs(bb[0].y - bb[3].y);
  if (s_.doJamb) WindowJambs(a, b, true, true, true);
  if (s_.doHeader) WindowHeader(b);
  WindowSill(a);
  WindowTrim(a, b);
  WindowCasing(a, b);
  Units(a, bb, cb);
}

}  // namespace

void GenerateWindow(WindowStyleRecord style, WindowInstance inst, const point (&a)[4], const point (&b)[4],
                    const EmitTarget& t) {
  const Quad qa = {a[0], a[1], a[2], a[3]}, qb = {b[0], b[1], b[2], b[3]};
  WindowBuilder(style, inst, t).Run(qa, qb);
}

}  // namespace krvn
