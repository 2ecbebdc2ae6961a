#include "core/math_constants.h"
#include "draw2d/arcs_twopoint.h"

#include <cmath>
#include <utility>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "draw2d/arc_setup.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {


enum : int32_t { kLeave = 0, kFirstEnd = 1, kSecondEnd = 2, kValue = 3, kStore = 4, kSecondAngle = 4 };

constexpr int32_t kMsgFirstEnd = 732;
constexpr int32_t kMsgSecondEnd = 734;
constexpr int32_t kMsgRadius = 737;
constexpr int32_t kMsgIncludedAngle = 735;
constexpr int32_t kMsgTangentPoint = 738;
constexpr int32_t kMsgVertFirst = 1172;
constexpr int32_t kMsgVertSecond = 1173;
constexpr int32_t kMsgVertAngle1 = 3;
constexpr int32_t kMsgVertAngle2 = 4;
constexpr int32_t kCaptionVertical = 550;

int32_t Caption(int32_t menu) {
  return menu == kMenuArc2ptRadius ? 315 : menu == kMenuArc2ptAngle ? 316 : 317;
}

void arc2_prompt(int32_t caption, int32_t prompt, const CurveOptions* options) {
  if (caption) wrtlvli(caption);
  if (prompt) wrtmsgi(prompt, true);
  arc_labels(false, options, true);
}

void arc2_keys(int32_t key, int32_t& subState, int32_t exitSub, const CurveOptions* options) {
  arc_togglekeys(key, options);
  if (key == kKeyExitCode) subState = exitSub;
}

// Menu 375: the shorter arc of the radius, counter-clockwise from the first
// end to the second.
bool ByRadius(ArcChordState& r) {
  const double radius = std::abs(r.value);
  if (!std::isfinite(radius)) return false;
  const double b = plan_direction(r.second, r.first);
  const point m{(r.first.x + r.second.x) / 2.0, (r.first.y + r.second.y) / 2.0, r.first.z};
  const double h = std::hypot(r.first.x - m.x, r.first.y - m.y);
  if (h > radius) return false;
  const double d = std::sqrt(std::abs(radius * radius - h * h));
  const point centre{m.x - d * std::cos(b + kArcPi / 2.0), m.y - d * std::sin(b + kArcPi / 2.0), m.z};
  arc_record(r.arc, centre, radius, plan_direction(centre, r.first), plan_direction(centre, r.second));
  return true;
}

// Menu 376. An angle that is a whole number of turns would give equal
// angles, which the store turns into a full circle: no arc.
bool ByAngle(ArcChordState& r) {
  const double d = r.value;
  if (!std::isfinite(d)) return false;
  const double turns = std::fmod(std::abs(d), kTwoPi);
  if (turns < kArcTol || turns > kTwoPi - kArcTol) return false;
  const double b = plan_direction(r.second, r.first);
  const double e = std::hypot(r.second.x - r.first.x, r.second.y - r.first.y);
  const double f = kArcPi / 2.0 - std::abs(d) / 2.0;
  const double g = d > 0.0 ? b + f : b - f;
  const double radius = std::abs(std::sin(d)) <= 1e-5 ? e / 2.0 : e * std::sin(f) / std::sin(std::abs(d));
  const point centre{r.first.x - radius * std::cos(g), r.first.y - radius * std::sin(g), r.first.z};
  double start = g, end = g + d;
  if (d < 0.0) std::swap(start, end);
  arc_record(r.arc, centre, radius, start, end);
  return true;
}

// Menu 377: the centre where the normal of the tangent at the first end
// meets the chord's perpendicular bisector.
bool ByTangent(ArcChordState& r, const point& q) {
  if (samepnt2(q, r.first, kArcTol)) return false;
  const double e = plan_direction(r.first, q);
  const point m{(r.first.x + r.second.x) / 2.0, (r.first.y + r.second.y) / 2.0, r.first.z};
  const double o = plan_direction(r.second, r.first);
  point centre{};
  if (!intr_angang(r.first, m, centre, e + kArcPi / 2.0, o + kArcPi / 2.0)) return false;
  centre.z = r.first.z;
  const double radius = std::hypot(r.first.x - centre.x, r.first.y - centre.y);
  double start = plan_direction(centre, r.first), end = plan_direction(centre, r.second);
  double f = plan_direction(r.first, r.second) - e;
  while (f < 0.0) f += kTwoPi;
  if (f > kArcPi) std::swap(start, end);
  arc_record(r.arc, centre, radius, start, end);
  return true;
}

int32_t ChordShow(int32_t menu, ArcChordState& r) {
  int32_t next = kResultDone;
  const int32_t caption = Caption(menu);
  switch (r.subState) {
    case kFirstEnd:
      arc2_prompt(caption, kMsgFirstEnd, &r.options);
      return curve_ask_point(r.request, r.pickMode);
    case kSecondEnd:
      arc2_prompt(caption, kMsgSecondEnd, &r.options);
      Cursor().ref_point = r.first;
      Cursor().rubber_line = 1;
      return curve_ask_point(r.request, r.pickMode);
    case kValue:
      if (menu == kMenuArc2ptRadius) {
        arc2_prompt(caption, 0, &r.options);
        callGetDis_r(kMsgRadius, &r.value, 1, &next, &r.typed);
      } else if (menu == kMenuArc2ptAngle) {
        arc2_prompt(caption, 0, &r.options);
        callGetang_r(kMsgIncludedAngle, &r.value, 1, &next, &r.typed);
      } else {
        arc2_prompt(caption, kMsgTangentPoint, &r.options);
        Cursor().ref_point = r.first;
        Cursor().rubber_line = 1;
        next = curve_ask_point(r.request, r.pickMode);
      }
      return next;
    case kStore:
      return curve_store(r.arc, r.options, r.store);
    default:
      return kResultDone;
  }
}

void ChordInput(int32_t menu, ArcChordState& r) {
  curve_stop_drag();
  if (r.subState == kStore) {
    if (menu == kMenuArc2ptRadius) r.value = kArc2ptDefaultRadius;
    r.subState = kFirstEnd;
    return;
  }
  if (r.subState == kValue && menu != kMenuArc2ptTangent) {
    const bool ok = menu == kMenuArc2ptRadius ? ByRadius(r) : ByAngle(r);
    if (!ok) wrterri(kMsgNoCentre, true);
    r.subState = ok ? kStore : kFirstEnd;
    return;
  }
  const PointRequest req = r.request;
  point p{};
  if (req.kind != 0) {
    arc2_keys(req.key, r.subState, r.subState == kFirstEnd ? kLeave : kFirstEnd, &r.options);
    return;
  }
  if (!RequestPointFinite(req, p)) return;
  switch (r.subState) {
    case kFirstEnd:
      r.first = p;
      r.subState = kSecondEnd;
      return;
    case kSecondEnd:
      // Coincident ends leave no chord to build on.
      if (samepnt2(p, r.first, kArcTol)) {
        wrterri(kMsgBadArc, true);
        return;
      }
      r.second = p;
      r.subState = kValue;
      return;
    case kValue: {
      const bool ok = ByTangent(r, p);
      if (!ok) wrterri(kMsgNoCentre, true);
      r.subState = ok ? kStore : kFirstEnd;
      return;
    }
    default:
      return;
  }
}

}  // namespace

int32_t arcchord_state(int32_t menu, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ArcChordState);
    return kResultDone;
  }
  auto& r = *static_cast<ArcChordState*>(*record);
  switch (action) {
    case kActionEnter:
      curve_take_request(args, r.options, &r.pickMode);
      if (menu == kMenuArc2ptRadius) r.value = kArc2ptDefaultRadius;
      if (menu == kMenuArc2ptAngle) r.value = kArcPi / 2.0;
      r.subState = kFirstEnd;
      break;
    case kActionCancel:
      curve_stop_drag();
      r.subState = kLeave;
      return kResultDone;
    default:
      ChordInput(menu, r);
      break;
  }
  return ChordShow(menu, r);
}

namespace {

// ---- menu 378 ---------------------------------------------------------------------------------

int32_t VertShow(ArcVertState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionVertical);
  lblsinit1();
  switch (r.subState) {
    case kFirstEnd:
      wrtmsgi(kMsgVertFirst, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case kSecondEnd:
      wrtmsgi(kMsgVertSecond, true);
      Cursor().ref_point = r.first;
      Cursor().rubber_line = 1;
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case kValue:
      callGetang_r(kMsgVertAngle1, &r.firstAngle, 1, &next, &r.typed);
      return next;
    case kSecondAngle:
      callGetang_r(kMsgVertAngle2, &r.secondAngle, 1, &next, &r.typed);
      return next;
    default:
      return kResultDone;
  }
}

void VertStore(ArcVertState& r) {
  const double a1 = r.firstAngle, a2 = r.secondAngle;
  if (!std::isfinite(a1) || !std::isfinite(a2) || std::abs(a1 - a2) < kArcTol) {
    wrterri(kMsgVerticalArcEqualAngles, true);
    return;
  }
  EntRecord e;
  arcvert_build(e, r.first, r.second, a1, a2);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) ent_draw_dl(e, 1, false);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
}

void VertInput(ArcVertState& r) {
  Cursor().rubber_line = 0;
  switch (r.subState) {
    case kValue:
      r.subState = kSecondAngle;
      return;
    case kSecondAngle:
      VertStore(r);
      r.subState = kFirstEnd;
      return;
    default:
      break;
  }
  const PointRequest req = r.request;
  point p{};
  if (req.kind != 0) {
    if (req.key == kKeyExitCode) r.subState = r.subState == kFirstEnd ? kLeave : kFirstEnd;
    return;
  }
  if (!RequestPointFinite(req, p)) return;
  if (r.subState == kFirstEnd) {
    r.first = p;
    r.subState = kSecondEnd;
  } else if (!samepnt2(p, r.first, kArcTol)) {
    // A second point on the first would give the arc no radius.
    r.second = p;
    r.subState = kValue;
  }
}

}  // namespace

int32_t arcvert_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ArcVertState);
    return kResultDone;
  }
  auto& r = *static_cast<ArcVertState*>(*record);
  switch (action) {
    case kActionEnter:
      r.firstAngle = 0.0;
      r.secondAngle = kTwoPi;
      r.subState = kFirstEnd;
      break;
    case kActionCancel:
      Cursor().rubber_line = 0;
      r.subState = kLeave;
      return kResultDone;
    default:
      VertInput(r);
      break;
  }
  return VertShow(r);
}

void arcvert_build(EntRecord& e, const point& p1, const point& p2, double firstAngle, double secondAngle) {
  EntInitDefault(e, kEntArc3D, 0);
  mat4 m;
  setrotate(m, kArcPi / 2.0, 0);
  catrotate(m, atan2_snap(p2.x - p1.x, p2.y - p1.y), 2);
  cattran(m, p1.x, p1.y, SavevarZBase());
  e.matrix = m;
  EntArc3D a = e.arc3d;
  a.radius = std::hypot(p2.x - p1.x, p2.y - p1.y);
  a.divs = SvFacets();
  a.startang = secondAngle;
  a.endang = firstAngle;
  e.arc3d = a;
}

}  // namespace krvn
