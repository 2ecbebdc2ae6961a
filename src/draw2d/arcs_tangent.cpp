#include "core/math_constants.h"
#include "draw2d/arcs_tangent.h"

#include <cmath>
#include <utility>

#include "architecture/arc_walls.h"
#include "architecture/line_walls.h"
#include "architecture/wall_input.h"
#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "draw2d/arc_setup.h"
#include "draw2d/arc_store.h"
#include "draw2d/arcs_threepoint.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {


enum : int32_t { kLeave = 0, kPick = 1, kEnd = 2, kSideFace = 3, kSide = 4, kEscape = 5 };

constexpr int32_t kCaption = 318;
constexpr int32_t kMsgPick = 741;
constexpr int32_t kMsgWrongKind = 742;
constexpr int32_t kMsgEndPoint = 734;
constexpr int32_t kMsgFaceSide = 506;
constexpr int32_t kMsgSide = 520;
constexpr int32_t kLabelNewPick = 157;
constexpr int32_t kKeyNewPick = 316;  // F2

point Polar(const point& c, double r, double a) { return point{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z}; }

// The arc is drawn as wall lines: a line on each side of it.
bool WallLineMode(const ArcTanState& r) {
  return r.options.mode == 0 && SavevarWallsOn() == 1 && !arc_smart_walls();
}

// The in-memory arc with its angles as the store would keep them, so that
// the next tangent starts from the arc that was stored.
void Normalise(EntRecord& e) {
  EntCircle c = e.circle;
  fixangs(c.startang, c.endang);
  chkangs(c.startang, c.endang);
  e.circle = c;
}

void NextTangent(ArcTanState& r) {
  Normalise(r.entity);
  point q = r.previousEnd;
  tangent_at_end(r.entity, q, r.behind, r.normal);
  r.previousEnd = q;
}

void SetRadius(ArcTanState& r, double radius) {
  EntCircle c = r.entity.circle;
  c.radius = radius;
  r.entity.circle = c;
}

double Radius(const ArcTanState& r) { return r.entity.circle.radius; }

// The arc as it stands at the drawing's elevations.
EntRecord AtElevations(const ArcTanState& r) {
  EntRecord copy = r.entity;
  EntCircle c = copy.circle;
  c.z1 = SavevarZBase();
  c.z2 = SavevarZHeight();
  c.centre.z = c.z1;
  copy.circle = c;
  return copy;
}

// Stores the arc as it stands; the state's record keeps its arc.
bool StoreArc(ArcTanState& r, const EntProps& props, EntRecord* stored = nullptr) {
  EntRecord copy = AtElevations(r);
  if (!arc_store_one(copy, props, SavevarCurrentLayer(), true, r.options)) return false;
  if (SvAutoArticle()) SetEntCurrArticle(copy);
  if (stored) *stored = copy;
  return true;
}

void arctan_second_line(ArcTanState& r) {
  if (r.options.mode != 0) return;
  EntProps props = StateRec.props;
  if (SavevarFaceOverride()) {
    props.color = SavevarFaceColour();
    props.weight = SavevarFaceWeight();
    props.ltype = SavevarFaceLineType();
  }
  EntRecord line;
  if (!StoreArc(r, props, &line)) return;
  r.stored = 1;
  if (!WallLineMode(r) || isnil(line.addr)) return;
  // The second line of the pair joins the group its first line opened.
  SetWallGroupNo(line, lyr_curgroupno(SavevarCurrentLayer()));
  SetWallTag(line, kWallTagLine);
  SetWallLineCount(line, 2);
  SetWallLinePos(line, 2);
  ent_update(line);
}

void EndPair(ArcTanState& r) {
  lyr_endgroup(SavevarCurrentLayer());
  SetRadius(r, r.savedRadius);
  NextTangent(r);
}

void EndPoint(ArcTanState& r, const point& p) {
  const point from = r.firstArc ? r.tangentPoint : r.previousEnd;
  uint8_t direction = 1;
  EntRecord arc;
  if (!arc_tangent_build(from, p, r.behind, direction, arc, r.normal)) {
    wrterri(kMsgNoCentre, true);
    return;
  }
  const EntRecord before = r.entity;
  r.entity = arc;
  const bool walls = WallLineMode(r);
  const int32_t side = SavevarWallSide();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  if (SavevarWallsOn() == 0) UndoSetStopPoint(undo);
  lyr_endgroup(SavevarCurrentLayer());
  r.savedRadius = Radius(r);
  if (walls && (side == 1 || side == 2)) SetRadius(r, Radius(r) + SavevarWallWidth() / 2.0);
  if (arc_smart_walls()) {
    // The arc waits as a guide until its side is shown.
    r.firstArc = 0;
    r.previousEnd = p;
    ent_draw_dl(AtElevations(r), 1, false);
    r.subState = CurrentWallRefLineByte() != 0 ? kSide : kSideFace;
    return;
  }
  if (!StoreArc(r, StateRec.props)) {
    // Nothing stored: the tangent stays where it was.
    r.entity = before;
    return;
  }
  r.firstArc = 0;
  r.previousEnd = p;
  if (!walls) {
    SetRadius(r, r.savedRadius);
    NextTangent(r);
    return;
  }
  r.stored = 0;
  if ((side == 1 || side == 2) && !SavevarFaceOverride()) {
    SetRadius(r, Radius(r) - SavevarWallWidth());
    arctan_second_line(r);
    UndoSetStopPoint(undo);
    EndPair(r);
    return;
  }
  if (undo) r.inTransaction = undo->StartTransaction() ? 1 : 0;
  r.subState = side == 1 || side == 2 ? kSideFace : kSide;
}

// The side of the second line: a point, or any key, which leaves the
// radius as it is.
void SidePoint(ArcTanState& r) {
  const PointRequest req = r.request;
  point q{};
  if (arc_smart_walls()) {
    // A point stores the arc as a wall on its side; a key stores nothing.
    const EntRecord arc = AtElevations(r);
    ent_draw_dl(arc, 0, false);
    if (req.kind == 0 && RequestPointFinite(req, q)) {
      const EntCircle c = arc.circle;
      arc_to_wall(arc, std::hypot(q.x - c.centre.x, q.y - c.centre.y) < c.radius);
    }
  } else if (req.kind == 0 && RequestPointFinite(req, q)) {
    const EntCircle c = r.entity.circle;
    const bool outside = std::hypot(q.x - c.centre.x, q.y - c.centre.y) > c.radius;
    SetRadius(r, Radius(r) + (outside ? SavevarWallWidth() : -SavevarWallWidth()));
  }
  if (!arc_smart_walls()) arctan_second_line(r);
  EndPair(r);
  r.subState = kEnd;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  if (undo && r.inTransaction) undo->EndTransaction();
  r.inTransaction = 0;
  UndoSetStopPoint(undo);
}

void Pick(ArcTanState& r, const point& p) {
  mode_init1(r.mode);
  EntRecord e;
  if (!ent_pick_near(e, p, r.mode, 0, true)) return;
  if (e.kind != kEntLine && e.kind != kEntArc && e.kind != kEntLine3D && e.kind != kEntWall) {
    wrterri(kMsgWrongKind, true);
    return;
  }
  r.entity = e;
  r.tangentPoint = p;
  tangent_at_end(r.entity, r.tangentPoint, r.behind, r.normal);
  r.subState = kEnd;
}

void Input(ArcTanState& r) {
  curve_stop_drag();
  if (r.subState == kEscape) {
    r.subState = r.savedSub;
    return;
  }
  if (r.subState == kSideFace || r.subState == kSide) {
    SidePoint(r);
    return;
  }
  const PointRequest req = r.request;
  if (req.kind != 0) {
    const int32_t key = req.key;
    if (r.subState == kEnd && key == kKeyNewPick) {
      r.subState = kPick;
      return;
    }
    const bool end = r.subState == kEnd;
    arc_keys(key, r.subState, end ? kPick : kLeave, true, end, kEscape, &r.options, r.escapeArg, r.savedSub);
    return;
  }
  point p{};
  if (!RequestPointFinite(req, p)) return;
  if (r.subState == kPick)
    Pick(r, p);
  else if (r.subState == kEnd)
    EndPoint(r, p);
}

int32_t Show(ArcTanState& r) {
  int32_t next = kResultDone;
  switch (r.subState) {
    case kPick:
      r.firstArc = 1;
      Cursor().rubber_line = 0;
      arc_labels(true, &r.options, true);
      wrtmsgi(kMsgPick, true);
      return curve_ask_point(r.request, 0);
    case kEnd: {
      Lblsinit();
      arc_labels(true, &r.options, false);
      Lblseti(2, kLabelNewPick);
      lblson1();
      wrtmsgi(kMsgEndPoint, true);
      pipe_ctx_drag(r.drag.ctx);
      r.drag.first = r.firstArc ? r.tangentPoint : r.previousEnd;
      r.drag.second = r.behind;
      r.drag.angle = r.normal;
      r.drag.flag = 0;
      arc_drag_data = &r.drag;
      if (SavevarDragArcs()) drag_mode = kDragArcTangent;
      Cursor().ref_point = r.drag.first;
      Cursor().rubber_line = 1;
      next = curve_ask_point(r.request, 0);
      r.request.callFlag = 0;
      return next;
    }
    case kSideFace:
    case kSide:
      lblsinit1();
      wrtmsgi(r.subState == kSideFace ? kMsgFaceSide : kMsgSide, true);
      return curve_ask_point(r.request, 0);
    case kEscape:
      callGlobalesc(r.escapeArg, &r.escape, &next);
      return next;
    default:
      return kResultDone;
  }
}

}  // namespace

namespace {

// A wall's first segment as a line, or as an arc when it is curved; false
// for a wall without a segment.
bool WallFirstSegment(const EntRecord& wall, EntRecord& out) {
  auto* w = dynamic_cast<TKVWalls*>(ObjectFromId(wall.obj.obj));
  point a{}, b{};
  if (!w || w->points.Count() < 2 || !w->points.GetPoint(0, a) || !w->points.GetPoint(1, b)) return false;
  const double bulge = w->PointBulge(0);
  if (bulge == 0.0 || !std::isfinite(bulge)) {
    EntInitDefault(out, kEntLine, 0);
    out.line.p1 = a;
    out.line.p2 = b;
    return true;
  }
  PvertRecord v;
  polyvert_init(v);
  v.shape = kPvertArc;
  v.pnt = a;
  v.bulge = bulge;
  v.nextPnt = b;
  polyvert2ent(v, out);
  return out.kind == kEntArc;
}

}  // namespace

void tangent_at_end(const EntRecord& e, point& q, point& behind, double& normal) {
  if (e.kind == kEntWall) {
    EntRecord seg;
    if (WallFirstSegment(e, seg)) tangent_at_end(seg, q, behind, normal);
    return;
  }
  point a{}, b{};
  const bool isArc = e.kind == kEntArc;
  const EntCircle c = e.circle;
  if (isArc) {
    a = Polar(c.centre, c.radius, c.startang);
    b = Polar(c.centre, c.radius, c.endang);
  } else {
    const EntLine l = e.line;
    a = l.p1;
    b = l.p2;
  }
  const point pick = q;
  const bool swapped = pnt_distsq(pick, a) > pnt_distsq(pick, b);
  if (swapped) std::swap(a, b);
  q = a;
  behind = b;
  if (isArc) behind = Polar(a, c.radius, swapped ? c.endang - kArcPi / 2.0 : c.startang + kArcPi / 2.0);
  normal = vec_angle(a.x - behind.x, a.y - behind.y) + kArcPi / 2.0;
}

bool arc_tangent_build(const point& a, const point& p, const point& behind, uint8_t& direction, EntRecord& arc,
                       double normal) {
  const point m{(a.x + p.x) / 2.0, (a.y + p.y) / 2.0, a.z};
  point centre{};
  if (!intr_angang(a, m, centre, normal, angle(p, a) + kArcPi / 2.0)) return false;
  direction = 1;
  EntInitDefault(arc, kEntArc, 0);
  EntCircle c = arc.circle;
  c.centre = centre;
  c.radius = std::hypot(a.x - centre.x, a.y - centre.y);
  c.startang = angle(centre, a);
  c.endang = angle(centre, p);
  double h = angle(a, p) - angle(behind, a);
  while (h < 0.0) h += kTwoPi;
  while (h > kTwoPi) h -= kTwoPi;
  if (h > kArcPi) {
    direction = 0;
    std::swap(c.startang, c.endang);
  }
  arc.circle = c;
  return std::isfinite(c.radius);
}

void arctan_drag(const point& q, uint8_t /*draw*/) {
  const ArcDragRec* d = arc_drag_data;
  if (!d || !std::isfinite(q.x) || !std::isfinite(q.y)) return;
  uint8_t direction = 1;
  EntRecord e;
  if (!arc_tangent_build(d->first, q, d->second, direction, e, d->angle)) return;
  EntCircle c = e.circle;
  fixangs(c.startang, c.endang);
  chkangs(c.startang, c.endang);
  arc_drag_draw(c.centre, c.radius, c.startang, c.endang);
}

int32_t arctan_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ArcTanState);
    return kResultDone;
  }
  wrtlvli(kCaption);
  auto& r = *static_cast<ArcTanState*>(*record);
  switch (action) {
    case kActionEnter:
      // The tangent arcs take no pick mode.
      curve_take_request(args, r.options, nullptr);
      r.subState = kPick;
      break;
    case kActionCancel: {
      curve_stop_drag();
      TKVUndoBuf* undo = GetCurrentUndoBuf();
      if (undo && r.inTransaction) undo->EndTransaction();
      r.inTransaction = 0;
      r.subState = kLeave;
      return kResultDone;
    }
    default:
      Input(r);
      break;
  }
  return Show(r);
}

void RegisterTangentArcs() {
  RegisterStateProc(kMenuArcTangent, &arctan_state);
  set_drag_routine(kDragArcTangent, &arctan_drag);
}

}  // namespace krvn
