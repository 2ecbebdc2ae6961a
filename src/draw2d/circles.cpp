#include "draw2d/circles.h"

#include <cmath>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "display/line_output.h"
#include "draw2d/arc_setup.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// The steps of each circle command. Menus 369 and 370 store in step 3 and
// escape in step 4; menu 371 asks its third point in step 3, stores in 4
// and escapes in 5.
enum : int32_t { kCirclesLeave = 0, kCirclesFirst = 1, kCirclesSecond = 2, kCirclesThird = 3 };

struct CircleKind {
  int32_t caption;
  int32_t prompts[3];
  int32_t points;     // points before the store
};

const CircleKind& Kind(int32_t menu) {
  static const CircleKind kRadius{46, {464, 465, 0}, 2};
  static const CircleKind kDiameter{47, {466, 467, 0}, 2};
  static const CircleKind kThree{48, {468, 469, 470}, 3};
  return menu == kMenuCircleRadius ? kRadius : menu == kMenuCircleDiameter ? kDiameter : kThree;
}

int32_t StoreSub(const CircleKind& k) { return k.points + 1; }
int32_t EscapeSub(const CircleKind& k) { return k.points + 2; }

int32_t CurrentColour() {
  const EntProps props = StateRec.props;
  return props.color;
}

int32_t ShowCircles(int32_t menu, CircleState& r) {
  const CircleKind& k = Kind(menu);
  int32_t next = kResultDone;
  if (r.subState == kCirclesLeave) return kResultDone;
  if (r.subState == StoreSub(k)) return curve_store(r.circle, r.options, r.store);
  if (r.subState == EscapeSub(k)) {
    callGlobalesc(r.escapeArg, &r.escape, &next);
    return next;
  }
  arc_labels(true, &r.options, true);
  wrtmsgi(k.prompts[r.subState - 1], true);
  const bool last = r.subState == k.points;
  if (r.subState > kCirclesFirst) {
    const bool drag = last && SavevarDragArcs();
    if (drag && menu == kMenuCircleRadius) {
      dragRad(r.first, 1, 1, CurrentColour());
    } else if (drag && menu == kMenuCircleDiameter) {
      dragDia(r.first, 1, 1, CurrentColour());
    } else if (drag) {
      dragCrc3(r.first, r.second, 1, 1, CurrentColour());
    } else if (!last || menu != kMenuCircle3pt) {
      Cursor().ref_point = r.subState == kCirclesThird ? r.second : r.first;
      Cursor().rubber_line = 1;
    }
  }
  next = curve_ask_point(r.request, r.pickMode);
  if (last) r.request.callFlag = 0;
  return next;
}

// The circle from the points given; false when they give none.
bool Build(int32_t menu, CircleState& r) {
  EntRecord e;
  EntInitDefault(e, kEntCircle, 0);
  EntCircle c = e.circle;
  if (menu == kMenuCircleRadius) {
    c.centre = r.first;
    c.radius = std::hypot(r.second.x - r.first.x, r.second.y - r.first.y);
  } else if (menu == kMenuCircleDiameter) {
    c.centre = point{(r.first.x + r.second.x) / 2.0, (r.first.y + r.second.y) / 2.0, r.first.z};
    c.radius = std::hypot(r.second.x - r.first.x, r.second.y - r.first.y) / 2.0;
  } else {
    point centre{};
    double radius = 0.0;
    if (circ3pt(r.first, r.second, r.third, centre, radius) != 1 || !(radius > kArcTol)) return false;
    c.centre = centre;
    c.radius = radius;
  }
  e.circle = c;
  r.circle = e;
  return true;
}

void Point(int32_t menu, CircleState& r, const point& p) {
  const CircleKind& k = Kind(menu);
  switch (r.subState) {
    case kCirclesFirst:
      r.first = p;
      r.subState = kCirclesSecond;
      return;
    case kCirclesSecond:
      // A second point on the first gives no circle (and one within the
      // tolerance a radius that would not count as one).
      if (samepnt2(p, r.first, kArcTol)) {
        if (menu == kMenuCircleRadius) wrterri(kMsgBadArc, true);
        return;
      }
      r.second = p;
      if (k.points == 2) {
        if (Build(menu, r)) r.subState = StoreSub(k);
      } else {
        r.subState = kCirclesThird;
      }
      return;
    case kCirclesThird:
      r.third = p;
      // Collinear points start the command again.
      r.subState = Build(menu, r) ? StoreSub(k) : kCirclesFirst;
      return;
    default:
      return;
  }
}

void KeyCircles(int32_t menu, CircleState& r, int32_t key) {
  const CircleKind& k = Kind(menu);
  const bool last = r.subState == k.points;
  const int32_t exitSub = r.subState == kCirclesFirst ? kCirclesLeave : kCirclesFirst;
  circle_keys(key, r.subState, exitSub, kMsgCircleDragOn, kMsgCircleDragOff, r.escapeArg, r.savedSub, &r.options,
              EscapeSub(k), last);
}

}  // namespace

int32_t circle_state(int32_t menu, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(CircleState);
    return kResultDone;
  }
  auto& r = *static_cast<CircleState*>(*record);
  const CircleKind& k = Kind(menu);
  wrtlvli(k.caption);
  switch (action) {
    case kActionEnter:
      curve_take_request(args, r.options, &r.pickMode);
      r.subState = kCirclesFirst;
      break;
    case kActionCancel:
      curve_stop_drag();
      r.subState = kCirclesLeave;
      return kResultDone;
    default: {
      if (r.subState == StoreSub(k)) {
        r.subState = kCirclesFirst;
        break;
      }
      if (r.subState == EscapeSub(k)) {
        r.subState = r.savedSub;
        break;
      }
      curve_stop_drag();
      const PointRequest req = r.request;
      point p{};
      if (req.kind == 0) {
        if (RequestPointFinite(req, p)) Point(menu, r, p);
      } else {
        KeyCircles(menu, r, req.key);
      }
      break;
    }
  }
  return ShowCircles(menu, r);
}

}  // namespace krvn
