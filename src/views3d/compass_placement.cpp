#include "views3d/compass_placement.h"

#include <cmath>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "display/view_window.h"
#include "views3d/compass.h"
#include "views3d/view_settings.h"

namespace krvn {

namespace {

enum PlacementState : int32_t { kPlaceEnd = 0, kPlaceCentre = 1, kPlaceRim = 2 };

constexpr int32_t kMaxChords = 720;
constexpr double kAnchorMarkPx = 2.0;

void SetCompass(double fx, double fy, double fr) {
  CompassShow(false);
  SetSvCompassX(fx);
  SetSvCompassY(fy);
  SetSvCompassRadius(fr);
  CompassShow(true);
}

void StopDrag() {
  drag_mode_set(0, 0);
  Cursor().rubber_line = 0;
}

int32_t End(CompassPlacementRecord& r) {
  StopDrag();
  SetSvDragCircleSegments(r.savedSegments);
  r.state = kPlaceEnd;
  return kResultDone;
}

int32_t Show(CompassPlacementRecord& r) {
  Lblsinit();
  Lblseti(1, kLabelCompassDefault);
  lblson1();
  wrtlvli(kLabelCompassLevel);
  if (r.state == kPlaceCentre) {
    StopDrag();
    CompassShow(true);
    wrtmsgi(kMsgCompassCentre, true);
  } else {
    point anchor;
    win_fromfraction(r.centreFraction, anchor);
    Cursor().ref_point = anchor;
    if (SvDragFeedback()) {
      SetSvDragCircleSegments(kDragCircleChords);
      drag_mode_set(kDragCompassCircle, 0);
    } else {
      Cursor().rubber_line = 1;
    }
    wrtmsgi(kMsgCompassRim, true);
  }
  int32_t next = kResultDone;
  callGetpoint(5, &r.request, 0, &next);
  return next;
}

}  // namespace

void compass_circle_drag(const point& cursor, uint8_t /*draw*/) {
  const point c = Cursor().ref_point;
  const double mark = kAnchorMarkPx * ScreenBox.pixel;
  drag_line2(point{c.x - mark, c.y, 0}, point{c.x + mark, c.y, 0});
  drag_line2(point{c.x, c.y - mark, 0}, point{c.x, c.y + mark, 0});
  const double radius = std::hypot(cursor.x - c.x, cursor.y - c.y);
  int32_t n = SvDragCircleSegments();
  // A stored count of no use draws the circle the rubber band normally has.
  if (n < 3 || n > kMaxChords) n = kDragCircleChords;
  point from{c.x + radius, c.y, 0};
  for (int32_t i = 1; i <= n; ++i) {
    const double a = i == n ? kTwoPi : kTwoPi * i / n;
    const point to{c.x + radius * std::cos(a), c.y + radius * std::sin(a), 0};
    drag_line2(from, to);
    from = to;
  }
}

int32_t CompassPlacementCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(CompassPlacementRecord));
    return kResultDone;
  }
  auto& r = *static_cast<CompassPlacementRecord*>(*record);
  if (action == kActionCancel) return End(r);
  if (action == kActionEnter) {
    r.savedSegments = SvDragCircleSegments();
    r.state = kPlaceCentre;
    return Show(r);
  }
  const PointRequest& pick = r.request;
  if (pick.kind == 0) {
    const point p{pick.point[0], pick.point[1], pick.point[2]};
    if (r.state == kPlaceCentre) {
      r.centre = p;
      win_tofraction(p, r.centreFraction);
      r.state = kPlaceRim;
    } else {
      r.rim = p;
      win_tofraction(p, r.rimFraction);
      // Width fractions across, height fractions up: the radius is taken as
      // it stands.
      r.radius = std::hypot(r.rimFraction.x - r.centreFraction.x, r.rimFraction.y - r.centreFraction.y);
      if (r.radius > kCompassMinRadius) SetCompass(r.centreFraction.x, r.centreFraction.y, r.radius);
      r.state = kPlaceCentre;
    }
    return Show(r);
  }
  if (FnKeyConv(pick.key) == 1) {
    SetCompass(kCompassDefaultX, kCompassDefaultY, kCompassDefaultRadius);
    r.state = kPlaceCentre;
    return Show(r);
  }
  if (pick.key == kKeyExitCode) {
    if (r.state == kPlaceCentre) {
      CompassShow(false);
      return End(r);
    }
    r.state = kPlaceCentre;
  }
  return Show(r);
}

void RegisterCompassPlacement() {
  RegisterStateProc(kMenuCompassPlacement, &CompassPlacementCommand);
  set_drag_routine(kDragCompassCircle, &compass_circle_drag);
}

}  // namespace krvn
