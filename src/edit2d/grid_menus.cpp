#include "core/math_constants.h"
#include "edit2d/grid_menus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/layers.h"
#include "display/grid.h"
#include "edit2d/edit_common.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionGrids = 23;
constexpr int32_t kPresetMax = 18;

enum : int32_t {
  kGridDone = 0,
  kGridMain = 1,
  kGridChoose = 2,
  kGridPreset = 3,
  kGridTypedX = 4,
  kGridTypedY = 5,
  kGridDivisions = 9,
  kGridAngle = 10,
  kGridOrigin = 11,
  kGridView = 12,
};

bool Key(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }

LyrRecord Current() {
  LyrRecord l;
  lyr_fetchcurr(l);
  return l;
}

double AngNorm1(double a) {
  if (!std::isfinite(a)) return a;
  // Repeated quarter and full turns, taken at once so that a huge value
  // cannot keep the loop from ending.
  if (a < 0) {
    a = std::fmod(a, kHalfPi);
    if (a < 0) a += kHalfPi;
  }
  if (a >= kTwoPi) a = std::fmod(a, kTwoPi);
  return a;
}

bool Mirrored() { return SavevarAnglesClockwise() && SavevarAngleType() != 1; }

point Spacing(const LyrRecord& l, int32_t grid) {
  return grid == 0 ? point{l.settingB} : grid == 1 ? point{l.settingC} : point{l.settingD};
}

// A new spacing for a grid: a shown grid is erased before the layer is
// written and drawn after it.
void SetSpacing(int32_t grid, double x, double y) {
  LyrRecord l = Current();
  point s = Spacing(l, grid);
  s.x = x;
  s.y = y;
  const bool shown = grid == 1 ? l.sflag2 != 0 : grid == 2 ? l.sflag3 != 0 : false;
  if (shown) grid_draw_one(0, grid - 1);
  if (grid == 0) l.settingB = s;
  else if (grid == 1) l.settingC = s;
  else l.settingD = s;
  lyr_put(l);
  if (shown) grid_draw_one(1, grid - 1);
}

void ToggleGrid(int32_t which) {
  LyrRecord l = Current();
  const bool on = (which == 0 ? l.sflag2 : l.sflag3) == 0;
  if (!on) grid_draw_one(0, which);
  if (which == 0) l.sflag2 = on ? 1 : 0;
  else l.sflag3 = on ? 1 : 0;
  lyr_put(l);
  if (on) grid_draw_one(1, which);
}

std::string Padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// With digitsAsKeys a typed digit comes back as a key instead of starting
// a point typed from the reference point.
int32_t AskKey(GridMenuState& r, int32_t prompt, int32_t pickMode, bool digitsAsKeys = false) {
  int32_t next = kResultDone;
  lblson1();
  wrtmsgi(prompt, true);
  setcallflag(0);
  callGetpoint(pickMode, &r.request.pick, 0, &next);
  if (digitsAsKeys) r.request.pick.directKeys = 1;
  return next;
}

int32_t Show(GridMenuState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionGrids);
  const LyrRecord l = Current();
  switch (r.step) {
    case kGridMain:
      Lblsinit();
      lblsetti(1, 112, l.sflag1 != 0);
      lblsetti(2, 110, l.sflag2 != 0);
      lblsetti(3, 332, l.sflag3 != 0);
      Lblseti(5, 561);
      Lblseti(10, 203);
      Lblseti(11, 106);
      Lblseti(12, 108);
      Lblseti(20, kLabelExit);
      return AskKey(r, 577, 5);
    case kGridChoose:
      Lblsinit();
      Lblseti(1, 116);
      Lblseti(2, 115);
      Lblseti(3, 334);
      Lblseti(20, kLabelExit);
      return AskKey(r, 1391, 5);
    case kGridPreset: {
      Lblsinit();
      const int32_t n = std::clamp(ValueList2.count, 0, kPresetMax);
      for (int32_t i = 0; i < n; ++i) Lblset(i + 1, Padded(cvdisst(ValueList2.values[i]), 8), "");
      Lblseti(19, 243);
      Lblseti(20, kLabelExit);
      const int32_t prompts[] = {575, 576, 786};
      return AskKey(r, prompts[r.grid], 5, true);
    }
    case kGridTypedX:
      r.spacing = Spacing(l, r.grid);
      callGetDis_r(270, &r.spacing.x, 1, &next, &r.request.dis);
      return next;
    case kGridTypedY:
      callGetDis_r(574, &r.spacing.y, 1, &next, &r.request.dis);
      return next;
    case kGridDivisions:
      r.divisions = l.sint == 0 ? 4 : l.sint;
      callGetint_r(271, &r.divisions, 3, 1, &next, &r.request.integer);
      return next;
    case kGridAngle: {
      SetSavevarBaseAngle(0);
      double a = l.sreal;
      if (Mirrored()) a = kTwoPi - a;
      r.angle = AngNorm1(a);
      callGetang_r(r.anglePrompt, &r.angle, 0, &next, &r.request.dis);
      return next;
    }
    case kGridOrigin:
      Lblsinit();
      Lblseti(20, kLabelExit);
      wrtlvli(108);
      return AskKey(r, 253, 0);
    case kGridView:
      callGlobalesc(r.request.pick.key, &r.request.escape, &next);
      return next;
    default:
      SetSavevarBaseAngle(r.savedAngleBase);
      setcallflag(r.savedInput);
      r.step = kGridDone;
      return kResultDone;
  }
}

void OnMain(GridMenuState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind != 2) return;
  const int32_t key = p.key;
  if (Key(key, 1)) {
    LyrRecord l = Current();
    l.sflag1 = l.sflag1 ? 0 : 1;
    lyr_put(l);
    wrtstat();
    wrterri(l.sflag1 ? 140 : 141, true);
  } else if (Key(key, 2)) {
    ToggleGrid(0);
  } else if (Key(key, 3)) {
    ToggleGrid(1);
  } else if (Key(key, 5)) {
    r.step = kGridChoose;
  } else if (Key(key, 10)) {
    r.step = kGridDivisions;
  } else if (Key(key, 11)) {
    r.anglePrompt = 260;
    r.step = kGridAngle;
  } else if (Key(key, 12)) {
    r.oldOrigin = Current().settingA;
    r.step = kGridOrigin;
  } else if (key == kKeyExitCode) {
    r.step = kGridDone;
  } else if (!Key(key, 7) && !Key(key, 14) && !Key(key, 15)) {
    r.step = kGridView;
  }
}

void Continue(GridMenuState& r) {
  const PointRequest& p = r.request.pick;
  switch (r.step) {
    case kGridMain: OnMain(r); break;
    case kGridChoose:
      if (p.kind != 2) break;
      for (int32_t i = 0; i < 3; ++i)
        if (Key(p.key, i + 1)) {
          r.grid = i;
          r.step = kGridPreset;
        }
      if (p.key == kKeyExitCode) r.step = kGridMain;
      break;
    case kGridPreset: {
      if (p.kind != 2) break;
      const int32_t n = std::clamp(ValueList2.count, 0, kPresetMax);
      for (int32_t i = 0; i < n; ++i)
        if (Key(p.key, i + 1)) SetSpacing(r.grid, ValueList2.values[i], ValueList2.values[i]);
      if (Key(p.key, 19)) {
        r.step = kGridTypedX;
      } else if (p.key >= '0' && p.key <= '9') {
        // A value typed over the list is the typed spacing, begun.
        r.step = kGridTypedX;
        keyqueue_push(p.key);
      } else if (p.key == kKeyExitCode) {
        r.step = kGridChoose;
      }
      break;
    }
    case kGridTypedX:
      // The y spacing starts as the x just typed: a square grid by Enter.
      r.spacing.y = r.spacing.x;
      r.step = std::isfinite(r.spacing.x) ? kGridTypedY : kGridChoose;
      break;
    case kGridTypedY:
      if (std::isfinite(r.spacing.x) && std::isfinite(r.spacing.y)) SetSpacing(r.grid, r.spacing.x, r.spacing.y);
      r.step = kGridChoose;
      break;
    case kGridDivisions: {
      LyrRecord l = Current();
      int32_t d = r.divisions == 0 ? 4 : r.divisions;
      if (d > kGridDivisionsMax) {
        wrterri(kMsgGridDivisionsTooMany, true);
        d = 36;
      } else if (d > 0) {
        std::string s;
        strcpyi(s, kShortMax, 273);
        strappend(s, kShortMax, cvangstx(true, false, kTwoPi / d));
        strappend(s, kShortMax, ".");
        wrterr(s, true);
      } else {
        d = l.sint;
      }
      l.sint = d;
      lyr_put(l);
      r.step = kGridMain;
      break;
    }
    case kGridAngle: {
      SetSavevarBaseAngle(r.savedAngleBase);
      double a = r.angle;
      if (!std::isfinite(a)) {
        r.step = kGridMain;
        break;
      }
      if (Mirrored()) a = kTwoPi - a;
      a = GridAngleNorm(a);
      if (a < 0 || a > kHalfPi) {
        wrterri(kMsgGridAngleRefused, true);
        r.anglePrompt = -260;
        break;
      }
      LyrRecord l = Current();
      if (a != l.sreal) {
        grid_draw(0);
        l.sreal = a;
        lyr_put(l);
        grid_draw(1);
      }
      r.step = kGridMain;
      break;
    }
    case kGridOrigin:
      if (p.kind == 0) {
        LyrRecord l = Current();
        l.settingA = r.oldOrigin;
        lyr_put(l);
        grid_draw(0);
        l.settingA = PickedPoint(p);
        lyr_put(l);
        grid_draw(1);
        r.step = kGridMain;
      } else if (p.key == kKeyExitCode) {
        r.step = kGridMain;
      }
      break;
    case kGridView: r.step = kGridMain; break;
    default: r.step = kGridDone; break;
  }
}

}  // namespace

double GridAngleNorm(double a) {
  a = AngNorm1(a);
  if (a > kHalfPi) {
    // Quarter turns come off while the angle is above one: a whole number
    // of them ends on a quarter turn, not on 0.
    a = std::fmod(a, kHalfPi);
    if (a == 0) a = kHalfPi;
  }
  return a;
}

int32_t GridMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(GridMenuState));
    return kResultDone;
  }
  GridMenuState& r = OwnRecord<GridMenuState>(record);
  if (action == kActionEnter) {
    r.savedInput = in_flag_get();
    r.savedAngleBase = SavevarBaseAngle();
    r.anglePrompt = 260;
    r.step = kGridMain;
  } else if (action == kActionCancel) {
    r.step = kGridDone;
  } else {
    setcallflag(r.savedInput);
    Continue(r);
  }
  return Show(r);
}

// Sub-state 1 waits for a key; a command entered from it comes back here
// (sub-state 2) and the page shows again.
int32_t GeomMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(GeomMenuState));
    return kResultDone;
  }
  GeomMenuState& r = OwnRecord<GeomMenuState>(record);
  int32_t next = kResultDone;
  if (action == kActionEnter) {
    r.step = 1;
  } else if (action == kActionCancel) {
    return kResultDone;
  } else if (r.step == 2) {
    r.step = 1;
  } else {
    const int32_t key = r.request.KeyCode;
    r.step = 2;
    if (Key(key, 1)) {
      menuDivide(&next);
    } else if (Key(key, 2)) {
      menuIntrsect(&next);
    } else if (Key(key, 3)) {
      callMenu551(&next);
    } else if (Key(key, 4)) {
      menuTangents(&next);
    } else if (key == kKeyExitCode) {
      return kResultDone;
    } else {
      r.step = 1;
    }
    if (r.step == 2) return next;
  }
  wrtlvli(616);
  Lblsinit();
  Lblseti(1, 67);
  Lblseti(2, 69);
  Lblseti(3, 583);
  Lblseti(4, 541);
  Lblseti(20, kLabelExit);
  lblson1();
  wrtmsgi(1368, true);
  callGetesc(0, &r.request, &next);
  return next;
}

void RegisterGridMenuStates() {
  RegisterStateProc(kMenuGrids, &GridMenu);
  RegisterStateProc(kMenuGeom, &GeomMenu);
}

}  // namespace krvn
