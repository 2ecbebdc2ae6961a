#include "views3d/walk_through.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/global_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/views.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "views3d/perspective_setup.h"
#include "views3d/saved_views.h"
#include "views3d/view_settings.h"

namespace krvn {

namespace {

enum WalkState : int32_t {
  kWalkEnd = 0,
  kWalkMain = 1,
  kWalkStepIn = 2,
  kWalkTurnIn = 3,
  kWalkRiseIn = 4,
  kWalkTiltIn = 5,
  kWalkName = 6,
  kWalkSetUp = 7,
  kWalkOptions = 8,
  kWalkPanStepIn = 9,
};

// Eye and centre closer than this in plan have no direction of sight.
constexpr double kPlanFuzz = 1e-12;

// The steps a new drawing has.
constexpr double kDefaultWalkStep = 1152.0;
constexpr double kDefaultWalkTurn = 5.0 * kPi / 180.0;
constexpr double kDefaultWalkRise = 384.0;
constexpr double kDefaultWalkTilt = 5.0 * kPi / 180.0;
constexpr double kDefaultPanWalkStep = 192.0;

double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

double PlanDistance(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

void Apply(point centre, point eye) {
  SetSvEyePoint(eye);
  SetSvTargetPoint(centre);
  PersApply(centre, eye, false);
}

int32_t End(WalkRecord& r) {
  r.state = kWalkEnd;
  return kResultDone;
}

void MainLabels() {
  Lblsinit();
  Lblseti(1, -22);
  Lblseti(2, -248);
  Lblseti(3, -249);
  Lblseti(5, -246);
  Lblseti(6, -247);
  Lblseti(7, -259);
  Lblseti(9, -212);
  Lblseti(10, -213);
  Lblseti(11, -38);
  Lblseti(12, -7);
  Lblseti(13, -164);
  Lblseti(15, -131);
  Lblseti(16, -132);
  Lblseti(17, -133);
  Lblseti(18, 1098);
  Lblseti(19, -35);
  Lblseti(20, 233);
  lblson1();
}

void OptionLabels() {
  Lblsinit();
  Lblseti(1, -502);
  PersOptionLabels();
  Lblseti(20, 233);
  lblson1();
}

int32_t AskPoint(WalkRecord& r) {
  wrtmsgi(kMsgWalkPrompt, true);
  int32_t next = kResultDone;
  callGetpoint(3, &r.request.pick, 0, &next);
  return next;
}

int32_t AskDistance(WalkRecord& r, int32_t prompt, double value, uint8_t option) {
  r.value = value;
  int32_t next = kResultDone;
  callGetDis(prompt, &r.value, option, &r.request.dis, &next);
  return next;
}

int32_t AskAngle(WalkRecord& r, int32_t prompt, double value, uint8_t option) {
  r.value = value;
  int32_t next = kResultDone;
  callGetang(prompt, &r.value, option, &r.request.dis, &next);
  return next;
}

int32_t Show(WalkRecord& r) {
  wrtlvli(kLabelWalkLevel);
  switch (r.state) {
    case kWalkMain:
      MainLabels();
      return AskPoint(r);
    case kWalkStepIn: return AskDistance(r, kMsgWalkStepIn, WalkStep(), 1);
    case kWalkTurnIn: return AskAngle(r, kMsgWalkTurnIn, WalkTurnAngle(), 1);
    case kWalkRiseIn: return AskDistance(r, kMsgWalkRiseIn, WalkRiseStep(), 0);
    case kWalkTiltIn: return AskAngle(r, kMsgWalkTiltIn, WalkTiltAngle(), 0);
    case kWalkName: {
      Lblsinit();
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(kMsgWalkViewName, true);
      r.request.field = FieldRequest{};
      int32_t next = kResultDone;
      callDgetstr132(r.viewName, kWalkNameMax, &r.request.field, &next);
      return next;
    }
    case kWalkSetUp:
      MState().next_args = nullptr;
      return kMenuSetPersp;
    case kWalkOptions:
      OptionLabels();
      return AskPoint(r);
    case kWalkPanStepIn: return AskDistance(r, kMsgWalkPanStepIn, PanWalkStep(), 1);
    default:
      return End(r);
  }
}

int32_t Ask(WalkRecord& r, int32_t state) {
  r.returnState = r.state;
  r.state = state;
  return Show(r);
}

int32_t MainKey(WalkRecord& r, int32_t key) {
  switch (key) {
    case kKeyF1:
    case kKeyF1 + 1:
      walk_report(kMsgWalkStepIs, WalkStep(), false);
      walk_move(key == kKeyF1);
      break;
    case kKeyF1 + 2: return Ask(r, kWalkStepIn);
    case kKeyF1 + 4:
    case kKeyF1 + 5:
      walk_report(kMsgWalkTurnIs, WalkTurnAngle(), true);
      walk_turn(key == kKeyF1 + 4);
      break;
    case kKeyF1 + 6: return Ask(r, kWalkTurnIn);
    case kKeyF1 + 8:
    case kKeyF1 + 9:
      walk_report(kMsgWalkRiseIs, WalkRiseStep(), false);
      walk_shiftstep(key == kKeyF1 + 8 ? kWalkUp : kWalkDown);
      break;
    case kKeyShiftF1:
    case kKeyShiftF1 + 1:
      walk_report(kMsgWalkRiseIs, WalkRiseStep(), false);
      walk_shiftstep(key == kKeyShiftF1 ? kWalkLeft : kWalkRight);
      break;
    case kKeyShiftF1 + 2: return Ask(r, kWalkRiseIn);
    case kKeyShiftF1 + 4:
    case kKeyShiftF1 + 5:
      walk_report(kMsgWalkTiltIs, WalkTiltAngle(), true);
      walk_tilt(key == kKeyShiftF1 + 4);
      break;
    case kKeyShiftF1 + 6: return Ask(r, kWalkTiltIn);
    case kKeyShiftF1 + 7: r.state = kWalkOptions; break;
    case kKeyShiftF1 + 8:
      r.viewName[0] = 0;
      return Ask(r, kWalkName);
    case kKeyExitCode: return End(r);
    default: break;
  }
  return Show(r);
}

int32_t OptionsKey(WalkRecord& r, int32_t key) {
  switch (key) {
    case kKeyF1: return Ask(r, kWalkPanStepIn);
    case kKeyShiftF1 + 1:
    case kKeyShiftF1 + 2:
    case kKeyShiftF1 + 3: PersOptionToggle(key); break;
    case kKeyExitCode: r.state = kWalkMain; break;
    default: break;
  }
  return Show(r);
}

// A typed value: taken when it is a number, reported, and the command goes
// back to where the key was pressed.
int32_t Typed(WalkRecord& r) {
  const double v = r.value;
  if (std::isfinite(v)) {
    switch (r.state) {
      case kWalkStepIn:
        SetSvWalkStep(v);
        walk_report(kMsgWalkStepIs, WalkStep(), false);
        break;
      case kWalkTurnIn:
        SetSvWalkTurnAngle(v);
        walk_report(kMsgWalkTurnIs, WalkTurnAngle(), true);
        break;
      case kWalkRiseIn:
        SetSvWalkRiseStep(v);
        walk_report(kMsgWalkRiseIs, WalkRiseStep(), false);
        break;
      case kWalkTiltIn:
        SetSvWalkTiltAngle(v);
        walk_report(kMsgWalkTiltIs, WalkTiltAngle(), true);
        break;
      case kWalkPanStepIn:
        SetSvPanWalkStep(v);
        walk_report(kMsgWalkPanStepIs, PanWalkStep(), false);
        break;
      default: break;
    }
  }
  r.state = r.state == kWalkPanStepIn ? kWalkOptions : r.returnState;
  return Show(r);
}

int32_t Named(WalkRecord& r) {
  const FieldRequest& f = r.request.field;
  const size_t n = std::min<size_t>(r.viewName[0], kWalkNameMax);
  const std::string name(reinterpret_cast<const char*>(r.viewName + 1), n);
  // A name the drawing refuses keeps the field for another try.
  if (f.answerKind == 0 && !name.empty() && !AddNamedView(name)) return Show(r);
  r.state = kWalkMain;
  return Show(r);
}

int32_t Enter(WalkRecord& r) {
  if (!(SvConeLength() > 0)) SetSvConeLength(kDefaultConeLength);
  double lens = SvLensAngle();
  bool setUp = view_checklens(lens);
  if (setUp) SetSvLensAngle(lens);
  point eye = SvEyePoint();
  const point centre = SvTargetPoint();
  if (!(PlanDistance(eye, centre) >= kPlanFuzz)) {
    eye.y = centre.y + 100.0;
    SetSvEyePoint(eye);
    setUp = true;
  }
  r.viewName[0] = 0;
  if (setUp || SvViewModeFlag(kViewPerspective)) {
    r.state = kWalkSetUp;
    return Show(r);
  }
  view_mode_set(kViewPerspective);
  r.state = kWalkMain;
  return Show(r);
}

}  // namespace

// ---- the settings ----------------------------------------------------------------------------

double WalkStep() { return Finite(SvWalkStep(), kDefaultWalkStep); }
double WalkTurnAngle() { return Finite(SvWalkTurnAngle(), kDefaultWalkTurn); }
double WalkRiseStep() { return Finite(SvWalkRiseStep(), kDefaultWalkRise); }
double WalkTiltAngle() { return Finite(SvWalkTiltAngle(), kDefaultWalkTilt); }
double PanWalkStep() { return Finite(SvPanWalkStep(), kDefaultPanWalkStep); }

// ---- the steps -------------------------------------------------------------------------------

void walk_move(bool forward) {
  point e = SvEyePoint(), c = SvTargetPoint();
  const double d = PlanDistance(e, c);
  // A plan distance this small has no direction: a step along it would be
  // of no length or of an unbounded one.
  if (!(d > kPlanFuzz)) return;
  const double k = (forward ? 1.0 : -1.0) * WalkStep() / d;
  const double vx = (c.x - e.x) * k, vy = (c.y - e.y) * k;
  e.x += vx;
  e.y += vy;
  if (!PersCentreFixed()) {
    c.x += vx;
    c.y += vy;
  }
  Apply(c, e);
}

void walk_turn(bool right) {
  const point e = SvEyePoint();
  point c = SvTargetPoint();
  const double a = right ? -WalkTurnAngle() : WalkTurnAngle();
  const double co = std::cos(a), si = std::sin(a);
  const double dx = c.x - e.x, dy = c.y - e.y;
  c.x = e.x + dx * co - dy * si;
  c.y = e.y + dx * si + dy * co;
  Apply(c, e);
}

void walk_orbit(bool vertical, bool negative, point& eye, double arc, point centre) {
  const point e = eye, c = centre;
  const double r = std::sqrt((c.x - e.x) * (c.x - e.x) + (c.y - e.y) * (c.y - e.y) + (c.z - e.z) * (c.z - e.z));
  if (!(r > kPlanFuzz)) return;
  double az = std::atan2(c.y - e.y, c.x - e.x);
  double el = std::atan2(c.z - e.z, PlanDistance(e, c));
  double delta = arc / r;
  if (negative) delta = -delta;
  if (vertical) el += delta;
  else az += delta;
  eye = point{c.x - r * std::cos(el) * std::cos(az), c.y - r * std::cos(el) * std::sin(az), c.z - r * std::sin(el)};
}

void walk_shift(int32_t bits, point w, double a, double b) {
  point e = SvEyePoint(), c = SvTargetPoint();
  const double d = PlanDistance(e, c);
  if (!(d > kPlanFuzz) || !std::isfinite(a) || !std::isfinite(b)) return;
  const bool fixed = PersCentreFixed();
  const bool orbit = fixed && PersOrbit();
  if (bits & (kWalkUp | kWalkDown)) {
    const bool up = (bits & kWalkUp) != 0;
    if (orbit) {
      walk_orbit(true, up, e, a, c);
    } else {
      const double dz = up ? a : -a;
      e.z += dz;
      if (!fixed) c.z += dz;
    }
  }
  if (bits & (kWalkLeft | kWalkRight)) {
    const double k = std::fabs(b) / d;
    const point u{w.x * k, w.y * k, w.z * k};
    const bool right = (bits & kWalkRight) != 0;
    if (orbit) {
      walk_orbit(false, !right, e, b, c);
    } else {
      const double sx = right ? u.y : -u.y, sy = right ? -u.x : u.x;
      e.x += sx;
      e.y += sy;
      if (!fixed) {
        c.x += sx;
        c.y += sy;
      }
    }
  }
  Apply(c, e);
}

void walk_shiftstep(int32_t bits) {
  const point e = SvEyePoint(), c = SvTargetPoint();
  const double s = WalkRiseStep();
  walk_shift(bits, point{c.x - e.x, c.y - e.y, c.z - e.z}, s, s);
}

void walk_tilt(bool negative) {
  const point e = SvEyePoint();
  const point c = SvTargetPoint();
  const double t = negative ? -std::fabs(WalkTiltAngle()) : std::fabs(WalkTiltAngle());
  const double az = std::atan2(c.y - e.y, c.x - e.x);
  mat4 m;
  settran(m, -e.x, -e.y, -e.z);
  catrotate(m, -az, 2);
  catrotate(m, t, 1);
  catrotate(m, az, 2);
  cattran(m, e.x, e.y, e.z);
  point turned;
  pnt_xform(c, turned, m);
  Apply(turned, e);
}

void walk_report(int32_t msg, double value, bool angle) {
  wrterr(msg_get(msg) + (angle ? cvangstx(true, true, value) : cvdisst(value)), true);
}

void WalkStepKey(int32_t code) {
  // The camera exists only while a perspective is shown.
  if (SvViewMode() != kViewPerspective) return;
  switch (code) {
    case 2007: walk_move(true); break;
    case 2008: walk_move(false); break;
    case 2009: walk_turn(true); break;
    case 2010: walk_turn(false); break;
    case 2011: walk_shiftstep(kWalkUp); break;
    case 2012: walk_shiftstep(kWalkDown); break;
    case 2013: walk_shiftstep(kWalkLeft); break;
    case 2014: walk_shiftstep(kWalkRight); break;
    case 2015: walk_tilt(true); break;
    case 2016: walk_tilt(false); break;
    default: break;
  }
}

// ---- the command -----------------------------------------------------------------------------

int32_t WalkCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(WalkRecord));
    return kResultDone;
  }
  auto& r = *static_cast<WalkRecord*>(*record);
  if (action == kActionCancel) return End(r);
  if (action == kActionEnter) return Enter(r);
  switch (r.state) {
    case kWalkMain:
    case kWalkOptions: {
      const PointRequest pick = r.request.pick;
      // A point does nothing.
      if (pick.kind == 0) return Show(r);
      return r.state == kWalkMain ? MainKey(r, pick.key) : OptionsKey(r, pick.key);
    }
    case kWalkStepIn:
    case kWalkTurnIn:
    case kWalkRiseIn:
    case kWalkTiltIn:
    case kWalkPanStepIn:
      return Typed(r);
    case kWalkName: return Named(r);
    case kWalkSetUp:
      if (SvViewMode() != kViewPerspective) return End(r);
      r.state = kWalkMain;
      return Show(r);
    default:
      return End(r);
  }
}

void RegisterWalkThrough() { RegisterStateProc(kMenuWalkThru, &WalkCommand); }

}  // namespace krvn
