// Join, explode, break, close and the solid flag; see the header.
#include "draw2d/polyline_join.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_measures.h"
#include "database/entity_store.h"
#include "database/polyline_voids.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "draw2d/polyline_pick.h"
#include "commands/selection.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

void EndStep() { UndoSetStopPoint(GetCurrentUndoBuf()); }

double PlanDistSq(point a, point b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

PvertRecord Vertex(point p, double bulge) {
  PvertRecord n;
  polyvert_init(n);
  n.pnt = p;
  n.bulge = bulge;
  n.shape = bulge != 0.0 ? kPvertArc : kPvertStraight;
  return n;
}

void Erase(const EntRecord& e) { ent_draw_dl(e, 0, true); }
void Draw(const EntRecord& e) { ent_draw_dl(e, 1, true); }

// The stored polyline the editor names, re-read.
bool ReadEdited(PolyEditState& s, EntRecord& e) {
  const lgl_addr a = s.pline.addr;
  return ent_get(e, a, false) && e.kind == kEntPolyline;
}

// The lines, arcs and circles a join may take, in walk order.
std::vector<lgl_addr> JoinCandidates(int32_t fromSet) {
  std::vector<lgl_addr> out;
  ModeRecord m;
  mode_init1(m);
  if (fromSet >= 0)
    mode_ss(m, fromSet);
  else
    mode_lyr(m, 1);
  mode_enttype(m, kEntLine);
  mode_enttype(m, kEntArc);
  mode_enttype(m, kEntCircle);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    out.push_back(e.addr);
  }
  return out;
}

void Forget(std::vector<lgl_addr>& set, lgl_addr a) {
  for (auto it = set.begin(); it != set.end(); ++it)
    if (eq_lgl_addr(*it, a)) {
      set.erase(it);
      return;
    }
}

// A joined entity leaves the drawing, or with keep joined only the set.
void Consume(PolyEditState& s, std::vector<lgl_addr>& set, EntRecord& e) {
  Forget(set, e.addr);
  if (s.keepJoined) return;
  Erase(e);
  ent_del(e);
}

bool Joinable(int32_t kind) { return kind == kEntLine || kind == kEntArc || kind == kEntCircle; }

}  // namespace

int32_t pline_voidcount(const EntRecord& pline) {
  int32_t n = 0;
  EntRecord v;
  lgl_addr a = pline.pline.voidfirst;
  TKVAddrSpace* space = AddrSpaceFromId(pline.space);
  ChainWalkGuard guard;
  while (guard.Visit(a) && plvoid_read(v, a, space)) {
    ++n;
    a = v.next;
  }
  return n;
}

// ---- join ---------------------------------------------------------------------------------

bool join_pick(PolyEditState& s) {
  ModeRecord m;
  mode_init1(m);
  mode_lyr(m, 1);
  mode_enttype(m, kEntLine);
  mode_enttype(m, kEntArc);
  mode_enttype(m, kEntCircle);
  mode_enttype(m, kEntPolyline);
  EntRecord e;
  if (!ent_pick_near(e, s.pick1, m, 0, false)) {
    wrterri(kMsgJoinNothing, true);
    return false;
  }
  if (e.kind == kEntPolyline) {
    wrterri(kMsgJoinPolyline, true);
    return false;
  }
  s.joinEnt = e;
  return true;
}

bool join_append(EntRecord& p, const EntRecord& given, point r) {
  if (p.kind != kEntPolyline || !Joinable(given.kind)) return false;
  EntRecord e = given;
  const lgl_addr ea = given.addr;
  if (!isnil(ea) && !ent_get(e, ea, false)) return false;
  lgl_addr first = p.pline.vfirst, last = p.pline.vlast;
  if (e.kind == kEntCircle) {
    const EntCircle c = e.circle;
    polyvert_delall(ActiveAddrSpace(), first, last);
    point a{}, b{};
    double bulge = 0.0;
    arc2bulge_calc(c.centre, c.radius, 0.0, std::numbers::pi, true, a, b, bulge);
    PvertRecord v0 = Vertex(point{a.x, a.y, 0.0}, 1.0);
    PvertRecord v1 = Vertex(point{b.x, b.y, 0.0}, 1.0);
    const bool ok = polyvert_add(v0, first, last) && polyvert_add(v1, first, last);
    p.pline.vfirst = first;
    p.pline.vlast = last;
    p.pline.closed = 1;
    if (!isnil(lgl_addr{p.addr})) ent_update(p);
    return ok;
  }
  point a{}, b{};
  double bulge = 0.0;
  if (e.kind == kEntLine) {
    a = point{e.line.p1};
    b = point{e.line.p2};
    if (PlanDistSq(a, r) < 1.0) std::swap(a, b);
  } else {
    const EntCircle c = e.circle;
    arc2bulge_calc(c.centre, c.radius, c.startang, c.endang, true, a, b, bulge);
    if (PlanDistSq(a, r) < 1.0) arc2bulge_calc(c.centre, c.radius, c.endang, c.startang, false, a, b, bulge);
  }
  if (!(PlanDistSq(a, r) < 1.0) && !(PlanDistSq(b, r) < 1.0)) return false;
  a.z = 0.0;
  b.z = 0.0;
  PvertRecord head = Vertex(a, bulge);
  if (!isnil(last)) {
    PvertRecord v;
    if (!polyvert_get(v, last, first)) {
      ShowErrMsg41();
      return false;
    }
    // The chain keeps the point it ends at: the piece starts there within
    // the join's tolerance.
    v.bulge = head.bulge;
    v.shape = head.shape;
    polyvert_update(v);
  } else if (!polyvert_add(head, first, last)) {
    return false;
  }
  PvertRecord tail = Vertex(b, 0.0);
  const bool ok = polyvert_add(tail, first, last);
  p.pline.vfirst = first;
  p.pline.vlast = last;
  if (!isnil(lgl_addr{p.addr})) ent_update(p);
  return ok;
}

void join_run(PolyEditState& s, bool currentProps, bool continuing, int32_t fromSet) {
  if (!continuing && s.highlighted) {
    unhilite_all(true, true, false);
    s.highlighted = 0;
  }
  std::vector<lgl_addr> set = JoinCandidates(fromSet);
  const double t2 = bnd_pixtol2();
  EntRecord picked;
  const lgl_addr pa = s.joinEnt.addr;
  if (!ent_get(picked, pa, false) || !Joinable(picked.kind)) return;
  EntProps props;
  if (currentProps)
    props = StateRec.props;
  else
    ent_getprops(props, picked);

  point q0{}, r{};
  ent_endpts(picked, q0, r);
  if (picked.kind != kEntCircle && PlanDistSq(r, s.pick1) < PlanDistSq(q0, s.pick1)) std::swap(q0, r);

  // The chain is built first: a polyline of fewer than two vertices cannot
  // be stored.
  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  pl.pline.vfirst = NilAddr();
  pl.pline.vlast = NilAddr();
  pl.pline.voidfirst = NilAddr();
  pl.pline.voidlast = NilAddr();
  pl.addr = NilAddr();
  pl.pline.z1 = SavevarZBase();
  pl.pline.z2 = SavevarZHeight();
  if (!join_append(pl, picked, r)) {
    lgl_addr f = pl.pline.vfirst, l = pl.pline.vlast;
    polyvert_delall(ActiveAddrSpace(), f, l);
    return;
  }
  const lgl_addr layer = picked.layer;
  if (!ent_add2lyr(pl, props, layer)) {
    lgl_addr f = pl.pline.vfirst, l = pl.pline.vlast;
    polyvert_delall(ActiveAddrSpace(), f, l);
    ShowErrMsg41();
    return;
  }
  Consume(s, set, picked);

  // A circle closes the polyline at once.
  while (picked.kind != kEntCircle) {
    EntRecord next;
    bool found = false;
    for (const lgl_addr a : set) {
      if (!ent_get(next, a, false) || !Joinable(next.kind) || next.kind == kEntCircle) continue;
      point e1{}, e2{};
      ent_endpts(next, e1, e2);
      if (PlanDistSq(e1, r) <= t2 || PlanDistSq(e2, r) <= t2) {
        found = true;
        break;
      }
    }
    if (!found) break;
    point e1{}, e2{};
    ent_endpts(next, e1, e2);
    r = PlanDistSq(e1, r) > PlanDistSq(e2, r) ? e1 : e2;
    if (!join_append(pl, next, r)) break;
    Consume(s, set, next);
    if (PlanDistSq(e1, q0) <= t2 || PlanDistSq(e2, q0) <= t2) {
      // The chain came back to its start: the duplicate last vertex goes.
      lgl_addr f = pl.pline.vfirst, l = pl.pline.vlast;
      PvertRecord v;
      if (polyvert_get(v, l, f) && polyvert_del(v, f, l)) {
        pl.pline.vfirst = f;
        pl.pline.vlast = l;
      }
      pl.pline.closed = 1;
      ent_update(pl);
      break;
    }
  }
  s.pline = pl;
  Draw(pl);
}

void pline_join_at(PolyEditState& s) {
  if (!join_pick(s)) return;
  join_run(s, true, false);
  s.readoutMsg = kMsgJoinDone;
  polyedit_readout(s, true);
  EndStep();
}

void pline_join_end(PolyEditState& s) {
  if (s.highlighted) {
    unhilite_all(true, true, false);
    s.highlighted = 0;
  }
}

// ---- explode ------------------------------------------------------------------------------

void pline_explode(PolyEditState& s, int32_t& arcs, int32_t& lines) {
  EntRecord pl;
  if (!ReadEdited(s, pl)) return;
  // Every chain is read before anything changes: a damaged one stops the
  // explode with the polyline whole.
  std::vector<std::vector<PvertRecord>> chains;
  std::vector<bool> closed;
  bool firstCall = true;
  lgl_addr cur = NilAddr(), f = NilAddr(), l = NilAddr();
  for (;;) {
    const lgl_addr reading = cur;
    const bool outline = firstCall;
    if (!pline_nextbound(firstCall, pl, cur, l, f)) break;
    std::vector<PvertRecord> verts;
    if (!pline_readbound(f, verts)) return;
    EntRecord v;
    closed.push_back(outline ? pl.pline.closed != 0 : (plvoid_get(v, reading) && v.pline.closed != 0));
    chains.push_back(std::move(verts));
  }
  EntProps props;
  ent_getprops(props, pl);
  const lgl_addr layer = pl.layer;
  const double z1 = pl.pline.z1, z2 = pl.pline.z2;
  Erase(pl);
  for (size_t b = 0; b < chains.size(); ++b) {
    for (const PvertRecord& v : chains[b]) {
      if (v.isLast && !closed[b]) break;
      EntRecord e;
      polyvert2ent(v, e);
      if (e.kind == kEntArc) {
        e.circle.z1 = z1;
        e.circle.z2 = z2;
        ++arcs;
      } else {
        point a{e.line.p1}, c{e.line.p2};
        a.z = z1;
        c.z = z2;
        e.line.p1 = a;
        e.line.p2 = c;
        ++lines;
      }
      if (ent_add2lyr(e, props, layer)) Draw(e);
    }
  }
  if (eq_lgl_addr(LastPline(), lgl_addr{pl.addr})) SetLastPline(NilAddr());
  ent_del(pl);
}

int32_t pline_explode_select(PolyEditState& s) {
  int32_t next = kResultDone;
  Lblsinit();
  lblson1();
  mode_init1(s.selMode);
  callSelEntsMsg(kMsgExplodePrompt, &s.selMode, s.fence, &s.selRequest, &next);
  return next;
}

void pline_explode_selected(PolyEditState& s) {
  if (s.selRequest.result != 0) return;
  std::vector<lgl_addr> plines;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, s.selMode); ent_get(e, a, false);) {
    ent_next(a, e, s.selMode);
    if (e.kind == kEntPolyline) plines.push_back(e.addr);
  }
  int32_t bounds = 0, arcs = 0, lines = 0;
  for (const lgl_addr pa : plines) {
    if (!ent_get(s.pline, pa, false)) continue;
    bounds += pline_voidcount(s.pline) + 1;
    pline_explode(s, arcs, lines);
  }
  EndStep();
  std::string t = std::to_string(bounds);
  strcati(t, 255, kMsgExplodeLines);
  t += std::to_string(lines);
  strcati(t, 255, kMsgExplodeArcs);
  t += std::to_string(arcs);
  strcati(t, 255, kMsgExplodeEnd);
  wrterr(t, true);
}

// ---- break --------------------------------------------------------------------------------

bool pline_break(PolyEditState& s) {
  EntRecord pl;
  if (!ReadEdited(s, pl)) return false;
  if (pline_voidcount(pl) > 0) {
    wrterri(kMsgBreakVoids, true);
    return false;
  }
  std::vector<PvertRecord> chain;
  const lgl_addr first = pl.pline.vfirst;
  if (!pline_readbound(first, chain) || chain.size() < 2) return false;
  PvertRecord seg{};
  int32_t n = 0;
  double d = 0.0;
  if (!pline_nearseg(pl, s.pick1, seg, n, d) || n < 1 || n > static_cast<int32_t>(chain.size())) return false;
  const size_t si = static_cast<size_t>(n - 1);  // S
  const bool hasW = si + 1 < chain.size();
  const bool closed = pl.pline.closed != 0;
  Erase(pl);
  if (!hasW) {
    if (!closed) {
      Draw(pl);
      return false;
    }
    pl.pline.closed = 0;
    ent_update(pl);
    Draw(pl);
    s.pline = pl;
    return true;
  }
  if (closed) {
    // The chain opens at S: its vertices take the points from W round to S,
    // the last one straight.
    for (size_t k = 0; k < chain.size(); ++k) {
      const PvertRecord& from = chain[(si + 1 + k) % chain.size()];
      PvertRecord v = chain[k];
      v.pnt = point{from.pnt};
      v.bulge = k + 1 == chain.size() ? 0.0 : from.bulge;
      v.shape = k + 1 == chain.size() ? kPvertStraight : from.shape;
      v.segFlag = from.segFlag;
      polyvert_update(v);
    }
    pl.pline.closed = 0;
    pl.pline.plflag2 = 0;
    ent_update(pl);
    Draw(pl);
    SetLastPline(pl.addr);
    s.pline = pl;
    return true;
  }
  lgl_addr f = pl.pline.vfirst, l = pl.pline.vlast;
  const bool wIsLast = si + 2 == chain.size();
  if (si == 0) {
    if (wIsLast) {
      ent_del(pl);
      s.pline.kind = 0;
      return true;
    }
    PvertRecord v = chain[0];
    polyvert_del(v, f, l);
  } else if (wIsLast) {
    PvertRecord v = chain[si + 1];
    polyvert_del(v, f, l);
    PvertRecord sv;
    if (polyvert_get(sv, l, f)) {
      sv.bulge = 0.0;
      sv.shape = kPvertStraight;
      polyvert_update(sv);
    }
  } else {
    // Two polylines: this one up to S, a copy from W on.
    EntRecord copy;
    if (!ent_copy(pl, copy, false, false)) {
      Draw(pl);
      return false;
    }
    // From the end back, each vertex read again: the links of a record
    // read before an earlier delete may name the deleted vertex.
    for (size_t k = chain.size(); k-- > si + 1;) {
      PvertRecord v;
      if (polyvert_get(v, lgl_addr{chain[k].addr}, f)) polyvert_del(v, f, l);
    }
    lgl_addr cf = copy.pline.vfirst, cl = copy.pline.vlast;
    std::vector<PvertRecord> cchain;
    if (pline_readbound(cf, cchain))
      for (size_t k = 0; k <= si && k < cchain.size(); ++k) {
        PvertRecord v;
        if (polyvert_get(v, lgl_addr{cchain[k].addr}, cf)) polyvert_del(v, cf, cl);
      }
    copy.pline.vfirst = cf;
    copy.pline.vlast = cl;
    ent_update(copy);
    Draw(copy);
    SetLastPline(copy.addr);
  }
  pl.pline.vfirst = f;
  pl.pline.vlast = l;
  ent_update(pl);
  Draw(pl);
  s.pline = pl;
  return true;
}

void pline_break_at(PolyEditState& s) {
  const bool hadVoids = s.hasVoids != 0;
  if (pline_break(s)) {
    s.readoutMsg = kMsgBreakDone;
    if (s.pline.kind == kEntPolyline)
      polyedit_readout(s, true);
    else
      wrterri(kMsgBreakDone, true);
    EndStep();
  } else if (!hadVoids) {
    wrterri(kMsgBreakFailed, true);
  }
}

// ---- close and the solid flag -------------------------------------------------------------

bool pline_close(PolyEditState& s) {
  EntRecord pl;
  if (!ReadEdited(s, pl)) return false;
  if (pl.pline.closed) {
    wrterri(kMsgAlreadyClosed, true);
    return false;
  }
  Erase(pl);
  pl.pline.closed = 1;
  ent_update(pl);
  Draw(pl);
  s.pline = pl;
  s.readoutMsg = kMsgClosed;
  polyedit_readout(s, true);
  EndStep();
  return true;
}

void pline_solidflip(PolyEditState& s) {
  EntRecord pl;
  if (!ReadEdited(s, pl)) return;
  if (!pl.pline.closed) {
    wrterri(kMsgSolidOpen, true);
    return;
  }
  pl.pline.plflag2 = pl.pline.plflag2 ? 0 : 1;
  ent_update(pl);
  EndStep();
  s.pline = pl;
  wrterri(pl.pline.plflag2 ? kMsgSolidOn : kMsgSolidOff, true);
}

}  // namespace krvn
