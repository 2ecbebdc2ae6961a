#include "views3d/view_rotation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "views3d/saved_views.h"
#include "views3d/view_settings.h"

namespace krvn {

namespace {

enum ControlsState : int32_t {
  kControlsEnd = 0,
  kControlsMain = 1,
  kControlsOtherKey = 2,
  kControlsStepIn = 3,
  kControlsCentre = 4,
  kControlsSaveName = 5,
};

constexpr int32_t kViewNameMax = 80;

constexpr double kDefaultStep = kPi / 36;

// The current view, its centre the drawing extents' when the parallel view
// was never set.
void CurrentParallel(ViewRecord& v) {
  view_init(v);
  view_getcurr(v);
  if (SvViewModeFlag(kViewParallel)) {
    point lo, hi, c;
    dwg_extents(lo, hi, c, false);
    v.eyePnt = c;
    view_syncslot(v);
  }
}

void Labels(const ControlsRecord& r) {
  Lblsinit();
  lblsetti(1, -244, r.kind == kRotateScreenAxes);
  lblsetti(2, -245, r.kind == kRotateModelAxes);
  Lblseti(4, -503);
  Lblseti(5, -504);
  Lblseti(7, -505);
  Lblseti(8, -506);
  Lblseti(10, -507);
  Lblseti(11, -508);
  Lblseti(13, -160);
  Lblseti(14, -23);
  Lblseti(18, -470);
  Lblseti(19, -35);
  lblson1();
  wrtlvli(kLabelControlsLevel);
}

// Points picked in the 3D view must not snap to the layer's grid while the
// menu waits; every way out puts the flag back.
void HoldSnap(ControlsRecord& r) {
  if (r.snapHeld) return;
  view_keeplayerflag(false, r.savedSnap);
  r.snapHeld = 1;
}
void ReleaseSnap(ControlsRecord& r) {
  if (!r.snapHeld) return;
  view_keeplayerflag(true, r.savedSnap);
  r.snapHeld = 0;
}

int32_t End(ControlsRecord& r) {
  ReleaseSnap(r);
  r.state = kControlsEnd;
  return kResultDone;
}

int32_t Show(ControlsRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kControlsMain:
      Labels(r);
      view_mode_set(kViewParallel);
      HoldSnap(r);
      wrtmsgi(kMsgControlsPrompt, true);
      menu3dPoint(&r.request.pick, &next);
      return next;
    case kControlsOtherKey: {
      const int32_t key = r.request.forward.value;
      if (key >= 384 && key <= 390) {
        callNone(&next);
        return next;
      }
      callGlobalesc(key, &r.request.forward, &next);
      return next;
    }
    case kControlsStepIn:
      r.stepValue = RotateStepAngle();
      callGetang(kMsgControlsStepAngle, &r.stepValue, 0, &r.request.value, &next);
      return next;
    case kControlsSaveName:
      Lblsinit();
      Lblseti(20, 233);
      lblson1();
      wrtlvli(kLabelControlsLevel);
      wrtmsgi(kMsgControlsViewName, true);
      r.request.field = FieldRequest{};
      callDgetstr132(r.viewName, kViewNameMax, &r.request.field, &next);
      return next;
    case kControlsCentre:
      Lblsinit();
      Lblseti(1, 535);
      lblson1();
      wrtlvli(kLabelControlsLevel);
      wrtmsgi(kMsgControlsCentrePrompt, true);
      menu3dPoint(&r.request.pick, &next);
      return next;
    default:
      return End(r);
  }
}

int32_t OnMainKey(ControlsRecord& r, int32_t key) {
  const double step = RotateStepAngle();
  switch (key) {
    case kKeyF1:
      r.kind = kRotateScreenAxes;
      wrterri(kMsgControlsScreenAxes, true);
      break;
    case kKeyF1 + 1:
      r.kind = kRotateModelAxes;
      wrterri(kMsgControlsModelAxes, true);
      break;
    case kKeyF1 + 3: view_rotatestep(0, r.kind, true, step); break;
    case kKeyF1 + 4: view_rotatestep(0, r.kind, false, step); break;
    case kKeyF1 + 6: view_rotatestep(1, r.kind, true, step); break;
    case kKeyF1 + 7: view_rotatestep(1, r.kind, false, step); break;
    case kKeyF1 + 9: view_rotatestep(2, r.kind, true, step); break;
    case kKeyShiftF1: view_rotatestep(2, r.kind, false, step); break;
    case kKeyShiftF1 + 2: r.state = kControlsCentre; break;
    case kKeyShiftF1 + 3: r.state = kControlsStepIn; break;
    case kKeyShiftF1 + 8:
      std::memset(r.viewName, 0, sizeof r.viewName);
      r.state = kControlsSaveName;
      break;
    case kKeyShiftF1 + 7:
      view_resetparallel();
      wrterri(kMsgControlsReset, true);
      break;
    case kKeyExitCode: return End(r);
    default:
      if (isFnKey(key)) break;
      r.returnState = kControlsMain;
      r.request.forward.value = key;
      r.state = kControlsOtherKey;
      break;
  }
  return Show(r);
}

}  // namespace

double RotateStepAngle() {
  const double a = SvRotateStepAngle();
  return std::isfinite(a) && a != 0 ? a : kDefaultStep;
}

void view_resetparallel() {
  ViewRecord v;
  CurrentParallel(v);
  mat4 ident;
  setident(ident);
  v.viewMat = ident;
  v.clipMat = ident;
  v.curMat = ident;
  v.invMat = ident;
  view_setcurr(v, true, true);
}

void view_rotatestep(int32_t axis, int32_t kind, bool positive, double angle) {
  ViewRecord v;
  CurrentParallel(v);
  mat4 m = v.curMat;
  const double a = positive ? angle : -angle;
  const point c = v.eyePnt;
  if (kind == kRotateModelAxes) {
    mat4 r, out;
    setrotabout(r, c, axis, a);
    matmmat(r, m, out);
    m = out;
  } else {
    catrotabout(m, c, axis, a);
  }
  view_setmatrix(v, m);
  view_setcurr(v, true, true);
}

void view_centretoextents() {
  ViewRecord v;
  view_init(v);
  view_getcurr(v);
  point lo, hi, c;
  dwg_extents(lo, hi, c, false);
  v.eyePnt = c;
  view_setcurr(v, false, true);
}

void view_setcentre(point p) {
  ViewRecord v;
  view_init(v);
  view_getcurr(v);
  v.eyePnt = p;
  view_setcurr(v, false, true);
}

void view_keeplayerflag(bool restore, uint8_t& slot) {
  LyrRecord layer;
  lyr_fetchcurr(layer);
  if (restore) {
    layer.sflag1 = slot;
  } else {
    slot = layer.sflag1;
    layer.sflag1 = 0;
  }
  lyr_put(layer);
}

int32_t ControlsCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ControlsRecord));
    return kResultDone;
  }
  auto& r = *static_cast<ControlsRecord*>(*record);
  if (action == kActionCancel) return End(r);
  if (action == kActionEnter) {
    r.state = kControlsMain;
    r.kind = kRotateScreenAxes;
    r.snapHeld = 0;
    view_mode_set(kViewParallel);
    return Show(r);
  }
  switch (r.state) {
    case kControlsMain: {
      ReleaseSnap(r);
      const PointRequest& pick = r.request.pick;
      if (pick.kind != 0) return OnMainKey(r, pick.key);
      return Show(r);
    }
    case kControlsStepIn:
      // A typed angle that is no number leaves the step as it was.
      if (std::isfinite(r.stepValue) && r.stepValue != 0) SetSvRotateStepAngle(r.stepValue);
      r.state = kControlsMain;
      return Show(r);
    case kControlsCentre: {
      const PointRequest& pick = r.request.pick;
      if (pick.kind == 0) {
        view_setcentre(point{pick.point[0], pick.point[1], pick.point[2]});
        wrterri(kMsgControlsCentreSet, true);
        r.state = kControlsMain;
      } else if (FnKeyConv(pick.key) == 1) {
        view_centretoextents();
        wrterri(kMsgControlsCentreExtents, true);
        r.state = kControlsMain;
      } else if (pick.key == kKeyExitCode) {
        r.state = kControlsMain;
      }
      return Show(r);
    }
    case kControlsSaveName: {
      const FieldRequest& f = r.request.field;
      const size_t n = std::min<size_t>(r.viewName[0], kViewNameMax);
      const std::string name(reinterpret_cast<const char*>(r.viewName + 1), n);
      // A name the drawing refuses keeps the field for another try.
      if (f.answerKind == 0 && !name.empty() && !AddNamedView(name)) return Show(r);
      r.state = kControlsMain;
      return Show(r);
    }
    case kControlsOtherKey:
      r.state = r.returnState;
      return Show(r);
    default:
      return End(r);
  }
}

void RegisterViewRotation() { RegisterStateProc(kMenuControls, &ControlsCommand); }

}  // namespace krvn
