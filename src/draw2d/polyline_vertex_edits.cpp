// Vertex and segment edits of the polyline editor; see the header.
#include "core/math_constants.h"
#include "draw2d/polyline_vertex_edits.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/entity_measures.h"
#include "display/line_output.h"
#include "database/entity_store.h"
#include "database/polyline_voids.h"
#include "database/undo_buffer.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "draw2d/polyline_drags.h"
#include "draw2d/polyline_pick.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {


void EndStep() { UndoSetStopPoint(GetCurrentUndoBuf()); }

double PlanDistSq(point a, point b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The boundary of the picked vertex or segment, read again.
struct Bound {
  EntRecord pline;       // the polyline
  EntRecord owner;       // the polyline, or the void the pick lies in
  bool isVoid = false;
  bool closed = false;
  std::vector<PvertRecord> chain;
  size_t at = 0;         // the picked vertex
  size_t size() const { return chain.size(); }
  // Neighbours with the wrap of a closed boundary; false past an open end.
  bool Prev(size_t i, size_t& out) const {
    if (i > 0) {
      out = i - 1;
      return true;
    }
    if (!closed || chain.size() < 2) return false;
    out = chain.size() - 1;
    return true;
  }
  bool Next(size_t i, size_t& out) const {
    if (i + 1 < chain.size()) {
      out = i + 1;
      return true;
    }
    if (!closed || chain.size() < 2) return false;
    out = 0;
    return true;
  }
};

bool LoadBound(PolyEditState& s, Bound& b) {
  const lgl_addr pa = s.pline.addr;
  if (!ent_get(b.pline, pa, false) || b.pline.kind != kEntPolyline) return false;
  b.isVoid = s.inVoid != 0;
  if (b.isVoid) {
    const lgl_addr va = s.voidRec.addr;
    if (!plvoid_get(b.owner, va)) return false;
  } else {
    b.owner = b.pline;
  }
  b.closed = b.owner.pline.closed != 0;
  const lgl_addr first = b.owner.pline.vfirst;
  if (!pline_readbound(first, b.chain)) return false;
  const lgl_addr want = s.picked.addr;
  for (size_t i = 0; i < b.chain.size(); ++i)
    if (eq_lgl_addr(lgl_addr{b.chain[i].addr}, want)) {
      b.at = i;
      return true;
    }
  return false;
}

// The chain's new anchors written into the void or the polyline.
void WriteOwner(Bound& b, lgl_addr first, lgl_addr last) {
  b.owner.pline.vfirst = first;
  b.owner.pline.vlast = last;
  if (b.isVoid) {
    plvoid_update(b.owner);
    ent_update(b.pline);
  } else {
    b.owner.pline.closed = b.closed ? 1 : 0;
    ent_update(b.owner);
    b.pline = b.owner;
  }
}

void Erase(const EntRecord& e) { ent_draw_dl(e, 0, true); }
void Draw(const EntRecord& e) { ent_draw_dl(e, 1, true); }

// Ends an edit: the readout with its message, then the end of the undo
// step, so that the readout's drawing undoes with the edit.
void Finish(PolyEditState& s, int32_t msg) {
  s.readoutMsg = msg;
  polyedit_readout(s, true);
  EndStep();
}

point Cross2(point p, double z) { return point{p.x, p.y, z}; }

double Cross(point o, point a, point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Two segments are parallel within tp, 10 pixels squared.
bool Parallel(point a1, point a2, point b1, point b2) {
  const double p = ScreenBox.pixel;
  return lines_parallel(a1, a2, b1, b2, 10.0 * p * p);
}

// Two segments a-b and b-c that run parallel: their three points are
// marked.
bool MarkedParallel(point a, point b, point c) {
  if (!Parallel(a, b, b, c)) return false;
  pline_marker(a);
  pline_marker(b);
  pline_marker(c);
  return true;
}

// The live preview of the mode's second pick, over the boundary the pick
// lies in. The unmoved part's measures are taken once here: the polyline's
// perimeter and net area less the terms of the segments the preview redraws,
// the area signed so that adding the moved segments' signed terms back and
// taking the magnitude gives the new net area, whichever way the outline
// and the void run.
void StartPreview(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b) || b.size() < 2) return;
  double perim = 0.0, net = 0.0;
  pline_readout_base(b.pline, perim, net);
  const double own = pverts_area(b.chain);
  double sigma = own < 0.0 ? -1.0 : 1.0;
  if (b.isVoid) sigma = -sigma;
  double area = sigma * std::fabs(net);
  const uint8_t areaSwitch = s.liveReadout && b.pline.pline.closed ? 1 : 0;
  const int32_t kind = s.liveReadout ? s.readoutKind : 0;
  const mat4 m = b.pline.matrix;
  const PvertRecord v = b.chain[b.at];
  size_t p = 0, pp = 0, n = 0;
  const bool hasP = b.Prev(b.at, p);
  switch (s.step) {
    case kPeInsert:
      pldrag_less(&v, 1, perim, area);
      drag_vert_insert(v, kind, areaSwitch, area, perim, m);
      break;
    case kPeMoveVertex: {
      const bool hasN = b.closed || b.at + 1 < b.size();
      if (hasP && hasN) {
        const PvertRecord segs[2] = {b.chain[p], v};
        pldrag_less(segs, 2, perim, area);
        drag_vert_move(segs[0], v, 1, 1, kind, area, perim, areaSwitch, m);
      } else if (hasN) {
        pldrag_less(&v, 1, perim, area);
        drag_vert_move(v, v, 1, 0, kind, area, perim, areaSwitch, m);
      } else if (hasP) {
        const PvertRecord ps = b.chain[p];
        pldrag_less(&ps, 1, perim, area);
        drag_vert_move(ps, v, 0, 1, kind, area, perim, areaSwitch, m);
      }
      break;
    }
    case kPeMoveCorner:
      if (hasP && b.Prev(p, pp) && b.Next(b.at, n)) {
        const PvertRecord segs[4] = {b.chain[pp], b.chain[p], v, b.chain[n]};
        pline_readout_less4(segs, perim, area);
        drag_corner_move(v, kind, areaSwitch, area, perim, m);
      }
      break;
    case kPeMoveSegment:
      if (hasP && b.Next(b.at, n)) {
        const PvertRecord segs[3] = {b.chain[p], v, b.chain[n]};
        pline_readout_less(segs, perim, area, true, true, true);
        drag_seg_move(v, kind, areaSwitch, area, perim);
      }
      break;
    case kPeBulge:
    case kPeReshape:
      pldrag_less(&v, 1, perim, area);
      drag_seg_arc(point{v.pnt}, point{v.nextPnt}, point{v.pnt}, areaSwitch, kind, area, perim);
      break;
    default: break;
  }
}

}  // namespace

void pline_preview_stop() { drag_mode = 0; }

void pline_bulgesplit(point start, point end, double b, point q, double& b1, double& b2) {
  point c{};
  double r = 0.0, s0 = 0.0, e0 = 0.0;
  bool ccw = true;
  bulgearc_calc(start, end, b, c, r, s0, e0, ccw);
  auto dir = [&](point p) {
    double a = std::atan2(p.y - c.y, p.x - c.x);
    while (a < 0.0) a += kTwoPi;
    return a;
  };
  double aS = dir(start), aE = dir(end), aQ = dir(q);
  if (b > 0.0) {
    if (aE < aS) aE += kTwoPi;
    if (aQ < aS) aQ += kTwoPi;
    const double h = (kTwoPi - (aE - aS)) / 2.0;
    if (aE + h < aQ) aQ -= kTwoPi;
  } else {
    if (aS < aE) aS += kTwoPi;
    if (aQ < aE) aQ += kTwoPi;
    const double h = (kTwoPi - (aS - aE)) / 2.0;
    if (aS + h < aQ) aQ -= kTwoPi;
  }
  auto quarter = [](double span) {
    const double q4 = span / 4.0;
    if (std::cos(q4) == 0.0 || std::fabs(q4) <= 1e-5) return 0.0;
    return std::fabs(std::tan(q4));
  };
  b1 = quarter(aQ - aS);
  b2 = quarter(aE - aQ);
  if (b < 0.0) {
    b1 = -b1;
    b2 = -b2;
  }
}

void pline_readout_base(const EntRecord& pline, double& perimeter, double& area) {
  perimeter = 0.0;
  area = 0.0;
  if (pline.kind != kEntPolyline || isnil(lgl_addr{pline.pline.vfirst}) || isnil(lgl_addr{pline.pline.vlast}))
    return;
  area = polyvert_area(pline.pline.vfirst, pline.pline.vlast);
  perimeter = polyvert_perim(pline.pline.vfirst, pline.pline.vlast);
  double a = 0.0, p = 0.0;
  if (pline_netarea(pline, a, true)) area = a;
  if (pline_perimall(pline, p, true)) perimeter = p;
}

// ---- the operations ------------------------------------------------------------------------

bool pline_vtxinsert(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b)) return false;
  PvertRecord v = b.chain[b.at];
  const point start{v.pnt};
  PvertRecord w;
  polyvert_init(w);
  w.pnt = Cross2(s.pick2, start.z);
  const double bulge = v.bulge;
  if (v.shape == kPvertArc && bulge != 0.0) {
    double b1 = 0.0, b2 = 0.0;
    pline_bulgesplit(start, point{v.nextPnt}, bulge, w.pnt, b1, b2);
    v.bulge = b1;
    v.shape = b1 != 0.0 ? kPvertArc : kPvertStraight;
    w.bulge = b2;
    w.shape = b2 != 0.0 ? kPvertArc : kPvertStraight;
  }
  Erase(b.pline);
  lgl_addr f = b.owner.pline.vfirst, l = b.owner.pline.vlast;
  if (!polyvert_ins(w, v.addr, f, l)) {
    Draw(b.pline);
    return false;
  }
  if (v.shape != b.chain[b.at].shape || v.bulge != b.chain[b.at].bulge) {
    // The insert relinked the vertex: its record read before the insert
    // still names the old next vertex and would cut the new one out.
    PvertRecord linked;
    if (polyvert_get(linked, lgl_addr{v.addr}, f)) {
      linked.bulge = v.bulge;
      linked.shape = v.shape;
      polyvert_update(linked);
    }
  }
  WriteOwner(b, f, l);
  Draw(b.pline);
  s.pline = b.pline;
  return true;
}

bool pline_vtxdelete(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b)) return false;
  PvertRecord v = b.chain[b.at];
  Erase(b.pline);
  if (b.isVoid) {
    if (b.size() <= 3) {
      // Two vertices enclose nothing: the void goes, its vertices one by
      // one first so that undo brings each back.
      lgl_addr f = b.owner.pline.vfirst, l = b.owner.pline.vlast;
      for (auto it = b.chain.rbegin(); it != b.chain.rend(); ++it) {
        PvertRecord w;
        if (polyvert_get(w, lgl_addr{it->addr}, f)) polyvert_del(w, f, l);
      }
      b.owner.pline.vfirst = f;
      b.owner.pline.vlast = l;
      plvoid_update(b.owner);
      EntRecord owner = b.pline;
      plvoid_del(owner, b.owner);
      ent_update(owner);
      Draw(owner);
      s.pline = owner;
      s.inVoid = 0;
      return true;
    }
    lgl_addr f = b.owner.pline.vfirst, l = b.owner.pline.vlast;
    polyvert_del(v, f, l);
    WriteOwner(b, f, l);
    Draw(b.pline);
    s.pline = b.pline;
    return true;
  }
  if (b.size() > 2) {
    lgl_addr f = b.owner.pline.vfirst, l = b.owner.pline.vlast;
    polyvert_del(v, f, l);
    WriteOwner(b, f, l);
    Draw(b.pline);
    s.pline = b.pline;
    return true;
  }
  ent_del(b.pline);
  s.pline.kind = 0;
  wrterri(kMsgPePlineDeleted, true);
  return false;
}

bool pline_vtxmove(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b)) return false;
  PvertRecord v = b.chain[b.at];
  const point q = Cross2(s.pick2, point{v.pnt}.z);
  const double t = bnd_pixtol();
  const point first{b.chain.front().pnt}, last{b.chain.back().pnt};
  Erase(b.pline);
  lgl_addr f = b.owner.pline.vfirst, l = b.owner.pline.vlast;
  const bool closes = !b.closed && b.size() > 2 &&
                      ((b.at + 1 == b.size() && PlanDistSq(q, first) <= t * t) ||
                       (b.at == 0 && PlanDistSq(q, last) <= t * t));
  if (closes) {
    b.closed = true;
    if (b.isVoid) b.owner.pline.closed = 1;
    polyvert_del(v, f, l);
  } else {
    v.pnt = q;
    polyvert_update(v);
  }
  WriteOwner(b, f, l);
  Draw(b.pline);
  s.pline = b.pline;
  return true;
}

bool pline_cornercheck(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b) || b.size() < 3) return false;
  size_t p = 0, pp = 0, n = 0, nn = 0;
  if (!b.Prev(b.at, p) || !b.Prev(p, pp) || !b.Next(b.at, n) || !b.Next(n, nn)) return false;
  const point PP{b.chain[pp].pnt}, P{b.chain[p].pnt}, V{b.chain[b.at].pnt}, N{b.chain[n].pnt},
      NN{b.chain[nn].pnt};
  const double t2 = bnd_pixtol2();
  // The offending points are marked: the start of a segment too short to
  // move, all three points of a parallel pair.
  const point run[5] = {PP, P, V, N, NN};
  for (int i = 0; i < 4; ++i) {
    if (PlanDistSq(run[i], run[i + 1]) > t2) continue;
    pline_marker(run[i]);
    return false;
  }
  return !MarkedParallel(PP, P, V) && !MarkedParallel(V, N, NN);
}

bool pline_cornermove(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b) || b.size() < 3) return false;
  size_t p = 0, pp = 0, n = 0, nn = 0;
  if (!b.Prev(b.at, p) || !b.Prev(p, pp) || !b.Next(b.at, n) || !b.Next(n, nn)) return false;
  PvertRecord vp = b.chain[p], vv = b.chain[b.at], vn = b.chain[n];
  const point PP{b.chain[pp].pnt}, P{vp.pnt}, V{vv.pnt}, N{vn.pnt}, NN{b.chain[nn].pnt};
  const point q = Cross2(s.pick2, V.z);
  const point d{q.x - V.x, q.y - V.y, 0.0};
  point x{}, y{};
  // Both corners are found before anything moves: a failure leaves the
  // chain whole.
  if (!intr_lines(PP, P, point{P.x + d.x, P.y + d.y, 0.0}, q, x)) return false;
  if (!intr_lines(N, NN, point{N.x + d.x, N.y + d.y, 0.0}, q, y)) return false;
  Erase(b.pline);
  vp.pnt = Cross2(x, P.z);
  vv.pnt = q;
  vn.pnt = Cross2(y, N.z);
  polyvert_update(vp);
  polyvert_update(vv);
  polyvert_update(vn);
  WriteOwner(b, b.owner.pline.vfirst, b.owner.pline.vlast);
  Draw(b.pline);
  s.pline = b.pline;
  return true;
}

bool pline_segcheck(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b) || b.size() < 3) return false;
  size_t p = 0, n = 0, nn = 0;
  if (!b.Prev(b.at, p) || !b.Next(b.at, n) || !b.Next(n, nn)) return false;
  const point P{b.chain[p].pnt}, V{b.chain[b.at].pnt}, N{b.chain[n].pnt}, NN{b.chain[nn].pnt};
  const double t2 = bnd_pixtol2();
  const point run[4] = {P, V, N, NN};
  for (int i = 0; i < 3; ++i) {
    if (PlanDistSq(run[i], run[i + 1]) > t2) continue;
    pline_marker(run[i]);
    return false;
  }
  return !MarkedParallel(P, V, N) && !MarkedParallel(V, N, NN);
}

bool pline_segmove(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b) || b.size() < 3) return false;
  size_t p = 0, n = 0, nn = 0;
  if (!b.Prev(b.at, p) || !b.Next(b.at, n) || !b.Next(n, nn)) return false;
  PvertRecord vv = b.chain[b.at], vn = b.chain[n];
  const point P{b.chain[p].pnt}, V{vv.pnt}, N{vn.pnt}, NN{b.chain[nn].pnt};
  const point q = Cross2(s.pick2, V.z);
  const point q2{q.x + (N.x - V.x), q.y + (N.y - V.y), 0.0};
  point x{}, y{};
  if (!intr_lines(P, V, q, q2, x) || !intr_lines(N, NN, q, q2, y)) return false;
  Erase(b.pline);
  vv.pnt = Cross2(x, V.z);
  vn.pnt = Cross2(y, N.z);
  polyvert_update(vv);
  polyvert_update(vn);
  WriteOwner(b, b.owner.pline.vfirst, b.owner.pline.vlast);
  Draw(b.pline);
  s.pline = b.pline;
  return true;
}

bool pline_segarc(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b)) return false;
  PvertRecord v = b.chain[b.at];
  const point a{v.pnt}, e{v.nextPnt}, m = s.pick2;
  // The arc from a through m to e: its included angle from the angle at m,
  // counter-clockwise when m lies right of the chord.
  const double cross = Cross(a, e, m);
  const double chord2 = PlanDistSq(a, e);
  if (chord2 == 0.0 || std::fabs(cross) <= 1e-12 * chord2) {
    wrterri(kMsgPeCollinear, true);
    return false;
  }
  const double ux = a.x - m.x, uy = a.y - m.y, wx = e.x - m.x, wy = e.y - m.y;
  const double angM = std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy);
  const double bulge = std::tan((std::numbers::pi - angM) / 2.0);
  if (!std::isfinite(bulge)) {
    wrterri(kMsgPeCollinear, true);
    return false;
  }
  Erase(b.pline);
  v.bulge = cross < 0.0 ? bulge : -bulge;
  v.shape = kPvertArc;
  polyvert_update(v);
  WriteOwner(b, b.owner.pline.vfirst, b.owner.pline.vlast);
  Draw(b.pline);
  s.pline = b.pline;
  return true;
}

void pline_segstraight(PolyEditState& s) {
  Bound b;
  if (!LoadBound(s, b)) return;
  PvertRecord v = b.chain[b.at];
  Erase(b.pline);
  v.bulge = 0.0;
  v.shape = kPvertStraight;
  polyvert_update(v);
  WriteOwner(b, b.owner.pline.vfirst, b.owner.pline.vlast);
  Draw(b.pline);
  s.pline = b.pline;
}

bool pline_elevation(PolyEditState& s) {
  EntRecord pl;
  const lgl_addr pa = s.pline.addr;
  if (!ent_get(pl, pa, false) || pl.kind != kEntPolyline) return false;
  mat4 m = pl.matrix;
  catmat(m, view_matrix);
  mat4 inv{};
  mat_invert(m, inv);
  point a{}, bp{};
  pnt_xform(s.pick2, a, inv);
  pnt_xform(s.pick1, bp, inv);
  const double delta = bp.z - a.z;
  if (!std::isfinite(delta)) return false;
  Erase(pl);
  if (s.atTop)
    pl.pline.z2 = pl.pline.z2 - delta;
  else
    pl.pline.z1 = pl.pline.z1 - delta;
  ent_update(pl);
  Draw(pl);
  s.pline = pl;
  EndStep();
  return true;
}

// ---- the editor's picks ---------------------------------------------------------------------

bool pline_firstpick(PolyEditState& s) {
  bool inVoid = false;
  switch (s.step) {
    case kPeMoveVertex:
    case kPeMoveCorner:
      if (!pline_pickvert1(s.pline, s.voidRec, s.pick1, true, inVoid, s.picked)) {
        wrterri(kMsgPeNoVertex, true);
        return false;
      }
      s.inVoid = inVoid ? 1 : 0;
      if (s.step == kPeMoveCorner && !pline_cornercheck(s)) {
        wrterri(kMsgPeCheckFailed, true);
        return false;
      }
      wrtmsgi(3611, true);
      StartPreview(s);
      return true;
    case kPeElevation: {
      bool atTop = false;
      if (!pline_pickoutline1(s.pline, s.pick1, atTop, s.picked)) {
        wrterri(kMsgPeCheckFailed, true);
        return false;
      }
      s.atTop = atTop ? 1 : 0;
      s.inVoid = 0;
      drag_plelev(s.pline, s.pick1, s.atTop);
      return true;
    }
    default: break;
  }
  if (!pline_pickseg1(s.pline, s.voidRec, s.pick1, true, inVoid, s.picked)) {
    wrterri(kMsgPeNoSegment, true);
    return false;
  }
  s.inVoid = inVoid ? 1 : 0;
  const bool arc = s.picked.shape == kPvertArc && s.picked.bulge != 0.0;
  switch (s.step) {
    case kPeBulge:
      if (arc) {
        pline_segstraight(s);
        Finish(s, kMsgPeStraightened);
        return false;
      }
      wrtmsgi(3612, true);
      StartPreview(s);
      return true;
    case kPeReshape:
      if (!arc) {
        wrterri(kMsgPeStraightSegment, true);
        return false;
      }
      wrtmsgi(3612, true);
      StartPreview(s);
      return true;
    case kPeMoveSegment:
      if (arc) {
        wrterri(kMsgPeArcSegment, true);
        return false;
      }
      if (!pline_segcheck(s)) {
        wrterri(kMsgPeCheckFailed, true);
        return false;
      }
      wrtmsgi(3614, true);
      StartPreview(s);
      return true;
    default:
      wrtmsgi(3611, true);
      StartPreview(s);
      return true;
  }
}

void pline_secondpick(PolyEditState& s) {
  pline_preview_stop();
  switch (s.step) {
    case kPeInsert:
      if (pline_vtxinsert(s)) Finish(s, kMsgPeInserted);
      break;
    case kPeMoveVertex:
      if (pline_vtxmove(s)) Finish(s, kMsgPeMoved);
      break;
    case kPeMoveCorner:
      if (pline_cornermove(s))
        Finish(s, kMsgPeSegmentsMoved);
      else
        wrterri(kMsgPeCheckFailed, true);
      break;
    case kPeMoveSegment:
      if (pline_segmove(s))
        Finish(s, kMsgPeSegmentsMoved);
      else
        wrterri(kMsgPeCheckFailed, true);
      break;
    case kPeBulge:
      if (pline_segarc(s)) Finish(s, kMsgPeBulged);
      break;
    case kPeReshape:
      if (pline_segarc(s)) Finish(s, kMsgPeReshaped);
      break;
    case kPeElevation: pline_elevation(s); break;
    default: break;
  }
}

void pline_delete_at(PolyEditState& s) {
  bool inVoid = false;
  if (!pline_pickvert1(s.pline, s.voidRec, s.pick1, true, inVoid, s.picked)) {
    wrterri(kMsgPeNoVertex, true);
    return;
  }
  s.inVoid = inVoid ? 1 : 0;
  if (pline_vtxdelete(s))
    Finish(s, kMsgPeDeleted);
  else
    EndStep();
}

void pline_marker(point p) {
  EntRecord e;
  EntInitDefault(e, kEntPoint, 0);
  EntMarker m = e.marker;
  m.p1 = p;
  m.p2 = p;
  m.style = 2;
  m.param = 3;
  e.marker = m;
  ent_draw_dl(e, 1, false);
}

void pline_readout_less4(const PvertRecord segs[4], double& perimeter, double& area) {
  pldrag_less(segs, 4, perimeter, area);
}

void pline_readout_less(const PvertRecord segs[3], double& perimeter, double& area, bool use1, bool use2,
                        bool use3) {
  const bool use[3] = {use1, use2, use3};
  for (int i = 0; i < 3; ++i)
    if (use[i]) pldrag_less(&segs[i], 1, perimeter, area);
}

void swap_pt(point& a, point& b) { std::swap(a, b); }
void swap_addr(double& a, double& b) { std::swap(a, b); }

}  // namespace krvn
