// The previews of the polyline editor's vertex and segment edits; see the
// header.
#include "core/math_constants.h"
#include "draw2d/polyline_drags.h"

#include <cmath>
#include <string>
#include <utility>

#include "commands/cursor_snap.h"
#include "commands/drag_objects.h"
#include "core/drawing_state.h"
#include "core/measures_text.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_measures.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "draw2d/polyline_vertex_edits.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

constexpr int kReadoutMax = 80;

PlDragState g_pl{};

bool Finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool Bulged(const PvertRecord& v) { return v.shape == kPvertArc && std::fabs(double{v.bulge}) >= kPvertMinBulge; }

double Len(const PvertRecord& v) {
  double l = 0.0;
  pvseg_len(v, l);
  return l;
}

double Area(const PvertRecord& v) {
  double a = 0.0;
  pvseg_area(v, a);
  return a;
}

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

// A plain segment in the current colour, placed by m.
void Plain(point a, point b, const mat4& m) {
  if (!Finite(a) || !Finite(b)) return;
  pnt_xform(a, a, m);
  pnt_xform(b, b, m);
  const EntProps props = StateRec.props;
  ent_pipe_line(props.color, 1, -1, a.x, a.y, b.x, b.y);
}

// The segment as a line or arc entity through the drag context.
void AsEntity(const PvertRecord& v, const mat4& m) {
  if (!Finite(point{v.pnt}) || !Finite(point{v.nextPnt})) return;
  EntRecord e;
  polyvert2ent(v, e);
  g_pl.ctx.drag_mode = 1;  // the plan path
  draw_ent(g_pl.ctx, e, -1, false, m, &pipe_line, &pipe_poly_cb);
}

// Straight segments plain, bulged ones as arcs.
void Segment(const PvertRecord& v, const mat4& m) {
  if (Bulged(v))
    AsEntity(v, m);
  else
    Plain(point{v.pnt}, point{v.nextPnt}, m);
}

void SetStart(PvertRecord& v, point p) {
  const point old{v.pnt};
  v.pnt = point{p.x, p.y, old.z};
}
void SetEnd(PvertRecord& v, point p) {
  const point old{v.nextPnt};
  v.nextPnt = point{p.x, p.y, old.z};
}

// The vertex before seg in its boundary: by the previous link, or for the
// first vertex of a closed boundary its last one. first is the boundary's
// first vertex.
bool ReadPrev(const PvertRecord& seg, lgl_addr first, PvertRecord& out) {
  const lgl_addr prev = seg.prev;
  if (!isnil(prev)) return polyvert_get(out, prev, first);
  PvertRecord v = seg;
  ChainWalkGuard guard;
  for (;;) {
    const lgl_addr next = v.next;
    if (isnil(next)) {
      out = v;
      return true;
    }
    if (!guard.Visit(next) || !polyvert_get(v, next, first)) return false;
  }
}

bool ReadNext(const PvertRecord& seg, lgl_addr first, PvertRecord& out) {
  const lgl_addr next = seg.next;
  if (!isnil(next)) return polyvert_get(out, next, first);
  return polyvert_get(out, first, first);
}

// The boundary's first vertex, by the previous links.
bool FindFirst(const PvertRecord& seg, lgl_addr& first) {
  PvertRecord v = seg;
  ChainWalkGuard guard;
  for (;;) {
    const lgl_addr prev = v.prev;
    if (isnil(prev)) {
      first = v.addr;
      return true;
    }
    if (!guard.Visit(prev) || !polyvert_get(v, prev, NilAddr())) return false;
  }
}

bool LongEnough(const PvertRecord& v) {
  const point a{v.pnt}, b{v.nextPnt};
  const double dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy >= bnd_pixtol2();
}

void StoreRest(int32_t readoutMode, uint8_t areaSwitch, double restArea, double restLength) {
  g_pl.readoutMode = readoutMode;
  g_pl.areaSwitch = areaSwitch;
  g_pl.restArea = restArea;
  g_pl.restLength = restLength;
}

// Readout over the changed segments plus the rest values.
void ReadoutOver(const PvertRecord* segs, int n, double third = 0.0) {
  if (g_pl.readoutMode < 1) return;
  double len = g_pl.restLength, area = g_pl.restArea;
  for (int i = 0; i < n; ++i) {
    len += Len(segs[i]);
    area += Area(segs[i]);
  }
  pldrag_readout(g_pl.readoutMode, len, g_pl.areaSwitch ? std::fabs(area) : 0.0, third);
}

}  // namespace

PlDragState& PlDrag() { return g_pl; }

void pldrag_readout(int32_t readoutMode, double length, double area, double third) {
  std::string t;
  strcpyi(t, kReadoutMax, readoutMode != 1 ? kMsgPePerimeterVoids : kMsgPePerimeter);
  strcat_dis(t, kReadoutMax, length);
  if (area > 0.0) {
    strcati(t, kReadoutMax, readoutMode != 1 ? kMsgPeNetArea : kMsgPeArea);
    strcat_area(t, kReadoutMax, area);
    UnitSuperscripts(t, kReadoutMax, false, false);
  }
  if (third > 0.0) {
    strcati(t, kReadoutMax, kMsgPlRadius);
    strcat_dis(t, kReadoutMax, third);
  }
  wrterr(t, true);
}

void pldrag_less(const PvertRecord* segs, int count, double& perimeter, double& area) {
  for (int i = 0; i < count; ++i) {
    perimeter -= Len(segs[i]);
    area -= Area(segs[i]);
  }
}

// ---- set-ups ------------------------------------------------------------------------------

void drag_vert_move(const PvertRecord& prev, const PvertRecord& next, uint8_t hasNext, uint8_t hasPrev,
                    int32_t readoutMode, double restArea, double restLength, uint8_t areaSwitch, const mat4& m) {
  drag_mode = kDragPlVertex;
  pipe_ctx_drag(g_pl.ctx);
  g_pl.seg[1] = prev;
  g_pl.seg[3] = next;
  g_pl.hasNext = hasNext;
  g_pl.hasPrev = hasPrev;
  g_pl.matrix = m;
  StoreRest(readoutMode, areaSwitch, restArea, restLength);
}

bool drag_seg_move(const PvertRecord& seg, int32_t readoutMode, uint8_t areaSwitch, double restArea,
                   double restLength) {
  pipe_ctx_drag(g_pl.ctx);
  g_pl.matrix = Ident();
  StoreRest(readoutMode, areaSwitch, restArea, restLength);
  lgl_addr first = NilAddr();
  PvertRecord prev, next;
  const bool ok = FindFirst(seg, first) && ReadPrev(seg, first, prev) && ReadNext(seg, first, next) &&
                  LongEnough(prev) && LongEnough(seg) && LongEnough(next);
  if (!ok) {
    drag_mode = kDragNoPreview;
    return false;
  }
  g_pl.seg[1] = prev;
  g_pl.seg[2] = seg;
  g_pl.seg[3] = next;
  drag_mode = kDragPlSegment;
  return true;
}

bool drag_corner_move(const PvertRecord& seg, int32_t readoutMode, uint8_t areaSwitch, double restArea,
                      double restLength, const mat4& m) {
  pipe_ctx_drag(g_pl.ctx);
  g_pl.matrix = m;
  StoreRest(readoutMode, areaSwitch, restArea, restLength);
  lgl_addr first = NilAddr();
  PvertRecord s0, s1, s3;
  const bool ok = FindFirst(seg, first) && ReadPrev(seg, first, s1) && ReadPrev(s1, first, s0) &&
                  ReadNext(seg, first, s3) && LongEnough(s0) && LongEnough(s1) && LongEnough(seg) &&
                  LongEnough(s3);
  if (!ok) {
    drag_mode = kDragNoPreview;
    return false;
  }
  g_pl.seg[0] = s0;
  g_pl.seg[1] = s1;
  g_pl.seg[2] = seg;
  g_pl.seg[3] = s3;
  drag_mode = kDragPlCorner;
  return true;
}

void drag_seg_arc(point p1, point p2, point p3, uint8_t areaSwitch, int32_t readoutMode, double restArea,
                  double restLength) {
  drag_mode = kDragPlArc3;
  pipe_ctx_drag(g_pl.ctx);
  g_pl.p1 = p1;
  g_pl.p2 = p2;
  g_pl.p3 = p3;
  g_pl.matrix = Ident();
  StoreRest(readoutMode, areaSwitch, restArea, restLength);
}

void drag_vert_insert(const PvertRecord& seg, int32_t readoutMode, uint8_t areaSwitch, double restArea,
                      double restLength, const mat4& m) {
  drag_mode = kDragPlInsert;
  pipe_ctx_drag(g_pl.ctx);
  g_pl.seg[2] = seg;
  g_pl.matrix = m;
  StoreRest(readoutMode, areaSwitch, restArea, restLength);
}

// ---- the previews ---------------------------------------------------------------------------

void drag_plvertex(const point& c, uint8_t) {
  if (!Finite(c)) return;
  PvertRecord prev = g_pl.seg[1], next = g_pl.seg[3];
  const mat4 m = g_pl.matrix;
  if (g_pl.hasNext && g_pl.hasPrev) {
    SetEnd(prev, c);
    SetStart(next, c);
    AsEntity(prev, m);
    AsEntity(next, m);
  } else if (g_pl.hasNext) {
    SetStart(prev, c);
    SetStart(next, c);
    AsEntity(prev, m);
  } else if (g_pl.hasPrev) {
    SetEnd(prev, c);
    SetStart(next, c);
    AsEntity(prev, m);
  }
  if (g_pl.readoutMode < 1) return;
  double len = g_pl.restLength, area = g_pl.restArea;
  if (g_pl.hasNext || g_pl.hasPrev) {
    len += Len(prev);
    area += Area(prev);
  }
  if (g_pl.hasNext && g_pl.hasPrev) {
    len += Len(next);
    area += Area(next);
  }
  pldrag_readout(g_pl.readoutMode, len, g_pl.areaSwitch ? std::fabs(area) : 0.0, 0.0);
}

void drag_plsegment(const point& c, uint8_t) {
  if (!Finite(c)) return;
  PvertRecord segs[3] = {g_pl.seg[1], g_pl.seg[2], g_pl.seg[3]};
  const point s{segs[1].pnt}, e{segs[2].pnt};
  const point q{c.x - (e.x - s.x), c.y - (e.y - s.y), 0.0};
  point x1{}, x2{};
  if (!intr_lines(point{segs[0].pnt}, point{segs[0].nextPnt}, c, q, x1) ||
      !intr_lines(point{segs[2].pnt}, point{segs[2].nextPnt}, c, q, x2))
    return;
  SetEnd(segs[0], x1);
  SetStart(segs[1], x1);
  SetEnd(segs[1], x2);
  SetStart(segs[2], x2);
  const mat4 m = g_pl.matrix;
  Segment(segs[0], m);
  Segment(segs[2], m);
  Plain(point{segs[1].pnt}, point{segs[1].nextPnt}, m);
  ReadoutOver(segs, 3);
}

void drag_plcorner(const point& c, uint8_t) {
  if (!Finite(c)) return;
  PvertRecord s0 = g_pl.seg[0], s1 = g_pl.seg[1], s2 = g_pl.seg[2], s3 = g_pl.seg[3];
  const mat4 id = Ident(), m = g_pl.matrix;
  const point s2p{s2.pnt};
  const point q1{c.x + (point{s3.pnt}.x - s2p.x), c.y + (point{s3.pnt}.y - s2p.y), 0.0};
  point x{};
  const bool haveX = intr_lines(point{s3.pnt}, point{s3.nextPnt}, c, q1, x);
  if (haveX) {
    SetStart(s2, c);
    SetEnd(s2, x);
    SetStart(s3, x);
    Segment(s3, id);
    Segment(s2, id);
  }
  const point q2{c.x + (point{s1.pnt}.x - s2p.x), c.y + (point{s1.pnt}.y - s2p.y), 0.0};
  point x2{};
  const bool haveX2 = intr_lines(point{s0.pnt}, point{s1.pnt}, c, q2, x2);
  if (haveX2) {
    SetEnd(s0, x2);
    SetStart(s1, x2);
    SetEnd(s1, c);
    Segment(s0, m);
    Segment(s1, m);
  }
  if (haveX && haveX2) {
    const PvertRecord segs[4] = {s0, s1, s2, s3};
    ReadoutOver(segs, 4);
  }
}

void drag_plarc3(const point& c, uint8_t) {
  if (!Finite(c)) return;
  const point p1 = g_pl.p1, p2 = g_pl.p2, p3 = g_pl.p3;
  point centre{};
  double r = 0.0;
  if (circ3pt(p2, p3, c, centre, r) != 1 || !std::isfinite(r) || r <= 0.0) {
    if (g_pl.readoutMode > 0) wrterri(kMsgPlNoArc, true);
    return;
  }
  double s = angle(centre, p2), e = angle(centre, p3);
  if (crossz(p2, p3, c) > 0.0) std::swap(s, e);
  fixangs(s, e);
  chkangs(s, e);
  EntRecord arc;
  EntInitDefault(arc, kEntArc, 0);
  EntCircle ci = arc.circle;
  ci.centre = centre;
  ci.radius = r;
  ci.startang = s;
  ci.endang = e;
  ci.z1 = ci.z2 = p2.z;
  arc.circle = ci;
  ent_setprops(StateRec.props, arc);
  g_pl.ctx.drag_mode = 1;
  draw_ent(g_pl.ctx, arc, -1, false, Ident(), &pipe_line, &pipe_poly_cb);
  if (g_pl.areaSwitch && (p1.x != p3.x || p1.y != p3.y)) Plain(p1, p3, Ident());
  if (g_pl.readoutMode <= 0) return;
  // The segment P1-P2 bent through the cursor: its included angle from the
  // angle at the cursor, counter-clockwise when the cursor lies right of
  // the chord.
  const double ux = p1.x - c.x, uy = p1.y - c.y, wx = p2.x - c.x, wy = p2.y - c.y;
  const double atC = std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy);
  const double bulge = std::tan((kPi - atC) / 2.0);
  if (!std::isfinite(bulge)) return;
  PvertRecord seg;
  polyvert_init(seg);
  seg.pnt = p1;
  seg.nextPnt = p2;
  seg.shape = kPvertArc;
  seg.bulge = crossz(p1, p2, c) < 0.0 ? bulge : -bulge;
  ReadoutOver(&seg, 1, r);
}

void drag_plinsert(const point& c, uint8_t) {
  if (!Finite(c)) return;
  PvertRecord a = g_pl.seg[2], b = g_pl.seg[2];
  const double bulge = a.bulge;
  if (Bulged(a)) {
    double b1 = 0.0, b2 = 0.0;
    pline_bulgesplit(point{a.pnt}, point{a.nextPnt}, bulge, c, b1, b2);
    a.bulge = b1;
    a.shape = b1 != 0.0 ? kPvertArc : kPvertStraight;
    b.bulge = b2;
    b.shape = b2 != 0.0 ? kPvertArc : kPvertStraight;
  }
  SetEnd(a, c);
  SetStart(b, c);
  const mat4 m = g_pl.matrix;
  AsEntity(a, m);
  AsEntity(b, m);
  const PvertRecord segs[2] = {a, b};
  ReadoutOver(segs, 2);
}

void RegisterPolylineDrags() {
  set_drag_routine(kDragPlVertex, &drag_plvertex);
  set_drag_routine(kDragPlSegment, &drag_plsegment);
  set_drag_routine(kDragPlCorner, &drag_plcorner);
  set_drag_routine(kDragPlArc3, &drag_plarc3);
  set_drag_routine(kDragPlInsert, &drag_plinsert);
}

void drag_plelev(const EntRecord& pline, point firstPick, uint8_t atTop) {
  drag_ent_height(pline, firstPick, atTop);
}

}  // namespace krvn
