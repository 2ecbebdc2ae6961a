#include "core/math_constants.h"
#include "draw2d/polyline_arcs.h"

#include <cmath>
#include <utility>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kMsgNoArc = 739;
constexpr int32_t kMsgOnCentre = 442;
constexpr int32_t kMsg3ptEnd = 458;
constexpr int32_t kMsg3ptOnArc = 459;
constexpr int32_t kPolylineArcsMsgCentre = 454;
constexpr int32_t kMsgCentreEnd = 456;
constexpr int32_t kMsgTangentEnd = 734;
constexpr int32_t kPolylineArcsLabelFinishOpen = 233;
constexpr int32_t kPolylineArcsLabelClockwise = -272;

bool FinitePolylineArcs(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double Sweep(const EntCircle& c) { return c.radius * (c.endang - c.startang); }

// A kind-4 arc of the current properties about centre.
EntRecord ArcRecord(point centre, double radius, double start, double end) {
  EntRecord e;
  EntInitDefault(e, kEntArc, 0);
  EntCircle c = e.circle;
  c.centre = centre;
  c.radius = radius;
  c.startang = start;
  c.endang = end;
  e.circle = c;
  return e;
}

// Draws an arc or a line through the preview's pipeline context.
void DrawArc(PlineDragBlock& d, EntRecord e) {
  ent_setprops(StateRec.props, e);
  EntCircle c = e.circle;
  fixangs(c.startang, c.endang);
  chkangs(c.startang, c.endang);
  e.circle = c;
  mat4 m;
  setident(m);
  d.ctx.drag_mode = 1;
  draw_ent(d.ctx, e, -1, false, m, &pipe_line, &pipe_poly_cb);
}

void DrawLine(point a, point b) { ent_pipe_line(StateRec.props.color, 1, -1, a.x, a.y, b.x, b.y); }

double DistPolylineArcs(point a, point b) { return std::hypot(a.x - b.x, a.y - b.y); }

void Readout(double length) {
  if (plin_readout_mode_get() != 0) plin_readout_show(length);
}

bool ClosedPolylineArcs(const PlineRequest& q) { return *q.closed != 0; }

// The last vertex's point; a chain that cannot be read ends the input.
bool ReadLast(GetPlinState& s, PlineRequest& q) {
  PvertRecord v;
  if (!polyvert_get(v, *q.last_vertex, *q.first_vertex)) {
    q.result = kPlinLost;
    q.key_code = -1;
    q.key_number = -1;
    s.subState = kPlinDone;
    return false;
  }
  s.lastPt = v.pnt;
  return true;
}

void Anchor(GetPlinState& s, point p) {
  Cursor().ref_point = p;
  s.refFlag = 0;
}

int32_t AskPolylineArcs(GetPlinState& s, const PlineRequest& q) {
  int32_t next = kResultWait;
  const int32_t mode = q.pick_mode >= 0 && q.pick_mode <= 8 ? q.pick_mode : 0;
  callGetpoint(mode, &s.pick, 0, &next);
  return next;
}

void StartDrag(GetPlinState& s, int32_t mode) {
  pipe_ctx_drag(s.drag.ctx);
  pline_drag_data = &s.drag;
  drag_mode = mode;
}

void ArcLabels(bool directionKey, uint8_t arcDir) {
  Lblsinit();
  if (directionKey) lblsetti(1, kPolylineArcsLabelClockwise, arcDir == 0);
  Lblseti(20, kPolylineArcsLabelFinishOpen);
  lblson1();
}

// An arc sub-state's key that it does not handle.
void ArcOtherKey(GetPlinState& s, PlineRequest& q, int32_t key) {
  if (q.escape_keys) {
    s.escKey = key;
    s.returnSub = s.subState;
    s.subState = kPlinEscape;
    return;
  }
  if (q.resumable) {
    *q.input_mode = static_cast<uint8_t>(s.subState);
    plin_readout_mode(s.count);
  }
  q.key_code = key;
  q.key_number = FnKeyConv(key);
  q.result = kPlinKey;
  s.subState = kPlinDone;
}

void SaveFirstPoint(const PlineRequest& q, point p) {
  if (q.resumable && q.saved_point) *q.saved_point = p;
}

void AddArc(GetPlinState& s, PlineRequest& q, point centre, point end, point third, int32_t direction) {
  if (!FinitePolylineArcs(centre)) {
    wrterri(kMsgNoArc, true);
    return;
  }
  if (plin_addarc(centre, end, third, direction, *q.first_vertex, *q.last_vertex, q.draw_building != 0, ClosedPolylineArcs(q))) {
    s.count += 1;
    PvertRecord v;
    if (polyvert_get(v, *q.last_vertex, *q.first_vertex)) s.lastPt = v.pnt;
  }
}

}  // namespace

bool plin_addarc(point centre, point endPoint, point third, int32_t direction, lgl_addr& first, lgl_addr& last,
                 bool draw, bool closed) {
  PvertRecord v;
  if (!polyvert_get(v, last, first)) {
    ShowErrMsg41();
    return false;
  }
  const point L = v.pnt;
  const double radius = std::hypot(L.x - centre.x, L.y - centre.y);
  double start = angle(centre, L), end = angle(centre, endPoint);
  fixangs(start, end);
  const bool ccw = direction == -1 ? crossz(L, endPoint, third) <= 0.0 : (direction & 1) != 0;
  EntRecord arc = ArcRecord(point{centre.x, centre.y, SavevarZBase()}, radius, start, end);
  EntCircle c = arc.circle;
  c.z1 = SavevarZBase();
  arc.circle = c;
  plin_draw(0, first, last, closed, draw);
  const PvertRecord before = v;
  ent2polyvert(arc, v, ccw);
  v.pnt.z = SavevarZBase();
  const point endPnt{v.nextPnt.x, v.nextPnt.y, SavevarZBase()};
  polyvert_update(v);
  PvertRecord n;
  polyvert_init(n);
  n.pnt = endPnt;
  if (!polyvert_add(n, first, last)) {
    // The arc without its end vertex would close back on the first
    // vertex: the last vertex goes back to what it was.
    polyvert_update(before);
    ShowErrMsg41();
    plin_draw(1, first, last, closed, draw);
    return false;
  }
  plin_draw(1, first, last, closed, draw);
  return true;
}

bool pline_endtangent(lgl_addr first, lgl_addr last, point& endPoint, double& normal, point& ref) {
  PvertRecord lastV;
  if (!polyvert_get(lastV, last, first)) return false;
  if (isnil(lastV.prev)) {
    // One vertex: no segment to follow; the end keeps the given point.
    endPoint = lastV.pnt;
    ref = lastV.pnt;
    normal = kPi / 2.0;
    return true;
  }
  PvertRecord v;
  if (!polyvert_get(v, lastV.prev, first)) return false;
  EntRecord seg;
  polyvert2ent(v, seg);
  point a, b;
  double r = 0.0, sa = 0.0, ea = 0.0;
  point centre{};
  if (seg.kind == kEntArc) {
    const EntCircle c = seg.circle;
    centre = c.centre;
    r = c.radius;
    sa = c.startang;
    ea = c.endang;
    a = point{centre.x + r * std::cos(sa), centre.y + r * std::sin(sa), centre.z};
    b = point{centre.x + r * std::cos(ea), centre.y + r * std::sin(ea), centre.z};
  } else {
    a = point{seg.line.p1.x, seg.line.p1.y, seg.line.p1.z};
    b = point{seg.line.p2.x, seg.line.p2.y, seg.line.p2.z};
  }
  const point given = endPoint;
  const bool nearStart = DistPolylineArcs(a, given) <= DistPolylineArcs(b, given);
  const point N = nearStart ? a : b;
  const point F = nearStart ? b : a;
  endPoint = N;
  if (seg.kind == kEntArc) {
    const double t = nearStart ? sa + kPi / 2.0 : ea - kPi / 2.0;
    ref = point{N.x + r * std::cos(t), N.y + r * std::sin(t), N.z};
  } else {
    ref = F;
  }
  normal = angle(ref, N) + kPi / 2.0;
  return true;
}

bool tanarc_calc(point E, point P, point T, uint8_t& direction, EntRecord& arc, double normal) {
  const point M{(E.x + P.x) / 2.0, (E.y + P.y) / 2.0, E.z};
  const double a = angle(P, E);
  point centre{};
  if (!intr_angang(E, M, centre, normal, a + kPi / 2.0)) return false;
  if (!FinitePolylineArcs(centre)) return false;
  arc = ArcRecord(centre, DistPolylineArcs(centre, E), angle(centre, E), angle(centre, P));
  direction = 1;
  double d = angle(E, P) - angle(T, E);
  while (d < 0.0) d += 2.0 * kPi;
  while (d > 2.0 * kPi) d -= 2.0 * kPi;
  if (d > kPi) {
    EntCircle c = arc.circle;
    std::swap(c.startang, c.endang);
    arc.circle = c;
    direction = 0;
  }
  return true;
}

// ---- previews ---------------------------------------------------------------------------

void drag_plclose(const point& pt, uint8_t /*draw*/) {
  const PlineDragBlock* d = pline_drag_data;
  if (!d || !FinitePolylineArcs(pt)) return;
  DrawLine(d->p1, pt);
  DrawLine(d->p2, pt);
  // Shown whatever the readout mode: the closing length always counts.
  plin_readout_show(DistPolylineArcs(d->p1, pt) + DistPolylineArcs(d->p2, pt) + plin_accumulated_length());
}

void drag_plcentarc(const point& pt, uint8_t /*draw*/) {
  PlineDragBlock* d = pline_drag_data;
  if (!d || !FinitePolylineArcs(pt)) return;
  const point centre = d->p2, last = d->p1;
  const double r = DistPolylineArcs(last, centre);
  double s = angle(centre, last), e = angle(centre, pt);
  if (d->direction == 0) std::swap(s, e);
  fixangs(s, e);
  chkangs(s, e);
  const double toward = angle(centre, pt);
  const point Q{centre.x + r * std::cos(toward), centre.y + r * std::sin(toward), centre.z};
  DrawLine(centre, Q);
  if (d->closed) DrawLine(d->p0, Q);
  EntRecord arc = ArcRecord(centre, r, s, e);
  DrawArc(*d, arc);
  double len = (e - s) * r + plin_accumulated_length();
  if (d->closed) len += DistPolylineArcs(d->p0, Q);
  Readout(len);
}

void drag_pl3ptarc(const point& pt, uint8_t /*draw*/) {
  PlineDragBlock* d = pline_drag_data;
  if (!d || !FinitePolylineArcs(pt)) return;
  const point last = d->p1, end = d->p2;
  point centre{};
  double r = 0.0;
  if (circ3pt(last, end, pt, centre, r) != 1) return;
  double s = angle(centre, last), e = angle(centre, end);
  if (crossz(last, end, pt) > 0.0) std::swap(s, e);
  fixangs(s, e);
  chkangs(s, e);
  EntRecord arc = ArcRecord(centre, r, s, e);
  DrawArc(*d, arc);
  if (d->closed) DrawLine(d->p0, end);
  double len = Sweep(arc.circle) + plin_accumulated_length();
  if (d->closed) len += DistPolylineArcs(d->p0, end);
  Readout(len);
}

void drag_pltanarc(const point& pt, uint8_t /*draw*/) {
  PlineDragBlock* d = pline_drag_data;
  if (!d || !FinitePolylineArcs(pt)) return;
  uint8_t dir = 1;
  EntRecord arc;
  if (!tanarc_calc(d->p1, pt, d->p2, dir, arc, d->normal)) return;
  EntCircle c = arc.circle;
  fixangs(c.startang, c.endang);
  chkangs(c.startang, c.endang);
  arc.circle = c;
  DrawArc(*d, arc);
  if (d->closed) DrawLine(d->p0, pt);
  double len = Sweep(c) + plin_accumulated_length();
  if (d->closed) len += DistPolylineArcs(d->p0, pt);
  Readout(len);
}

// ---- the arc sub-states ----------------------------------------------------------------

int32_t plin_arc_prompt(GetPlinState& s, PlineRequest& q) {
  switch (s.subState) {
    case kPlin3ptEnd:
      ArcLabels(false, s.arcDir);
      wrtmsgi(kMsg3ptEnd, true);
      if (!ReadLast(s, q)) return kResultDone;
      Cursor().ref_point = s.lastPt;
      if (ClosedPolylineArcs(q) && s.count > 1) {
        s.drag.p1 = s.firstPt;
        s.drag.p2 = s.lastPt;
        StartDrag(s, -kDragPlClose);
      } else {
        Cursor().rubber_line = 1;
      }
      return AskPolylineArcs(s, q);
    case kPlin3ptOnArc:
      if (!ReadLast(s, q)) return kResultDone;
      Anchor(s, s.lastPt);
      wrtmsgi(kMsg3ptOnArc, true);
      s.drag.p0 = s.firstPt;
      s.drag.p1 = s.lastPt;
      s.drag.p2 = s.aux1;
      s.drag.closed = ClosedPolylineArcs(q) ? 1 : 0;
      StartDrag(s, -kDragPl3ptArc);
      return AskPolylineArcs(s, q);
    case kPlinCentre:
      ArcLabels(false, s.arcDir);
      wrtmsgi(kPolylineArcsMsgCentre, true);
      if (!ReadLast(s, q)) return kResultDone;
      Anchor(s, s.lastPt);
      Cursor().rubber_line = 1;
      return AskPolylineArcs(s, q);
    case kPlinCentreEnd:
      ArcLabels(true, s.arcDir);
      wrtmsgi(kMsgCentreEnd, true);
      if (!ReadLast(s, q)) return kResultDone;
      Anchor(s, s.aux1);
      s.drag.p0 = s.firstPt;
      s.drag.p1 = s.lastPt;
      s.drag.p2 = s.aux1;
      s.drag.direction = s.arcDir;
      s.drag.closed = ClosedPolylineArcs(q) ? 1 : 0;
      StartDrag(s, -kDragPlCentreArc);
      return AskPolylineArcs(s, q);
    case kPlinTangent: {
      ArcLabels(false, s.arcDir);
      wrtmsgi(kMsgTangentEnd, true);
      if (!ReadLast(s, q)) return kResultDone;
      s.tanEnd = s.lastPt;
      double normal = 0.0;
      point ref = s.lastPt;
      if (!pline_endtangent(*q.first_vertex, *q.last_vertex, s.tanEnd, normal, ref)) {
        ReadLast(s, q);
        q.result = kPlinLost;
        s.subState = kPlinDone;
        return kResultDone;
      }
      s.aux1 = ref;
      s.drag.p0 = s.firstPt;
      s.drag.p1 = s.tanEnd;
      s.drag.p2 = ref;
      s.drag.normal = normal;
      s.drag.closed = ClosedPolylineArcs(q) ? 1 : 0;
      StartDrag(s, kDragPlTangentArc);
      Cursor().rubber_line = 1;
      Anchor(s, s.tanEnd);
      return AskPolylineArcs(s, q);
    }
    default:
      return kResultDone;
  }
}

void plin_arc_input(GetPlinState& s, PlineRequest& q, bool isPoint, point p, int32_t key) {
  switch (s.subState) {
    case kPlin3ptEnd:
      if (isPoint) {
        s.aux1 = p;
        SaveFirstPoint(q, p);
        s.subState = kPlin3ptOnArc;
      } else if (key == kKeyExitCode) {
        s.subState = kPlinVertex;
      } else {
        ArcOtherKey(s, q, key);
      }
      return;
    case kPlin3ptOnArc:
      if (isPoint) {
        s.aux2 = p;
        point centre{};
        double r = 0.0;
        if (circ3pt(s.lastPt, s.aux1, p, centre, r) != 1 || !(r > 0.0))
          wrterri(kMsgNoArc, true);
        else
          AddArc(s, q, centre, s.aux1, p, -1);
        s.subState = kPlin3ptEnd;
      } else if (key == kKeyExitCode) {
        s.subState = kPlin3ptEnd;
      } else {
        ArcOtherKey(s, q, key);
      }
      return;
    case kPlinCentre:
      if (isPoint) {
        s.aux1 = p;
        SaveFirstPoint(q, p);
        s.subState = kPlinCentreEnd;
      } else if (key == kKeyExitCode) {
        s.subState = kPlinVertex;
      } else {
        ArcOtherKey(s, q, key);
      }
      return;
    case kPlinCentreEnd:
      if (isPoint) {
        if (p.x == s.aux1.x && p.y == s.aux1.y) {
          wrterri(kMsgOnCentre, true);
          return;
        }
        AddArc(s, q, s.aux1, p, s.aux2, s.arcDir);
        s.subState = kPlinCentre;
      } else if (key == kKeyF1) {
        s.arcDir = s.arcDir ? 0 : 1;
      } else if (key == kKeyExitCode) {
        s.subState = kPlinCentre;
      } else {
        ArcOtherKey(s, q, key);
      }
      return;
    case kPlinTangent:
      if (isPoint) {
        uint8_t dir = 1;
        EntRecord arc;
        if (!tanarc_calc(s.tanEnd, p, s.aux1, dir, arc, s.drag.normal)) {
          wrterri(kMsgNoArc, true);
          return;
        }
        const EntCircle c = arc.circle;
        AddArc(s, q, c.centre, p, s.aux2, dir);
      } else if (key == kKeyExitCode) {
        s.subState = kPlinVertex;
      } else {
        ArcOtherKey(s, q, key);
      }
      return;
    default:
      return;
  }
}

void plin_register_drags() {
  set_drag_routine(kDragPlCentreArc, &drag_plcentarc);
  set_drag_routine(kDragPl3ptArc, &drag_pl3ptarc);
  set_drag_routine(kDragPlTangentArc, &drag_pltanarc);
  set_drag_routine(kDragPlClose, &drag_plclose);
}

}  // namespace krvn
