// Arrow polylines; see the header.
#include "core/math_constants.h"
#include "display/pline_arrows.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/preferences.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_planes.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/fill_draw.h"
#include "display/line_output.h"
#include "display/view_routines.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {

namespace {

constexpr int32_t kHeadPenByte = 6;
constexpr double kProbe = 10.0;

enum class Output { kDraw, kAdd, kExport, kTarget };

Output OutputOf(const PipeCtx& c) {
  if (!isnil(lgl_addr{c.last_layer})) return Output::kAdd;
  if (c.flag_g) return Output::kExport;
  if (c.flag_h) return Output::kTarget;
  return Output::kDraw;
}

bool Finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool IsIdent(const mat4& m) {
  mat4 id;
  setident(id);
  return std::memcmp(&m, &id, sizeof m) == 0;
}

template <typename T>
T Field(const uint8_t* area, size_t at) {
  T v;
  std::memcpy(&v, area + at, sizeof v);
  return v;
}

// Everything an emitter needs besides the entity.
struct Emit {
  PipeCtx& c;
  mat4 m;    // the transform with the polyline's own matrix
  mat4 own;  // the polyline's own matrix
  AddrSpaceId space;
  int32_t mode;
  PipeLineFn line;
  PipePointFn pt;
  bool plan;
};

// The arc or circle as a 3D arc: placed at its centre at the base height,
// then by the polyline's own matrix.
EntRecord ArrowArc3D(const EntRecord& arc, const mat4& own) {
  const EntCircle ci = arc.circle;
  EntRecord a;
  EntInitDefault(a, kEntArc3D, 0);
  EntArc3D k = a.arc3d;
  k.radius = ci.radius;
  k.startang = arc.kind == kEntCircle ? 0.0 : double{ci.startang};
  k.endang = arc.kind == kEntCircle ? kTwoPi : double{ci.endang};
  k.closed = arc.kind == kEntCircle ? 1 : 0;
  a.arc3d = k;
  mat4 m;
  settran(m, ci.centre.x, ci.centre.y, ci.z1);
  catmat(m, own);
  a.matrix = m;
  ent_set_knockout(a, ent_knockout(arc));
  return a;
}

// Sends one temporary entity to the context's output. fill: a solid fill
// in that colour goes with it (-1 none).
void Send(Emit& x, EntRecord& e, const EntProps& props, int32_t fill = -1) {
  ent_setprops(props, e);
  e.space = x.space;
  const Output out = OutputOf(x.c);
  if (out == Output::kDraw) {
    draw_ent(x.c, e, x.mode, false, x.m, x.line, x.pt);
    return;
  }
  if (out == Output::kExport) return;  // no entity writer is installed
  // Written entities carry the polyline's own matrix in their geometry.
  if ((e.kind == kEntArc || e.kind == kEntCircle) && !IsIdent(x.own)) {
    // A plan matrix keeps an arc an arc; a tilting one puts it in its own
    // plane, as a 3D arc, so that it stays on the lines around it.
    if (x.plan) {
      if (!ent_tranany(e, x.own, false, false, 0)) return;
    } else {
      e = ArrowArc3D(e, x.own);
    }
  } else if (e.kind != kEntLine && e.kind != kEntLine3D && !IsIdent(x.own)) {
    ent_tranmat(e, x.own, false, false, false, true, false, false);
  }
  if (out == Output::kAdd) {
    const lgl_addr layer = x.c.last_layer;
    if (!ent_add2lyr(e, props, layer)) return;
    if (fill >= 0) {
      AtrRecord a;
      InitSolidFillAttribute(a, fill, 0, fill);
      atr_add2ent(a, e);
    }
    return;
  }
  auto* t = static_cast<ArrowTarget*>(x.c.owner);
  if (!t || !t->space) return;
  lgl_addr at = NilAddr();
  lgl_addr first = t->first, last = t->last;
  WriteNewEntity(t->space, e, props, t->layer, at, t->count, nullptr, nullptr, false, last, first, true);
  t->first = first;
  t->last = last;
}

void ArcOut(Emit& x, EntRecord arc, const EntProps& props) {
  const uint8_t aux = x.c.aux_switch;
  x.c.aux_switch = 0;
  Send(x, arc, props);
  x.c.aux_switch = aux;
}

EntRecord Circle(int32_t kind, point centre, double r, double s, double e, double z1, double z2) {
  EntRecord c;
  EntInitDefault(c, kind, 0);
  EntCircle ci = c.circle;
  ci.centre = centre;
  ci.radius = r;
  ci.startang = s;
  ci.endang = e;
  ci.z1 = z1;
  ci.z2 = z2;
  c.circle = ci;
  return c;
}

point Along(point p, double d, double ang) { return point{p.x + d * std::cos(ang), p.y + d * std::sin(ang), p.z}; }

// The properties of the polyline's pen as an entity-properties record.
EntProps PenProps(const PipePen& pen) {
  EntProps p{};
  std::memcpy(&p, &pen, sizeof pen);
  return p;
}

// Restores what the routine changes in the context on every exit.
class CtxScope {
 public:
  explicit CtxScope(PipeCtx& c)
      : c_(c), nest_(c.nest_depth), xform_(c.xform_depth), cube_(c.clip_cube), aux_(c.aux_switch) {}
  ~CtxScope() {
    c_.nest_depth = nest_;
    c_.xform_depth = xform_;
    c_.clip_cube = cube_;
    c_.aux_switch = aux_;
  }

 private:
  PipeCtx& c_;
  int32_t nest_, xform_;
  uint8_t cube_, aux_;
};

// A filled head on screen: a solid fill in the head's colour through the
// fill drawer. False when nothing was painted (fills off, a highlight), and
// the outline stands in for it.
bool ArrowHeadFillDraw(PipeCtx& c, const mat4& m, const EntRecord& e, int32_t mode, int32_t colour) {
  if (c.highlight) return false;
  AtrRecord atr;
  InitSolidFillAttribute(atr, colour, 0, colour);
  atr.marked = 0;
  bool painted = false;
  ent_fill_attr_draw(c, e, mode, m, 1, atr, &painted);
  return painted;
}

bool Inside(double a, double s, double e) {
  const double r = ang_raise(ang_norm2pi(a), s);
  return r > s && r < e;
}

}  // namespace

// ---- settings --------------------------------------------------------------------------

bool arrow_settings_read(const AtrRecord& a, ArrowSettings& s) {
  if (!a.visible && !a.positioned) return false;
  const auto* area = reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, dispPnt);
  s.style = Field<int32_t>(area, kArrowStyle);
  s.size = Field<double>(area, kArrowSize);
  s.weight = Field<int32_t>(area, kArrowWeight);
  s.colour = Field<int32_t>(area, kArrowColour);
  s.width = Field<double>(area, kArrowWidth);
  s.length = Field<double>(area, kArrowLength);
  s.filled = area[kArrowFilled];
  s.symScale = Field<double>(area, kArrowSymScale);
  s.atStart = area[kArrowAtStart];
  return std::isfinite(s.size) && s.size > 0.0 && std::isfinite(s.width) && std::isfinite(s.length);
}

void arrow_settings_write(AtrRecord& a, const ArrowSettings& s) {
  auto* area = reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, dispPnt);
  std::memset(area, 0, kArrowAreaSize);
  std::memcpy(area + kArrowStyle, &s.style, sizeof s.style);
  std::memcpy(area + kArrowSize, &s.size, sizeof s.size);
  std::memcpy(area + kArrowWeight, &s.weight, sizeof s.weight);
  std::memcpy(area + kArrowColour, &s.colour, sizeof s.colour);
  std::memcpy(area + kArrowWidth, &s.width, sizeof s.width);
  std::memcpy(area + kArrowLength, &s.length, sizeof s.length);
  area[kArrowFilled] = s.filled;
  std::memcpy(area + kArrowSymScale, &s.symScale, sizeof s.symScale);
  area[kArrowAtStart] = s.atStart;
  a.positioned = 1;
}

// ---- angles ------------------------------------------------------------------------------

double ang_norm2pi(double a) {
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

double ang_raise(double a, double limit) {
  if (!std::isfinite(a) || !std::isfinite(limit)) return a;
  if (a < limit) a += kTwoPi * std::ceil((limit - a) / kTwoPi);
  return a;
}

void arc_angs_norm(double& start, double& end) {
  start = ang_norm2pi(start);
  end = ang_raise(ang_norm2pi(end), start);
}

void arc_cut_between(point p, point q, point mid, EntRecord& arc) {
  EntCircle c = arc.circle;
  const point ctr = c.centre;
  double m = ang_norm2pi(angle(ctr, q)), o = ang_norm2pi(angle(ctr, p));
  const double md = ang_norm2pi(angle(ctr, mid));
  // The piece meant runs from m counter-clockwise to o through mid.
  if (!(ang_raise(md, m) < ang_raise(o, m))) std::swap(m, o);
  o = ang_raise(o, m);
  double s = c.startang, e = c.endang;
  arc_angs_norm(s, e);
  const bool u = Inside(m, s, e), v = Inside(o, s, e);
  if (u && v) {
    if (Inside(e, m, o)) {
      s = o;
      e = m;
    } else {
      e = m;
    }
  } else if (u) {
    e = m;
  } else if (v) {
    s = o;
  }
  arc_angs_norm(s, e);
  c.startang = s;
  c.endang = e;
  arc.circle = c;
}

// ---- emitters -------------------------------------------------------------------------------

void arrow_emit_line(PipeCtx& c, point a, point b, const mat4& m, const mat4& own, const EntProps& props,
                     AddrSpaceId space, int32_t mode, PipeLineFn line, PipePointFn pt, bool plan) {
  if (!Finite(a) || !Finite(b)) return;
  Emit x{c, m, own, space, mode, line, pt, plan};
  EntRecord e;
  const Output out = OutputOf(c);
  if (out == Output::kDraw) {
    EntInitDefault(e, kEntLine, 0);
    e.line = EntLine{a, b};
  } else {
    // Written lines carry the own matrix in their points.
    point ta{}, tb{};
    pnt_xform(a, ta, own);
    pnt_xform(b, tb, own);
    EntInitDefault(e, plan ? kEntLine : kEntLine3D, 0);
    e.line = EntLine{ta, tb};
  }
  Send(x, e, props);
}

void arrow_emit_tri(PipeCtx& c, point a, point b, point d, const mat4& m, const mat4& own, const EntProps& props,
                    AddrSpaceId space, int32_t mode, PipeLineFn line, PipePointFn pt) {
  Emit x{c, m, own, space, mode, line, pt, IsIdent(own)};
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  EntPolygon poly = e.poly;
  poly.nverts = 3;
  poly.verts[0] = a;
  poly.verts[1] = b;
  poly.verts[2] = d;
  poly.top = point{0, 0, a.z};
  poly.closed = 1;
  poly.edgeflags[0] = poly.edgeflags[1] = poly.edgeflags[2] = 1;
  e.poly = poly;
  if (OutputOf(c) == Output::kDraw) {
    ent_setprops(props, e);
    e.space = space;
    if (!ArrowHeadFillDraw(c, m, e, mode, props.color)) Send(x, e, props);
    return;
  }
  Send(x, e, props, props.color);
}

void arrow_emit_disc(PipeCtx& c, const EntRecord& circle, const mat4& m, const mat4& own, const EntProps& props,
                     AddrSpaceId space, int32_t mode, PipeLineFn line, PipePointFn pt) {
  Emit x{c, m, own, space, mode, line, pt, IsIdent(own)};
  EntRecord e = circle;
  if (OutputOf(c) == Output::kDraw) {
    ent_setprops(props, e);
    e.space = space;
    if (!ArrowHeadFillDraw(c, m, e, mode, props.color)) ArcOut(x, e, props);
    return;
  }
  Send(x, e, props, props.color);
}

// ---- the arrow ---------------------------------------------------------------------------------

void pline_draw_arrows(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m0, PipeLineFn line,
                       PipePointFn pt) {
  const CtxScope scope(c);
  if (!c.in_xref && c.nest_depth < 1 && ent_cube_exempt(e)) c.clip_cube = 0;
  const mat4 own = e.matrix;
  mat4 m = m0;
  if (!c.flag_i) {
    matmmat(own, m0, m);
    ++c.nest_depth;
    ++c.xform_depth;
  }
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return;
  const std::vector<PvertRecord> chain = polyvert_readchain(space, e.pline.vfirst);
  if (chain.size() < 2) return;
  const EntPolyline pl = e.pline;
  const double z1 = pl.z1, z2 = pl.z2;

  AtrRecord atr;
  ArrowSettings s{};
  const bool head = ent_getarrow(e, atr) && arrow_settings_read(atr, s);

  PipePen pen;
  pipe_pen_set(c, pen, e);
  const EntProps lineProps = PenProps(pen);
  EntProps headProps = lineProps;
  if (head && s.colour != -1) headProps.color = s.colour;
  if (head && s.weight != -1) headProps.weight = s.weight;
  headProps.pen = kHeadPenByte;
  const bool plan = ent_isplan(e);
  Emit x{c, m, own, e.space, mode, line, pt, plan};

  const size_t n = chain.size();
  const PvertRecord& tipSeg = s.atStart ? chain[0] : chain[n - 2];
  const point T0 = s.atStart ? point{chain[0].pnt} : point{chain[n - 1].pnt};
  const point N0 = s.atStart ? point{chain[1].pnt} : point{chain[n - 2].pnt};
  const point T{T0.x, T0.y, z1}, N{N0.x, N0.y, z1};
  if (!Finite(T) || !Finite(N)) return;
  const bool arcTip = tipSeg.shape == kPvertArc && std::fabs(double{tipSeg.bulge}) >= kPvertMinBulge;
  EntRecord tipArc;
  if (arcTip) {
    polyvert2ent(tipSeg, tipArc);
    EntCircle ci = tipArc.circle;
    ci.z1 = z1;
    ci.z2 = z2;
    tipArc.circle = ci;
  }
  const point ctr = arcTip ? point{tipArc.circle.centre} : point{};
  double theta = atan2_snap(N.x - T.x, N.y - T.y);
  if (arcTip) {
    theta = angle(ctr, T) + kPi / 2.0;
    const point probe = Along(T, kProbe, theta);
    if (!betweenang(angle(ctr, probe), tipArc.circle.startang, tipArc.circle.endang)) theta += kPi;
  }
  const double phiLine = atan2_snap(N.x - T.x, N.y - T.y);

  double S = s.size;
  if (head && (ent_annot(e) & 1)) S = cvpaperdis(c.printing != 0, false, S);
  const double W = s.width, L = s.length;
  const double h = W * S / 2.0, ch = h * std::cos(theta), sh = h * std::sin(theta);
  const point B{T.x + L * ch, T.y + L * sh, z1};
  const point P1{B.x - sh, B.y + ch, z1}, P3{B.x + sh, B.y - ch, z1};
  const point baseMid{(P1.x + P3.x) / 2.0, (P1.y + P3.y) / 2.0, z1};
  const bool knock = ent_knockout(e) != 0;
  const Output out = OutputOf(c);

  point end = T;            // where the tip segment now ends
  point cutP = T, cutQ = T;  // the piece of an arc tip segment to cut away
  bool cut = false;
  const int32_t style = head ? s.style : -1;
  switch (style) {
    case 0:
    case 1: {
      bool outline = true;
      if (style == 1 && s.filled) {
        arrow_emit_tri(c, P1, T, P3, m, own, headProps, e.space, mode, line, pt);
        end = baseMid;
        outline = out == Output::kDraw || out == Output::kAdd;
      }
      if (outline && knock) {
        EntRecord tri;
        EntInitDefault(tri, kEntPolygon, 0);
        EntPolygon poly = tri.poly;
        poly.nverts = 3;
        poly.verts[0] = P1;
        poly.verts[1] = T;
        poly.verts[2] = P3;
        poly.closed = 1;
        poly.edgeflags[0] = poly.edgeflags[1] = poly.edgeflags[2] = 1;
        tri.poly = poly;
        ent_set_knockout(tri, 2);
        Send(x, tri, headProps);
        end = baseMid;
      } else if (outline) {
        arrow_emit_line(c, T, P1, m, own, headProps, e.space, mode, line, pt, plan);
        arrow_emit_line(c, T, P3, m, own, headProps, e.space, mode, line, pt, plan);
        if (style == 1) {
          arrow_emit_line(c, P3, P1, m, own, headProps, e.space, mode, line, pt, plan);
          end = baseMid;
        }
      }
      if (style == 1 && arcTip) {
        point i1{}, i2{};
        const EntCircle ci = tipArc.circle;
        if (intr_linarc(ctr, ci.radius, ci.startang, ci.endang, P1, P3, i1, i2, false) > 0) {
          cutQ = i1;
          cut = true;
        }
      }
      break;
    }
    case 2: {
      const double r = W * S;
      double a1 = theta + kPi, a2 = theta;
      fixangs(a1, a2);
      ArcOut(x, Circle(kEntArc, T, r, a1, a2, z1, z1), headProps);
      end = Along(T, r, theta);
      if (arcTip) {
        const EntCircle ci = tipArc.circle;
        point i1{}, i2{};
        const int32_t k = intr_arcarc(T, ctr, r, ci.radius, a1, a2, ci.startang, ci.endang, i1, i2);
        if (k > 0) {
          cutP = k > 1 ? i2 : T;
          cutQ = i1;
          cut = true;
        }
      }
      break;
    }
    case 3: {
      const double r = W * S / 2.0;
      EntRecord circle = Circle(kEntCircle, T, r, 0.0, kTwoPi, z1, z1);
      if (s.filled && drag_mode == 0) {
        arrow_emit_disc(c, circle, m, own, headProps, e.space, mode, line, pt);
      } else {
        if (knock) ent_set_knockout(circle, 2);
        ArcOut(x, circle, headProps);
      }
      end = Along(T, r, phiLine);
      if (arcTip) {
        const EntCircle ci = tipArc.circle;
        point i1{}, i2{};
        const int32_t k = intr_crcarc(T, ctr, r, ci.radius, ci.startang, ci.endang, i1, i2);
        if (k > 0) {
          cutP = k > 1 ? i2 : T;
          cutQ = i1;
          cut = true;
        }
      }
      break;
    }
    case 4: {
      const double phi = arcTip ? theta : phiLine;
      end = Along(T, W * S, phi);
      arrow_emit_line(c, T, end, m, own, headProps, e.space, mode, line, pt, plan);
      if (arcTip) {
        cutP = Along(T, kProbe, theta);
        cutQ = end;
        cut = true;
      }
      break;
    }
    case 5: {
      // A symbol head: the instance sits on the tip pointing along the
      // arrow, and the body ends at the symbol's back. A symbol the drawing
      // does not hold and cannot load draws no head; the body then runs to
      // the tip.
      SymRec sym;
      const std::string name = AtrString(atr);
      bool found = !name.empty() && FindSymbolByName(space, name, sym);
      if (!found && !name.empty() && space == ActiveAddrSpace() && out == Output::kDraw)
        found = InsertSymbolFile(sym, name, name, false) == 0 && !isnil(lgl_addr{sym.addr});
      if (!found) break;
      const double psi = arcTip ? theta + kPi : atan2_snap(T.x - N.x, T.y - N.y);
      double k = (ent_annot(e) & 1) ? cvpaperdis(c.printing != 0, false, 1.0) : s.symScale;
      if (!std::isfinite(k) || !(k > 0.0)) break;
      EntRecord inst;
      EntInitDefault(inst, kEntSymbol, 0);
      inst.sym.symaddr = lgl_addr{sym.addr};
      inst.sym.symname.set(SymName(sym));
      mat4 im;
      setrotate(im, psi, 2);
      catscale(im, k, k, k);
      cattran(im, T.x, T.y, z1);
      inst.matrix = im;
      Send(x, inst, headProps);
      const point lo{sym.extmin}, hi{sym.extmax};
      const double cp = std::cos(psi), sp = std::sin(psi);
      end = point{T.x + k * lo.x * cp, T.y + k * lo.x * sp, z1};
      if (arcTip) {
        // The back edge, placed, meets the arc.
        point b1{}, b2{};
        pnt_xform(point{lo.x, lo.y, 0}, b1, im);
        pnt_xform(point{lo.x, hi.y, 0}, b2, im);
        point i1{}, i2{};
        const EntCircle ci = tipArc.circle;
        if (intr_linarc(ctr, ci.radius, ci.startang, ci.endang, b1, b2, i1, i2, false) > 0) {
          const double diag = std::hypot(hi.x - lo.x, hi.y - lo.y) * k;
          const double dx = i1.x - T.x, dy = i1.y - T.y, d = std::hypot(dx, dy);
          cutP = i1;
          cutQ = d > 0.0 ? point{T.x + diag * dx / d, T.y + diag * dy / d, z1} : T;
          cut = true;
        }
      }
      break;
    }
    default:
      // Unknown styles: no head, the body runs to the tip.
      break;
  }

  // The tip segment.
  const bool hidden = tipSeg.segFlag == 1;
  c.flag_b = hidden ? 1 : 0;
  if (!(hidden && c.skip_hidden_edges)) {
    if (!arcTip) {
      arrow_emit_line(c, N, end, m, own, lineProps, e.space, mode, line, pt, plan);
    } else {
      if (cut) arc_cut_between(cutP, cutQ, point{(cutP.x + cutQ.x) / 2, (cutP.y + cutQ.y) / 2, z1}, tipArc);
      Send(x, tipArc, lineProps);
    }
  }

  // The body: every other segment but a closing one.
  const lgl_addr tipAddr = tipSeg.addr;
  for (const PvertRecord& v : chain) {
    if (c.break_code != 0) break;
    if (v.isLast || eq_lgl_addr(lgl_addr{v.addr}, tipAddr)) continue;
    const bool hid = v.segFlag == 1;
    if (hid && c.skip_hidden_edges) continue;
    c.flag_b = hid ? 1 : 0;
    const point a{v.pnt}, b{v.nextPnt};
    if (v.shape == kPvertArc && std::fabs(double{v.bulge}) >= kPvertMinBulge) {
      EntRecord arc;
      polyvert2ent(v, arc);
      EntCircle ci = arc.circle;
      ci.z1 = z1;
      ci.z2 = z2;
      arc.circle = ci;
      Send(x, arc, lineProps);
    } else {
      arrow_emit_line(c, point{a.x, a.y, z1}, point{b.x, b.y, z1}, m, own, lineProps, e.space, mode, line, pt,
                      plan);
    }
  }
  c.flag_b = 0;
}

}  // namespace krvn
