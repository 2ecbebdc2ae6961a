#include "views3d/oblique_setup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/expressions.h"
#include "core/global_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "database/extents.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "views3d/saved_views.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

enum ObliqueStep : int32_t {
  kObliqueEnd = 0,
  kObliqueKeys = 1,
  kObliqueAngleIn = 2,
  kObliqueFactorIn = 3,
  kObliqueLineStart = 4,
  kObliqueLineEnd = 5,
  kObliqueLineAngle = 6,
  kObliqueLineFactor = 7,
  kObliqueZoom = 8,
  kObliqueName = 9,
};

constexpr int32_t kMenuWindowIn = 512;
constexpr int32_t kFactorChars = 8;

// The drag record of the running command; the arena never moves.
const ObliqueDrag* g_drag = nullptr;

void ResetObliqueSetUp() { g_drag = nullptr; }
KRVN_GLOBAL_RESET(&ResetObliqueSetUp);

void Build(const ObliqueState& s, int32_t mode) {
  oblique_build(mode, s.p1, s.p2, oblique_angle(), oblique_factor());
}

void oblique_labels(const ObliqueState& s) {
  Lblsinit();
  lblsetti(1, 463, oblique_mode() == 0);
  lblsetti(2, 464, oblique_mode() == 1);
  if (!s.noLine) Lblseti(4, -258);
  Lblseti(6, 465);
  Lblseti(7, 466);
  Lblseti(18, -35);
  Lblseti(19, 35);
  lblson1();
}

void oblique_line_labels() {
  Lblsinit();
  Lblseti(14, 465);
  Lblseti(15, 466);
  lblson1();
}

int32_t AskPoint(ObliqueState& s, int32_t pickMode) {
  int32_t next = kResultDone;
  callGetpoint(pickMode, &s.request.pick, 0, &next);
  return next;
}

int32_t End(ObliqueState& s) {
  s.state = kObliqueEnd;
  if (g_drag == &s.drag) {
    drag_mode_set(0, 0);
    g_drag = nullptr;
  }
  Cursor().rubber_line = 0;
  Shell().SyncProjectionMenu();
  return kResultDone;
}

int32_t Show(ObliqueState& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kObliqueKeys:
      oblique_labels(s);
      wrtlvli(kLabelObliqueLevel);
      wrtmsgi(kMsgObliqueKeys, true);
      return AskPoint(s, 2);
    case kObliqueAngleIn:
      wrtlvli(kLabelObliqueLevel);
      wrtmsgi(kMsgObliqueAngle, true);
      callGetang_r(kMsgObliqueAngle, &s.angleEntry, 0, &next, &s.request.dis);
      return next;
    case kObliqueFactorIn:
      wrtlvli(kLabelObliqueLevel);
      wrtmsgi(kMsgObliqueFactor, true);
      callGetReal_r(kMsgObliqueFactor, kFactorChars, &s.factorEntry, 0, &next, &s.request.real);
      return next;
    case kObliqueLineStart:
      oblique_line_labels();
      wrtlvli(kLabelObliqueLineLevel);
      wrtmsgi(kMsgObliqueLineStart, true);
      return AskPoint(s, 0);
    case kObliqueLineEnd:
      oblique_line_labels();
      wrtlvli(kLabelObliqueLineLevel);
      wrtmsgi(kMsgObliqueLineEnd, true);
      Cursor().ref_point = s.p1;
      LastPickedPoint = s.p1;
      if (SvDragFeedback()) {
        s.drag.kind = 1;
        s.drag.p = s.p1;
        g_drag = &s.drag;
        drag_mode_set(kDragOblique, 1);
      } else {
        Cursor().rubber_line = 1;
      }
      return AskPoint(s, 0);
    case kObliqueLineAngle: {
      wrtlvli(kLabelObliqueLevel);
      wrtmsgi(kMsgObliqueAngle, true);
      s.angleEntry = oblique_angle();
      callGetang_r(kMsgObliqueAngle, &s.angleEntry, 0, &next, &s.request.dis);
      return next;
    }
    case kObliqueLineFactor:
      wrtlvli(kLabelObliqueLevel);
      wrtmsgi(kMsgObliqueFactor, true);
      s.factorEntry = oblique_factor();
      callGetReal_r(kMsgObliqueFactor, kFactorChars, &s.factorEntry, 0, &next, &s.request.real);
      return next;
    case kObliqueZoom:
      MState().next_args = nullptr;
      return kMenuWindowIn;
    case kObliqueName:
      wrtlvli(kLabelObliqueLevel);
      Lblsinit();
      Lblseti(20, 233);
      lblson(false);
      wrtmsgi(kMsgObliqueViewName, true);
      std::memcpy(s.textBuffer, s.viewName, sizeof s.viewName);
      s.request.field = FieldRequest{};
      callDgetstr132(s.textBuffer, kObliqueNameMax, &s.request.field, &next);
      return next;
    default:
      return End(s);
  }
}

int32_t oblique_keys(ObliqueState& s, int32_t key) {
  switch (key) {
    case kKeyF1:
      if (oblique_mode() != 0) {
        SetSvObliqueModeStored(0);
        Build(s, 0);
      }
      break;
    case kKeyF1 + 1:
      if (oblique_mode() == 0 && !s.noLine) {
        SetSvObliqueModeStored(1);
        Build(s, 1);
      } else if (s.noLine) {
        s.state = kObliqueLineStart;
      }
      break;
    case kKeyF1 + 3:
      if (!s.noLine) s.state = kObliqueLineStart;
      break;
    case kKeyF1 + 5:
      s.angleEntry = oblique_angle();
      s.returnState = s.state;
      s.state = kObliqueAngleIn;
      break;
    case kKeyF1 + 6:
      s.factorEntry = oblique_factor();
      s.returnState = s.state;
      s.state = kObliqueFactorIn;
      break;
    case kKeyShiftF1 + 7:
      s.returnState = s.state;
      s.viewName[0] = 0;
      s.state = kObliqueName;
      break;
    case kKeyShiftF1 + 8:
      s.returnState = s.state;
      s.state = kObliqueZoom;
      break;
    case kKeyExitCode: return End(s);
    default: s.state = kObliqueKeys; break;
  }
  return Show(s);
}

int32_t oblique_line_keys(ObliqueState& s, int32_t key) {
  if (g_drag == &s.drag) {
    drag_mode_set(0, 0);
    g_drag = nullptr;
  }
  Cursor().rubber_line = 0;
  switch (key) {
    case kKeyShiftF1 + 3:
      s.returnState = s.state;
      s.state = kObliqueLineAngle;
      break;
    case kKeyShiftF1 + 4:
      s.returnState = s.state;
      s.state = kObliqueLineFactor;
      break;
    case kKeyExitCode:
      if (s.state == kObliqueLineStart) return End(s);
      s.state = kObliqueLineStart;
      break;
    default: s.state = kObliqueKeys; break;
  }
  return Show(s);
}

int32_t LinePoint(ObliqueState& s, point p) {
  if (s.state == kObliqueLineStart) {
    s.p1 = p;
    s.state = kObliqueLineEnd;
    return Show(s);
  }
  if (g_drag == &s.drag) {
    drag_mode_set(0, 0);
    g_drag = nullptr;
  }
  Cursor().rubber_line = 0;
  if (pnt_distsq(s.p1, p) > 1e-24) {
    s.p2 = p;
    s.noLine = 0;
    SetSvObliqueModeStored(1);
    Build(s, 1);
    s.state = kObliqueKeys;
  } else {
    wrterri(kMsgObliqueNoLine, true);
  }
  return Show(s);
}

int32_t Named(ObliqueState& s) {
  const FieldRequest f = s.request.field;
  if (f.answerKind == 0) {
    const size_t n = std::min<size_t>(s.textBuffer[0], kObliqueNameMax);
    s.viewName[0] = static_cast<uint8_t>(n);
    std::memcpy(s.viewName + 1, s.textBuffer + 1, n);
    const std::string name(reinterpret_cast<const char*>(s.viewName + 1), n);
    // A name the drawing refuses is reported there; the keys come back.
    if (!name.empty()) AddNamedView(name);
    s.state = kObliqueKeys;
  } else if (f.key == kKeyExitCode) {
    s.state = kObliqueKeys;
  }
  return Show(s);
}

int32_t Continue(ObliqueState& s) {
  switch (s.state) {
    case kObliqueKeys: {
      const PointRequest pick = s.request.pick;
      if (pick.kind == 0) return Show(s);
      return oblique_keys(s, pick.key);
    }
    case kObliqueAngleIn: {
      const double a = s.angleEntry;
      if (std::isfinite(a) && a != oblique_angle()) {
        SetSvObliqueAngle(a);
        Build(s, oblique_mode());
      }
      s.state = s.returnState;
      return Show(s);
    }
    case kObliqueFactorIn: {
      double f = s.factorEntry;
      if (std::isfinite(f) && f != oblique_factor()) {
        // A flat view of no depth is not what F7 is for.
        if (f == 0.0) f = 1.0;
        SetSvObliqueFactor(f);
        Build(s, oblique_mode());
      }
      s.state = s.returnState;
      return Show(s);
    }
    case kObliqueLineStart:
    case kObliqueLineEnd: {
      const PointRequest pick = s.request.pick;
      if (pick.kind != 0) return oblique_line_keys(s, pick.key);
      return LinePoint(s, point{pick.point[0], pick.point[1], pick.point[2]});
    }
    case kObliqueLineAngle:
      // Stored as entered; the view is built when the line is complete.
      if (std::isfinite(s.angleEntry)) SetSvObliqueAngle(s.angleEntry);
      s.state = s.returnState;
      return Show(s);
    case kObliqueLineFactor:
      if (std::isfinite(s.factorEntry)) SetSvObliqueFactor(s.factorEntry);
      s.state = s.returnState;
      return Show(s);
    case kObliqueZoom:
      s.state = s.returnState;
      return Show(s);
    case kObliqueName: return Named(s);
    default: return End(s);
  }
}

}  // namespace

int32_t oblique_mode() { return SvObliqueModeStored() == 1 ? 1 : 0; }

double oblique_angle() {
  const double a = SvObliqueAngle();
  return std::isfinite(a) ? a : kPi / 6;
}

double oblique_factor() {
  const double f = SvObliqueFactor();
  return std::isfinite(f) ? f : 1.0;
}

void oblique_build(int32_t mode, point p1, point p2, double angle, double factor) {
  if (mode != 1) mode = 0;
  view_setmodein(kViewOblique, false);
  ViewRecord v;
  view_init(v);
  view_getcurr(v);
  if (SvViewModeFlag(kViewOblique)) view_syncslot(v);
  point lo, hi, c;
  dwg_extents(lo, hi, c, false);
  const point w{(view_window.min.x + view_window.max.x) / 2, (view_window.min.y + view_window.max.y) / 2, 0};
  mat4 m;
  if (mode == 0) {
    setrotabout(m, c, 2, angle);
    catobliq(m, kHalfPi, factor);
    cattran(m, w.x - c.x, w.y - c.y, w.z - c.z);
  } else {
    const double a = atan2_snap(p2.x - p1.x, p2.y - p1.y);
    const point q{p1.x, p1.y, mean(SavevarZBase(), SavevarZHeight())};
    settran(m, -q.x, -q.y, -q.z);
    catrotate(m, kHalfPi - a, 2);
    catrotate(m, -kHalfPi, 0);
    cattran(m, q.x, q.y, q.z);
    cattran(m, w.x - q.x, w.y - q.y, w.z - q.z);
    catobliq(m, angle - kHalfPi, factor);
  }
  v.mode = kViewOblique;
  view_setmatrix(v, m);
  view_setcurr(v, true, true);
  SetSvViewMode(kViewOblique);
  Shell().SyncProjectionMenu();
}

void oblique_drag(const point& cursor, uint8_t /*draw*/) {
  const ObliqueDrag* d = g_drag;
  if (!d) return;
  const point t = cursor;
  const point p1 = d->p;
  if (samepnt2(t, p1, 1e-12)) return;
  const double dx = t.x - p1.x, dy = t.y - p1.y;
  const double len = std::hypot(dx, dy);
  const double g = std::hypot(view_window.max.y - view_window.min.y, view_window.max.x - view_window.min.x);
  const point u{dy / len, -dx / len, 0};
  drag_line2(point{p1.x + g * u.x, p1.y + g * u.y, p1.z}, point{p1.x - g * u.x, p1.y - g * u.y, p1.z});
  const double s = (view_window.max.x - view_window.min.x) / 40;
  mat4 m;
  setrotabout(m, t, 2, std::atan2(dy, dx));
  point a, b, e;
  pnt_xform_plan(point{t.x - s, t.y + s / 2, t.z}, a, m);
  pnt_xform_plan(point{t.x - s, t.y - s / 2, t.z}, b, m);
  pnt_xform_plan(point{t.x - s, t.y, t.z}, e, m);
  drag_line2(p1, e);
  drag_line2(t, a);
  drag_line2(b, a);
  drag_line2(b, t);
}

int32_t oblique_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ObliqueState));
    return kResultDone;
  }
  auto& s = *static_cast<ObliqueState*>(*record);
  if (action == kActionCancel) return End(s);
  if (action == kActionEnter) {
    s.state = kObliqueKeys;
    s.noLine = 1;
    if (SvViewModeFlag(kViewOblique)) {
      SetSvObliqueModeStored(0);
      Build(s, 0);
    }
    return Show(s);
  }
  return Continue(s);
}

void RegisterObliqueSetUp() {
  RegisterStateProc(kMenuObliqueSetUp, &oblique_state);
  set_drag_routine(kDragOblique, &oblique_drag);
}

}  // namespace krvn
