#include "core/math_constants.h"
#include "edit2d/settings_menu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "edit2d/edit_common.h"
#include "edit2d/unit_lists.h"
#include "commands/selection.h"
#include "commands/point3d_entry.h"
#include "commands/active_drawing.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

constexpr int32_t kEntDimensionKind = 10;

bool Key(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }

// A flag flipped with its pair of messages; the new value is returned.
bool Flip(bool value, void (*set)(bool), int32_t msgOn, int32_t msgOff) {
  bool v = value;
  msgtoggle(v, msgOn, msgOff);
  set(v);
  return v;
}

// ---- menu 100 ---------------------------------------------------------------------------------

enum : int32_t {
  kSetDone = 0,
  kSetPage = 1,
  kSetOrigin = 2,
  kSetAperture = 10,
  kSetGridMin,
  kSetPanStep,
  kSetPush,
  kSetAutosave,
  kSetCursorWidth,
  kSetCursorSize,
  kSetZOffset,
  kSetGlobal,
  kSetSubMenu,
};

bool NoTextScale() { return Read_Ini_Bool("General", "No Text Scale", false); }

int32_t ShowSettings(SettingsMenuState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kSetPage:
      wrtlvli(2);
      Lblsinit();
      Lblseti(1, 70);
      Lblseti(2, 78);
      Lblseti(3, 474);
      Lblseti(4, 346);
      Lblseti(5, 72);
      Lblseti(6, 73);
      Lblseti(7, 75);
      Lblseti(9, 250);
      lblsetti(10, 1600, !SavevarNoDimTextPreview());
      lblsetti(11, 71, SavevarPickMarker());
      lblsetti(12, 1595, SavevarWideCursor());
      lblsetti(13, 74, SavevarFullWindowCursor());
      lblsetti(14, 608, SavevarSignedReadout());
      lblsetti(15, 1570, SavevarZReadoutRelative());
      lblsetti(16, 17, SavevarFixedRefOn());
      lblsetti(17, 641, SavevarGridAngleAngles());
      if (!NoTextScale()) lblsetti(18, 495, SavevarPaperSizes());
      lblsetti(19, 1206, SavevarLayerZ());
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsgi(183, true);
      callGetpoint(5, &r.request.pick, 0, &next);
      setcallflag(0);
      return next;
    case kSetOrigin:
      Lblsinit();
      Lblseti(1, 414);
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsgi(538, true);
      callGetpoint(5, &r.request.pick, 0, &next);
      return next;
    case kSetAperture:
      r.cell = SavevarPickBoxHalfSize();
      callGetint_r(188, &r.cell, 3, 1, &next, &r.request.integer);
      return next;
    case kSetGridMin:
      r.cell = SavevarGridMinPixels();
      callGetint_r(202, &r.cell, 3, 1, &next, &r.request.integer);
      return next;
    case kSetPanStep:
      // Asked as a percentage of the window.
      r.real = SavevarPanStep() * 100.0;
      callGetReal_r(203, 3, &r.real, 1, &next, &r.request.real);
      return next;
    case kSetPush:
      r.real = RgbPush.displayFraction;
      callGetReal_r(203, 3, &r.real, 1, &next, &r.request.real);
      return next;
    case kSetAutosave:
      r.cell = SavevarAutosaveInterval();
      callGetint_r(643, &r.cell, 5, 1, &next, &r.request.integer);
      return next;
    case kSetCursorWidth:
      r.cell = SavevarWideCursorWidth();
      callGetint_r(6706, &r.cell, 1, 1, &next, &r.request.integer);
      return next;
    case kSetCursorSize:
      r.cell = SavevarCursorSize();
      callGetint_r(915, &r.cell, 4, 1, &next, &r.request.integer);
      return next;
    case kSetZOffset:
      r.real = SavevarZStep();
      callGetDis_r(6461, &r.real, 0, &next, &r.request.dis);
      return next;
    case kSetGlobal:
      callGlobalesc(r.cell, &r.request.escape, &next);
      return next;
    default:
      r.step = kSetDone;
      setcallflag(r.savedInput);
      return kResultDone;
  }
}

void SettingsKey(SettingsMenuState& r, int32_t key, int32_t* next) {
  if (Key(key, 1)) {
    *next = kMenuPassword;
  } else if (Key(key, 2)) {
    *next = kMenuUnits;
  } else if (Key(key, 3)) {
    *next = kMenuAngles;
  } else if (Key(key, 4)) {
    *next = 103;
  } else if (Key(key, 5)) {
    r.step = kSetAperture;
  } else if (Key(key, 6)) {
    r.step = kSetGridMin;
  } else if (Key(key, 7)) {
    r.step = kSetPanStep;
  } else if (Key(key, 8)) {
    r.step = kSetPush;
  } else if (Key(key, 9)) {
    r.step = kSetAutosave;
  } else if (Key(key, 10)) {
    // The label shows on while the preview is on: the message says what
    // the byte became.
    Flip(SavevarNoDimTextPreview(), &SetSavevarNoDimTextPreview, 7084, 7085);
  } else if (Key(key, 11)) {
    Flip(SavevarPickMarker(), &SetSavevarPickMarker, 200, 201);
  } else if (Key(key, 12)) {
    SetSavevarWideCursor(!SavevarWideCursor());
    if (SavevarWideCursor()) r.step = kSetCursorWidth;
  } else if (Key(key, 13)) {
    SetSavevarFullWindowCursor(!SavevarFullWindowCursor());
    if (!SavevarFullWindowCursor()) r.step = kSetCursorSize;
  } else if (Key(key, 14)) {
    Flip(SavevarSignedReadout(), &SetSavevarSignedReadout, 1329, 1330);
  } else if (Key(key, 15)) {
    if (Flip(SavevarZReadoutRelative(), &SetSavevarZReadoutRelative, 1353, 1354)) r.step = kSetZOffset;
    else RemoveZOffset();
  } else if (Key(key, 16)) {
    SetSavevarFixedRefOn(!SavevarFixedRefOn());
    if (SavevarFixedRefOn()) {
      SetSavevarFixedRefPoint(getrefpnt());
      r.step = kSetOrigin;
    } else {
      SetSavevarFixedRefPoint(point{0, 0, 0});
      wrterri(540, true);
    }
  } else if (Key(key, 17)) {
    Flip(SavevarGridAngleAngles(), &SetSavevarGridAngleAngles, 1582, 1583);
  } else if (Key(key, 18)) {
    if (!NoTextScale()) Flip(SavevarPaperSizes(), &SetSavevarPaperSizes, 6459, 6460);
  } else if (Key(key, 19)) {
    if (Flip(SavevarLayerZ(), &SetSavevarLayerZ, 4336, 4337)) {
      LyrRecord l;
      lyr_fetchcurr(l);
      AtrRecord a;
      if (atr_findin(AddrSpaceFromId(l.space), l.atrfirst, kLyrAtrZ, a)) {
        const point z = a.value.pntVal;
        SetSavevarZBase(z.x);
        SetSavevarZHeight(z.y);
        wrtcoords();
      } else {
        lyr_putz(l, false, SavevarZBase(), SavevarZHeight());
      }
    }
  } else if (key == kKeyExitCode) {
    r.step = kSetDone;
  } else {
    r.cell = key;
    r.step = kSetGlobal;
  }
}

// After a value prompt: whatever ended it, the value goes through its
// checks and the page shows again.
void SettingsValue(SettingsMenuState& r) {
  switch (r.step) {
    case kSetAperture: SetSavevarPickBoxHalfSize(r.cell); break;
    case kSetGridMin: SetSavevarGridMinPixels(r.cell); break;
    case kSetPanStep: {
      double f = r.real / 100.0;
      if (!std::isfinite(f) || f <= 0) f = 0.2;
      else if (f > 1) f = 1.0;
      SetSavevarPanStep(f);
      break;
    }
    case kSetPush:
      if (std::isfinite(r.real)) RgbPush.displayFraction = r.real;
      PaletteAdjustToCanvas();
      SetDrawingChanged(64, false);
      MyBitBlast();
      break;
    case kSetAutosave:
      SetSavevarAutosaveInterval(r.cell);
      Write_Ini_Integer("General", "Autosave Interval", r.cell);
      Shell().SetAutoSaveIntervals(r.cell);
      break;
    case kSetCursorWidth:
      if (r.cell >= 2 && r.cell <= 9) SetSavevarWideCursorWidth(r.cell);
      break;
    case kSetCursorSize: SetSavevarCursorSize(std::max(1, r.cell)); break;
    case kSetZOffset: {
      const double z = std::isfinite(r.real) ? r.real : SavevarZStep();
      SetSavevarZStep(z);
      SetSavevarZBase(SavevarZBase() + z);
      SetSavevarZHeight(SavevarZHeight() + z);
      lyr_reapplyz();
      wrtcoords();
      break;
    }
    default: break;
  }
  r.step = kSetPage;
}

void SettingsOrigin(SettingsMenuState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    SetSavevarFixedRefPoint(PickedPoint(p));
    wrterri(539, true);
  } else if (Key(p.key, 1)) {
    SetSavevarFixedRefPoint(point{0, 0, 0});
    wrterri(539, true);
  } else if (p.key == kKeyExitCode) {
    SetSavevarFixedRefOn(false);
    SetSavevarFixedRefPoint(point{0, 0, 0});
    wrterri(540, true);
  } else {
    wrterri(0, true);
  }
  r.step = kSetPage;
}

// ---- menu 101 ---------------------------------------------------------------------------------

enum : int32_t { kUnitsDone = 0, kUnitsPage = 1, kUnitsPlaces = 2, kUnitsSubPage = 3 };

constexpr int32_t kUnitOfKey[11] = {0, 1, 2, 4, 5, 8, 3, 6, 7, 9, 10};
constexpr int32_t kUnitLabel[11] = {83, 84, 85, 446, 447, 592, 86, 553, 552, 990, 991};

bool Metric(int32_t unit) { return unit == 3 || (unit >= 6 && unit <= 10); }
bool FractionUnit(int32_t unit) { return unit == 0 || unit == 4; }

// The rounding value follows the change between inch and metric units, in
// whole steps for inches.
double ConvertRounding(double value, int32_t oldUnit, int32_t newUnit) {
  if (Metric(oldUnit) && !Metric(newUnit)) return std::nearbyint(value * 0.79375);
  if (!Metric(oldUnit) && Metric(newUnit)) return value / 0.79375;
  return value;
}

// A change of the distance format with the shown dimensions redrawn in it.
template <typename Change>
void InDimensionBracket(Change change) {
  RedrawDimensions(true);
  change();
  RedrawDimensions(false);
}

}  // namespace

// A unit-type key shows its type in the on style while that type is the
// drawing's.
void UnitKeyLabel(int32_t key) {
  if (key < 1 || key > 11) return;
  lblsetti(key, kUnitLabel[key - 1], kUnitOfKey[key - 1] == SavevarUnitSystem());
}

void LabelUnitKeys() {
  const int32_t unit = SavevarUnitSystem();
  Lblsinit();
  for (int32_t k = 1; k <= 11; ++k) UnitKeyLabel(k);
  if (unit != 9 && unit != 10) {
    lblsetti(12, 554, !SavevarNoUnitMarks());
    lblsetti(13, 657, !SavevarFixedDecimals());
    if (SavevarFixedDecimals()) Lblseti(14, 658);
  } else if (unit == 10) {
    Lblseti(12, 1575);
  }
  if (FractionUnit(unit)) {
    lblsetti(15, 993, SavevarStackedFractions());
    const double factors[4] = {1.0, 2.0, 4.0, 8.0};
    const int32_t labels[4] = {1264, 1265, 1266, 1267};
    for (int32_t i = 0; i < 4; ++i) lblsetti(16 + i, labels[i], SavevarFractionFactor() == factors[i]);
  }
  Lblseti(20, kLabelExit);
}

namespace {

int32_t ShowUnits(UnitsMenuState& r) {
  int32_t next = kResultDone;
  wrtlvli(78);
  switch (r.step) {
    case kUnitsPage:
      LabelUnitKeys();
      lblson1();
      wrtmsgi(194, true);
      callGetesc(0, &r.keys, &next);
      return next;
    case kUnitsPlaces:
      r.cell = SavevarDecimalPlaces();
      callGetint_r(4321, &r.cell, 2, 1, &next, &r.integer);
      return next;
    case kUnitsSubPage:
      Lblsinit();
      lblsetti(10, 1576, !SavevarThousandsComma());
      lblsetti(12, 1577, SavevarThousandsComma());
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsgi(6485, true);
      callGetesc(0, &r.keys, &next);
      return next;
    default: r.step = kUnitsDone; return kResultDone;
  }
}

void UnitsKey(UnitsMenuState& r) {
  const int32_t key = r.keys.KeyCode;
  const int32_t unit = SavevarUnitSystem();
  if (r.step == kUnitsSubPage) {
    if (Key(key, 10) || Key(key, 12)) InDimensionBracket([&] { SetSavevarThousandsComma(Key(key, 12)); });
    else if (key == kKeyExitCode) r.step = kUnitsPage;
    return;
  }
  for (int32_t k = 0; k < 11; ++k) {
    if (!Key(key, k + 1)) continue;
    const int32_t chosen = kUnitOfKey[k];
    if (chosen != unit) {
      InDimensionBracket([&] {
        SetSavevarUnitSystem(chosen);
        SetSvRoundOffIncrement(ConvertRounding(SvRoundOffIncrement(), unit, chosen));
      });
      TakeUnitFamilyLists(unit, chosen);
    }
    ShowUnitType();
    return;
  }
  if (Key(key, 12)) {
    if (unit == 10) {
      r.step = kUnitsSubPage;
    } else if (unit != 9) {
      InDimensionBracket([] {
        bool v = SavevarNoUnitMarks();
        msgtoggle(v, 1168, 1167);
        SetSavevarNoUnitMarks(v);
      });
    }
  } else if (Key(key, 13)) {
    SetSavevarFixedDecimals(!SavevarFixedDecimals());
    if (SavevarFixedDecimals()) ShowDecimalPlaces();
    else wrterri(1614, true);
    wrtcoords();
  } else if (Key(key, 14)) {
    if (SavevarFixedDecimals()) r.step = kUnitsPlaces;
  } else if (Key(key, 15)) {
    if (FractionUnit(unit))
      InDimensionBracket([] { Flip(SavevarStackedFractions(), &SetSavevarStackedFractions, 2828, 2829); });
  } else if (key >= kKeyShiftF1 + 5 && key <= kKeyShiftF1 + 8) {
    const double factors[4] = {1.0, 2.0, 4.0, 8.0};
    if (FractionUnit(unit))
      InDimensionBracket([&] { SetSavevarFractionFactor(factors[key - kKeyShiftF1 - 5]); });
  } else if (key == kKeyExitCode) {
    r.step = kUnitsDone;
  }
}

// ---- menu 102 ---------------------------------------------------------------------------------

enum : int32_t { kAnglesDone = 0, kAnglesPage = 1, kAnglesFirst = 2, kAnglesSecond = 3 };

int32_t AngleTypeMessage(int32_t type) {
  switch (type) {
    case 0:
    case 2: return 1111;
    case 1: return 1112;
    case 3: return 1755;
    case 4: return 1756;
    case 5: return 1757;
    default: return 0;
  }
}

std::string PointPrompt(int32_t first) {
  const int32_t type = SavevarAngleType();
  std::string s = msg_get(first);
  if (type == 1) {
    s += msg_get(50);
    s += msg_get(924);
  } else {
    s += msg_get(58);
    s += msg_get(type == 4 ? 60 : type == 5 ? 61 : 59);
  }
  return s;
}

int32_t ShowAngles(AnglesMenuState& r) {
  int32_t next = kResultDone;
  const int32_t type = SavevarAngleType();
  switch (r.step) {
    case kAnglesPage:
      Lblsinit();
      lblsetti(1, 475, type == 0);
      lblsetti(2, 476, type == 1);
      lblsetti(3, 530, type == 3);
      lblsetti(4, 498, type == 4);
      lblsetti(5, 497, type == 5);
      Lblseti(7, 549);
      if (type != 1) lblsetti(10, 682, SavevarAnglesClockwise());
      Lblseti(11, 501);
      Lblseti(20, kLabelExit);
      lblson1();
      if (!r.justChanged) wrterri(AngleTypeMessage(type), true);
      wrtlvli(474);
      wrtmsgi(1113, true);
      callGetesc(0, &r.request.keys, &next);
      return next;
    case kAnglesFirst:
    case kAnglesSecond:
      Lblsinit();
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsg(PointPrompt(r.step == kAnglesFirst ? 56 : 57), true);
      if (r.step == kAnglesSecond) {
        Cursor().ref_point = r.first;
        drag_mode_set(-51, 0);
      }
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    default: r.step = kAnglesDone; return kResultDone;
  }
}

void AnglesContinue(AnglesMenuState& r) {
  if (r.step == kAnglesPage) {
    const int32_t key = r.request.keys.KeyCode;
    r.justChanged = 0;
    if (Key(key, 1)) {
      SetSavevarAngleType(0);
    } else if (Key(key, 2)) {
      SetSavevarAngleType(1);
      SetSavevarBaseAngle(kPi / 2);
    } else if (Key(key, 3)) {
      SetSavevarAngleType(3);
    } else if (Key(key, 4)) {
      SetSavevarAngleType(4);
    } else if (Key(key, 5)) {
      SetSavevarAngleType(5);
    } else if (Key(key, 7)) {
      SetSavevarAngleType(0);
      SetSavevarAnglesClockwise(true);
      SetSavevarBaseAngle(kPi / 2);
      wrterri(1142, true);
      r.justChanged = 1;
    } else if (Key(key, 10)) {
      if (SavevarAngleType() != 1) {
        Flip(SavevarAnglesClockwise(), &SetSavevarAnglesClockwise, 54, 55);
        r.justChanged = 1;
      }
    } else if (Key(key, 11)) {
      r.step = kAnglesFirst;
    } else if (key == kKeyExitCode) {
      r.step = kAnglesDone;
    }
    return;
  }
  const PointRequest& p = r.request.pick;
  if (r.step == kAnglesSecond) drag_mode_set(0, 0);
  if (p.kind == 0) {
    const point at = PickedPoint(p);
    if (r.step == kAnglesFirst) {
      r.first = at;
      r.step = kAnglesSecond;
    } else {
      SetSavevarBaseAngle(std::atan2(at.y - r.first.y, at.x - r.first.x));
      r.step = kAnglesPage;
    }
  } else if (p.key == kKeyExitCode) {
    r.step = r.step == kAnglesSecond ? kAnglesFirst : kAnglesPage;
  }
}

}  // namespace

void RedrawDimensions(bool erase) {
  if (!SavevarDimensionsShown()) return;
  PipeCtx c;
  pipe_draw(c);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 1);
  mode_enttype(m, kEntDimensionKind);
  TimeTrackStart();
  lgl_addr addr;
  EntRecord e;
  for (ent_first(addr, m); ent_get(e, addr, false);) {
    ent_next(addr, e, m);
    draw_ent_pipe(c, e, erase ? 0 : 1, true);
    if (brkchk()) break;
  }
  TimeTrackStop();
}

void ShowUnitType() {
  constexpr int32_t messages[11] = {190, 191, 192, 193, 1165, 1166, 1164, 1081, 1238, 2826, 2827};
  const int32_t unit = SavevarUnitSystem();
  wrterri(unit >= 0 && unit <= 10 ? messages[unit] : 0, true);
  wrtcoords();
}

void ShowDecimalPlaces() {
  std::string s = msg_get(1624);
  s += cvintst(SavevarDecimalPlaces());
  s += msg_get(1625);
  wrterr(s, true);
}

void RemoveZOffset() {
  SetSavevarZBase(SavevarZBase() - SavevarZStep());
  SetSavevarZHeight(SavevarZHeight() - SavevarZStep());
  wrtcoords();
}

int32_t SettingsMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SettingsMenuState));
    return kResultDone;
  }
  SettingsMenuState& r = OwnRecord<SettingsMenuState>(record);
  if (action == kActionEnter) {
    r.step = kSetPage;
    r.savedInput = in_flag_get();
  } else if (action == kActionCancel) {
    r.step = kSetDone;
  } else if (r.step == kSetPage) {
    const PointRequest& p = r.request.pick;
    if (p.kind == 2) {
      int32_t next = kResultDone;
      SettingsKey(r, p.key, &next);
      // A sub-menu comes back to this page.
      if (next != kResultDone) {
        r.step = kSetSubMenu;
        return next;
      }
    }
  } else if (r.step == kSetOrigin) {
    SettingsOrigin(r);
  } else if (r.step == kSetSubMenu || r.step == kSetGlobal) {
    r.step = kSetPage;
  } else {
    SettingsValue(r);
  }
  return ShowSettings(r);
}

int32_t UnitsMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(UnitsMenuState));
    return kResultDone;
  }
  UnitsMenuState& r = OwnRecord<UnitsMenuState>(record);
  if (action == kActionEnter) {
    r.step = kUnitsPage;
    ShowUnitType();
  } else if (action == kActionCancel) {
    r.step = kUnitsDone;
  } else if (r.step == kUnitsPlaces) {
    SetSavevarDecimalPlaces(std::clamp(r.cell, 0, 12));
    ShowDecimalPlaces();
    wrtcoords();
    r.step = kUnitsPage;
  } else {
    UnitsKey(r);
  }
  return ShowUnits(r);
}

int32_t AnglesMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(AnglesMenuState));
    return kResultDone;
  }
  AnglesMenuState& r = OwnRecord<AnglesMenuState>(record);
  if (action == kActionEnter) {
    r.step = kAnglesPage;
    r.justChanged = 0;
  } else if (action == kActionCancel) {
    r.step = kAnglesDone;
  } else {
    AnglesContinue(r);
  }
  return ShowAngles(r);
}

void RegisterSettingsMenuStates() {
  RegisterStateProc(kMenuSettings, &SettingsMenu);
  RegisterStateProc(kMenuUnits, &UnitsMenu);
  RegisterStateProc(kMenuAngles, &AnglesMenu);
}

}  // namespace krvn
