#include "draw2d/arcs_threepoint.h"

#include <cmath>
#include <utility>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/view_routines.h"
#include "draw2d/arc_setup.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

enum : int32_t { kLeave = 0, kFirst = 1, kSecond = 2, kThird = 3, kStore = 4, kEscape = 5 };

constexpr int32_t kCaption3pt = 42;
constexpr int32_t kMsgFirstEnd = 457;
constexpr int32_t kMsgSecondEnd = 458;
constexpr int32_t kMsgOnArc = 459;
constexpr int32_t kMsgStartPoint = 732;
constexpr int32_t kMsgCentre = 733;
constexpr int32_t kMsgIncludedAngle = 735;
constexpr int32_t kMsgArcLength = 736;
constexpr int32_t kMsgChord = 740;

bool Collinear(const point& p1, const point& p2, const point& p3) {
  const point u{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  const point v{p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
  return std::abs(u.y * v.z - u.z * v.y) < kArcTol && std::abs(u.z * v.x - u.x * v.z) < kArcTol &&
         std::abs(u.x * v.y - u.y * v.x) < kArcTol;
}

// ---- menu 364 ---------------------------------------------------------------------------------

int32_t Show3pt(Arc3ptState& r) {
  int32_t next = kResultDone;
  switch (r.subState) {
    case kFirst:
      arc_labels(true, &r.options, true);
      wrtmsgi(kMsgFirstEnd, true);
      return curve_ask_point(r.request, r.pickMode);
    case kSecond:
      arc_labels(true, &r.options, true);
      wrtmsgi(kMsgSecondEnd, true);
      Cursor().ref_point = r.first;
      Cursor().rubber_line = 1;
      return curve_ask_point(r.request, r.pickMode);
    case kThird:
      arc_labels(true, &r.options, true);
      wrtmsgi(kMsgOnArc, true);
      Cursor().ref_point = r.first;
      if (SavevarDragArcs()) {
        pipe_ctx_drag(r.drag.ctx);
        r.drag.first = r.first;
        r.drag.second = r.second;
        r.drag.flag = 0;
        arc_drag_data = &r.drag;
        drag_mode = -kDragArc3pt;
      }
      next = curve_ask_point(r.request, r.pickMode);
      r.request.callFlag = 0;
      return next;
    case kStore:
      return curve_store(r.arc, r.options, r.store);
    case kEscape:
      callGlobalesc(r.escapeArg, &r.escape, &next);
      return next;
    default:
      return kResultDone;
  }
}

void Input3pt(Arc3ptState& r) {
  curve_stop_drag();
  switch (r.subState) {
    case kStore:
      r.subState = kFirst;
      return;
    case kEscape:
      r.subState = r.savedSub;
      return;
    default:
      break;
  }
  const PointRequest req = r.request;
  if (req.kind != 0) {
    const bool third = r.subState == kThird;
    arc_keys(req.key, r.subState, r.subState == kFirst ? kLeave : kFirst, true, third, kEscape, &r.options,
             r.escapeArg, r.savedSub);
    return;
  }
  point p{};
  if (!RequestPointFinite(req, p)) return;
  switch (r.subState) {
    case kFirst:
      r.first = p;
      r.subState = kSecond;
      return;
    case kSecond:
      r.second = p;
      r.subState = kThird;
      return;
    case kThird:
      // A point that makes no arc is asked again without a word.
      if (arc_from3pts(r.first, r.second, p, r.arc)) r.subState = kStore;
      return;
    default:
      return;
  }
}

// ---- menus 365, 366, 367 ----------------------------------------------------------------------

int32_t CentCaption(int32_t menu) {
  return menu == kMenuArcCentAng ? 313 : menu == kMenuArcCentArc ? 319 : 314;
}

int32_t ShowCent(int32_t menu, ArcCentState& r) {
  int32_t next = kResultDone;
  switch (r.subState) {
    case kFirst:
    case kSecond:
      arc_labels(false, &r.options, true);
      wrtmsgi(r.subState == kFirst ? kMsgStartPoint : kMsgCentre, true);
      if (r.subState == kSecond) {
        Cursor().ref_point = r.start;
        Cursor().rubber_line = 1;
      }
      return curve_ask_point(r.request, r.pickMode);
    case kThird:
      if (menu == kMenuArcCentAng)
        callGetang_r(kMsgIncludedAngle, &r.value, 1, &next, &r.typed);
      else
        callGetDis_r(menu == kMenuArcCentArc ? kMsgArcLength : kMsgChord, &r.value, 0, &next, &r.typed);
      return next;
    case kStore:
      return curve_store(r.arc, r.options, r.store);
    default:
      return kResultDone;
  }
}

// The arc from the typed value; false (and the sub-state to go on with set)
// when the value gives none.
bool BuildCent(int32_t menu, ArcCentState& r) {
  const double v = r.value;
  const double start = plan_direction(r.centre, r.start);
  double radius = std::hypot(r.start.x - r.centre.x, r.start.y - r.centre.y);
  double end = start;
  if (menu == kMenuArcCentAng) {
    end = start + v;
    arc_record(r.arc, r.centre, radius, v < 0.0 ? end : start, v < 0.0 ? start : end);
    return true;
  }
  if (menu == kMenuArcCentArc) {
    end = start + v / radius;
    arc_record(r.arc, r.centre, radius, v < 0.0 ? end : start, v < 0.0 ? start : end);
    return true;
  }
  if (2.0 * radius < std::abs(v)) {
    wrterri(kMsgNoCentre, true);
    r.subState = kFirst;
    return false;
  }
  const double h = arcsin_clamp(v / (2.0 * radius));
  arc_record(r.arc, r.centre, radius, start, start + 2.0 * h);
  return true;
}

void InputCent(int32_t menu, ArcCentState& r) {
  Cursor().rubber_line = 0;
  if (r.subState == kStore) {
    r.subState = kFirst;
    return;
  }
  if (r.subState == kThird) {
    // A value that is not a number stores nothing: it is asked again.
    const double v = r.value;
    if (!std::isfinite(v)) return;
    if (BuildCent(menu, r)) r.subState = kStore;
    return;
  }
  const PointRequest req = r.request;
  if (req.kind != 0) {
    int32_t unusedArg = 0, unusedSub = 0;
    arc_keys(req.key, r.subState, r.subState == kFirst ? kLeave : kFirst, false, false, 0, &r.options, unusedArg,
             unusedSub);
    return;
  }
  point p{};
  if (!RequestPointFinite(req, p)) return;
  if (r.subState == kFirst) {
    r.start = p;
    r.subState = kSecond;
    return;
  }
  // The arc length needs a radius: a centre on the start point is asked again.
  if (menu == kMenuArcCentArc && samepnt2(p, r.start, kArcTol)) return;
  r.centre = p;
  r.subState = kThird;
}

}  // namespace

bool arc_from3pts(const point& p1, const point& p2, const point& p3, EntRecord& arc) {
  if (Collinear(p1, p2, p3)) return false;
  EntInitDefault(arc, kEntArc, 0);
  point centre{};
  double radius = 0.0;
  if (circ3pt(p1, p2, p3, centre, radius) != 1) return false;
  const double a = plan_direction(centre, p1);
  const double b = plan_direction(centre, p2);
  const double c = plan_direction(centre, p3);
  if (betweenang(c, a, b))
    arc_record(arc, centre, radius, a, b);
  else
    arc_record(arc, centre, radius, b, a);
  return std::abs(c - a) >= kArcTol && std::abs(c - b) >= kArcTol;
}

void arc_drag_draw(const point& centre, double radius, double start, double end) {
  ArcDragRec* d = arc_drag_data;
  if (!d) return;
  EntRecord e{};
  e.kind = kEntArc;
  ent_setprops(StateRec.props, e);
  arc_fields(e, centre, radius, start, end);
  mat4 m;
  setident(m);
  d->ctx.drag_mode = 1;
  draw_ent(d->ctx, e, -1, false, m, &pipe_line, &pipe_poly_cb);
}

void arc3pt_drag(const point& q, uint8_t /*draw*/) {
  const ArcDragRec* d = arc_drag_data;
  if (!d || !std::isfinite(q.x) || !std::isfinite(q.y)) return;
  const point p1 = d->first;
  const point p2 = d->second;
  if (Collinear(p1, p2, q)) return;
  point centre{};
  double radius = 0.0;
  if (circ3pt(p1, p2, q, centre, radius) != 1) return;
  double start = atan2_snap(p1.x - centre.x, p1.y - centre.y);
  double end = atan2_snap(p2.x - centre.x, p2.y - centre.y);
  if (crossz(p1, p2, q) > 0.0) std::swap(start, end);
  fixangs(start, end);
  chkangs(start, end);
  arc_drag_draw(centre, radius, start, end);
}

int32_t arc3pt_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Arc3ptState);
    return kResultDone;
  }
  wrtlvli(kCaption3pt);
  auto& r = *static_cast<Arc3ptState*>(*record);
  switch (action) {
    case kActionEnter:
      curve_take_request(args, r.options, &r.pickMode);
      r.subState = kFirst;
      break;
    case kActionCancel:
      curve_stop_drag();
      r.subState = kLeave;
      return kResultDone;
    default:
      Input3pt(r);
      break;
  }
  return Show3pt(r);
}

int32_t arccent_state(int32_t menu, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ArcCentState);
    return kResultDone;
  }
  wrtlvli(CentCaption(menu));
  auto& r = *static_cast<ArcCentState*>(*record);
  switch (action) {
    case kActionEnter:
      curve_take_request(args, r.options, &r.pickMode);
      r.value = menu == kMenuArcCentAng ? kArcPi / 2.0 : 0.0;
      r.subState = kFirst;
      break;
    case kActionCancel:
      Cursor().rubber_line = 0;
      r.subState = kLeave;
      return kResultDone;
    default:
      InputCent(menu, r);
      break;
  }
  return ShowCent(menu, r);
}

void RegisterThreePointArcs() {
  RegisterStateProc(kMenuArc3pt, &arc3pt_state);
  RegisterStateProc(kMenuArcCentAng, &arccent_state);
  RegisterStateProc(kMenuArcCentArc, &arccent_state);
  RegisterStateProc(kMenuArcCentChrd, &arccent_state);
  set_drag_routine(kDragArc3pt, &arc3pt_drag);
}

}  // namespace krvn
