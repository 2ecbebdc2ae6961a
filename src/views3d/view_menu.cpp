#include "views3d/view_menu.h"

#include <cmath>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "database/extents.h"
#include "database/views.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "views3d/compass.h"
#include "views3d/perspective_setup.h"
#include "views3d/view_projection.h"
#include "views3d/view_rotation.h"
#include "views3d/view_settings.h"
#include "views3d/zoom_window.h"

namespace krvn {

namespace {

enum ViewMenuState : int32_t {
  kViewMenuEnd = 0,
  kViewMenuGlobalKey = 6,
  kViewMenuMain = 8,
  kViewMenuSubCommand = 9,
};

constexpr int32_t kMenuSetObliq = 1005;
constexpr int32_t kMenuCompassPlace = 1062;
constexpr int32_t kMenuView3d = 1007;

bool PerspectiveSetUp() { return !SvViewModeFlag(kViewPerspective); }

// A matrix about a centre: T(-c), the rotations, T(c).
mat4 AboutCentre(point c, double zRotation, double xRotation) {
  mat4 m;
  settran(m, -c.x, -c.y, -c.z);
  catrotate(m, zRotation, 2);
  catrotate(m, xRotation, 0);
  cattran(m, c.x, c.y, c.z);
  return m;
}

// The current view in parallel projection, its slot's window in step with
// the plan when the parallel slot was never set; the centre turned about.
point ParallelRecord(ViewRecord& v, bool extentsCentre) {
  const bool unset = SvViewModeFlag(kViewParallel);
  view_setmodein(kViewParallel, false);
  view_init(v);
  view_getcurr(v);
  point centre = v.eyePnt;
  if (unset || extentsCentre) {
    point lo, hi;
    dwg_extents(lo, hi, centre, false);
  }
  if (unset) view_syncslot(v);
  return centre;
}

void SetCurrent(const ViewRecord& v) {
  view_setcurr(v, true, true);
  // The redraw cleared the window, the compass with it.
  CompassForget();
}

// Clicks on the compass must not snap to the layer's grid.
void HoldSnap(ViewMenuRecord& r, bool hold) {
  if ((r.held != 0) == hold) return;
  view_keeplayerflag(!hold, r.controls);
  r.held = hold ? 1 : 0;
}

// A command of another menu: entered when the program has it, with the
// compass erased first.
int32_t SubCommand(ViewMenuRecord& r, int32_t menu) {
  if (!RegisteredStateProc(menu)) return -1;
  CompassShow(false);
  HoldSnap(r, false);
  r.state = kViewMenuSubCommand;
  MState().next_args = nullptr;
  return menu;
}

int32_t Show(ViewMenuRecord& r) {
  wrtlvli(kLabelViewMenuLevel);
  ViewMenuLabels();
  const int32_t mode = SvViewMode();
  const bool compass = ParallelProjection(mode) || mode == kViewPerspective;
  CompassShow(compass);
  HoldSnap(r, compass);
  wrtmsgi(kMsgViewMenuPrompt, true);
  int32_t next = kResultDone;
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

int32_t End(ViewMenuRecord& r) {
  CompassShow(false);
  HoldSnap(r, false);
  r.state = kViewMenuEnd;
  return kResultDone;
}

void OnDialPick(point p) {
  const int32_t mode = SvViewMode();
  double rotation = 0, tilt = 0;
  if (ParallelProjection(mode)) {
    point f;
    win_tofraction(p, f);
    if (!DialPick(p, rotation, tilt)) {
      wrterri(kMsgOutsideCompass, true);
      return;
    }
    CompassShow(false);
    SetSavevarDialParallelX(f.x);
    SetSavevarDialParallelY(f.y);
    ViewParallelFromDial(tilt, rotation);
  } else if (mode == kViewPerspective) {
    point f;
    win_tofraction(p, f);
    if (!DialPick(p, rotation, tilt)) {
      wrterri(kMsgOutsideCompass, true);
      return;
    }
    CompassShow(false);
    SetSavevarDialPerspX(f.x);
    SetSavevarDialPerspY(f.y);
    SetSvViewTilt(tilt);
    ViewPerspFromDial(SvTargetPoint(), SvEyePoint(), SvViewTilt(), kTwoPi - rotation - kHalfPi);
  }
}

}  // namespace

void ViewIsometric() {
  ViewRecord v;
  const point c = ParallelRecord(v, true);
  view_setmatrix(v, AboutCentre(c, kPi / 4, -kIsometricTilt));
  v.eyePnt = c;
  SetCurrent(v);
}

void ViewParallelFromDial(double tilt, double rotation) {
  ViewRecord v;
  const point c = ParallelRecord(v, false);
  view_setmatrix(v, AboutCentre(c, kTwoPi - rotation - kHalfPi, tilt));
  v.eyePnt = c;
  SetCurrent(v);
}

void ViewPerspFromDial(point centre, point eye, double tiltOffset, double rotation) {
  ViewRecord v;
  view_init(v);
  if (!view_readslot(v, kViewPerspective)) view_getcurr(v);
  const point winCentre{(ScreenBox.left + ScreenBox.right) / 2, (ScreenBox.bottom + ScreenBox.top) / 2, 0};
  view_calcpers2(v, centre, eye, true, ScaleTable.currentIndex, winCentre, tiltOffset, rotation);
  SetCurrent(v);
}

void ViewMenuLabels() {
  const int32_t mode = SvViewMode();
  Lblsinit();
  lblsetti(1, -86, mode == kViewPlan);
  lblsetti(2, -51, ParallelProjection(mode));
  lblsetti(3, -87, mode == kViewPerspective);
  lblsetti(4, -52, mode == kViewOblique);
  Lblseti(6, 448);
  Lblseti(7, -135);
  Lblseti(8, -243);
  Lblseti(9, -241);
  Lblseti(10, -242);
  Lblseti(11, -134);
  Lblseti(12, -257);
  Lblseti(13, -281);
  Lblseti(15, 36);
  Lblseti(16, -165);
  Lblseti(17, -140);
  Lblseti(18, -34);
  Lblseti(19, 35);
  Lblseti(20, 233);
  lblson1();
}

int32_t ViewMenuKey(ViewMenuRecord& r, int32_t key) {
  int32_t next = -1;
  switch (key) {
    case kKeyF1: view_mode_set(kViewPlan); break;
    case kKeyF1 + 1: view_mode_set(kViewParallel); break;
    case kKeyF1 + 2:
      if (!PerspectiveSetUp()) next = SubCommand(r, kMenuSetPersp);
      else view_mode_set(kViewPerspective);
      break;
    case kKeyF1 + 3:
      if (SvViewModeFlag(kViewOblique)) next = SubCommand(r, kMenuSetObliq);
      else view_mode_set(kViewOblique);
      break;
    case kKeyF1 + 5:
      ViewIsometric();
      wrterri(kMsgIsometricSet, true);
      break;
    case kKeyF1 + 6: menuElevation(&next); next = SubCommand(r, next); break;
    case kKeyF1 + 7: menuControls(&next); next = SubCommand(r, next); break;
    case kKeyF1 + 8: menuEditPlane(&next); next = SubCommand(r, next); break;
    case kKeyF1 + 9: menuPlaneSnap(&next); next = SubCommand(r, next); break;
    case kKeyShiftF1: next = SubCommand(r, kMenuSetPersp); break;
    case kKeyShiftF1 + 1: menuWalkThru(&next); next = SubCommand(r, next); break;
    case kKeyShiftF1 + 2: next = SubCommand(r, kMenuSetObliq); break;
    case kKeyShiftF1 + 4: menuGotoview(&next); next = SubCommand(r, next); break;
    case kKeyShiftF1 + 5:
      if (RegisteredStateProc(kMenuView3d)) {
        CompassShow(false);
        HoldSnap(r, false);
        r.state = kViewMenuSubCommand;
        menu3dView(1, SavevarCurrentLayer(), &r.request.view3d, &next);
      }
      break;
    case kKeyShiftF1 + 6:
      if (SvViewMode() == kViewPerspective) wrterri(kMsgNoClipCubeInPerspective, true);
      else {
        menuClipCube(&next);
        next = SubCommand(r, next);
      }
      break;
    case kKeyShiftF1 + 7: next = SubCommand(r, kMenuCompassPlace); break;
    case kKeyShiftF1 + 8: next = SubCommand(r, kMenuWindowin); break;
    case kKeyExitCode: return End(r);
    default:
      if (isFnKey(key)) break;
      CompassShow(false);
      HoldSnap(r, false);
      r.key = key;
      r.returnState = kViewMenuMain;
      r.state = kViewMenuGlobalKey;
      r.request.forward.value = key;
      callGlobalesc(key, &r.request.forward, &next);
      return next;
  }
  if (next >= 0) return next;
  r.state = kViewMenuMain;
  return Show(r);
}

int32_t ViewMenuCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ViewMenuRecord));
    return kResultDone;
  }
  auto& r = *static_cast<ViewMenuRecord*>(*record);
  if (action == kActionCancel) return End(r);
  if (action == kActionEnter) {
    r.state = kViewMenuMain;
    return Show(r);
  }
  if (r.state != kViewMenuMain) {
    // A sub-command or the global key handler came back.
    r.state = kViewMenuMain;
    CompassForget();
    return Show(r);
  }
  const PointRequest& pick = r.request.pick;
  if (pick.kind != 0) return ViewMenuKey(r, pick.key);
  OnDialPick(point{pick.point[0], pick.point[1], pick.point[2]});
  return Show(r);
}

void RegisterViewMenu() { RegisterStateProc(kMenuViewer, &ViewMenuCommand); }

}  // namespace krvn
