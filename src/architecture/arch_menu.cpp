#include "architecture/arch_menu.h"

#include <cmath>
#include <cstring>
#include <string>

#include "architecture/arch_menu_settings.h"
#include "architecture/cutout.h"
#include "architecture/opening.h"
#include "architecture/opening_command.h"
#include "architecture/wall_edit_menu.h"
#include "architecture/wall_edges.h"
#include "architecture/walls.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/drawing_texts.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "commands/entity_highlight.h"
#include "database/upcalls.h"
#include "styles/arch/style_objects.h"
#include "architecture/wall_types_dialog.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "commands/active_drawing.h"
#include "style_tables/linetypes/line_type_table.h"
#include "commands/display_switches.h"
#include "core/numbers.h"

namespace krvn {

namespace {

constexpr int32_t kHeading = 34;
constexpr int32_t kHeadingSmart = 1315;
constexpr int32_t kHeadingRefit = 1547;
constexpr int32_t kPromptMenu = 579;
constexpr int32_t kPromptRefitWall = 5818;
constexpr int32_t kPromptRefitOpenings = 5819;
constexpr int32_t kMsgWallsOff = 152;
constexpr int32_t kMenuSmartDoor = 4004;
constexpr int32_t kMenuSmartWindow = 4015;
constexpr int32_t kMenuCutWall = 392;
constexpr int32_t kMenuLineWindows = 393;
constexpr int32_t kMenuDoorSwing = 394;
constexpr int32_t kMenuStyleReplace = 4031;
constexpr int32_t kMenuColourInput = 508;
constexpr int32_t kNoColour = -1000;

enum : int32_t {
  kEnd = 0,
  kLineMenu = 1,
  kWallWidth = 2,
  kLineSet = 3,
  kLineSetColour = 4,
  kLineSetWeight = 5,
  kLineSetType = 6,
  kCavity1 = 7,
  kCavity2 = 8,
  kCavity3 = 9,
  kCavityMenu = 13,
  kCavityColour = 14,
  kCavityWeight = 15,
  kCavityType = 16,
  kMidMenu = 17,
  kMidColour = 18,
  kMidWeight = 19,
  kMidType = 20,
  kCavitySpacing = 22,
  kMidSpacing = 23,
  kSmartMenu = 31,
  kRefitWall = 37,
  kRefitOpenings = 38,
};

ArchDialogRunner gLineWallDialog = nullptr;
ArchDialogRunner gSmartWallDialog = nullptr;

void RunLineWallDialog() { gLineWallDialog ? gLineWallDialog() : ShowWallTypesDialog(); }
void RunSmartWallDialog() {
  if (gSmartWallDialog)
    gSmartWallDialog();
  else
    Dialogs().StyleManager(kStyleWall);
}

int32_t ModeMenu() { return SmartWallMode() ? kSmartMenu : kLineMenu; }

// ---- the value sub-states ----------------------------------------------------------------------

enum class ValueKind { Distance, Colour, Integer, LineType };

struct ValueRow {
  int32_t subState;
  ValueKind kind;
  int32_t prompt;
  int32_t then;  // 0: the main menu
};

constexpr ValueRow kValues[] = {
    {kWallWidth, ValueKind::Distance, 521, 0},
    {kCavity1, ValueKind::Distance, 2474, 0},
    {kCavity2, ValueKind::Distance, 2475, 0},
    {kCavity3, ValueKind::Distance, 2404, kCavityMenu},
    {kLineSetColour, ValueKind::Colour, 1286, kLineSet},
    {kLineSetWeight, ValueKind::Integer, 1287, kLineSet},
    {kLineSetType, ValueKind::LineType, 2405, kLineSet},
    {kCavityColour, ValueKind::Colour, 2434, kCavityMenu},
    {kCavityWeight, ValueKind::Integer, 2433, kCavityMenu},
    {kCavityType, ValueKind::LineType, 2435, kCavityMenu},
    {kCavitySpacing, ValueKind::Distance, 227, kCavityMenu},
    {kMidColour, ValueKind::Colour, 2430, kMidMenu},
    {kMidWeight, ValueKind::Integer, 2431, kMidMenu},
    {kMidType, ValueKind::LineType, 2432, kMidMenu},
    {kMidSpacing, ValueKind::Distance, 227, kMidMenu},
};

const ValueRow* ValueRowOf(int32_t subState) {
  for (const ValueRow& r : kValues)
    if (r.subState == subState) return &r;
  return nullptr;
}

double DistanceOf(int32_t subState) {
  switch (subState) {
    case kWallWidth: return SavevarWallWidth();
    case kCavity1: return CavityWidth1();
    case kCavity2: return CavityWidth2();
    case kCavity3: return CavityWidth3();
    case kCavitySpacing: return CavityLineSpacing();
    default: return MidLineSpacing();
  }
}

int32_t IntegerOf(int32_t subState) {
  switch (subState) {
    case kLineSetColour: return SavevarFaceColour();
    case kLineSetWeight: return SavevarFaceWeight();
    case kLineSetType: return SavevarFaceLineType();
    case kCavityColour: return CavityLineColor();
    case kCavityWeight: return CavityLineWeight();
    case kCavityType: return CavityLineType();
    case kMidColour: return MidLineColor();
    case kMidWeight: return MidLineWeight();
    default: return MidLineType();
  }
}

// A value from the input states or a macro: widths must be positive,
// spacings not negative, colours a palette entry or a true colour, weights
// and line types in their ranges. Anything else leaves the setting alone.
bool StoreDistance(int32_t subState, double d) {
  if (!std::isfinite(d) || d < 0 || (d == 0 && subState != kCavitySpacing && subState != kMidSpacing)) return false;
  switch (subState) {
    case kWallWidth: SetSavevarWallWidth(d); break;
    case kCavity1: SetCavityWidth1(d); break;
    case kCavity2: SetCavityWidth2(d); break;
    case kCavity3: SetCavityWidth3(d); break;
    case kCavitySpacing: SetCavityLineSpacing(d); break;
    default: SetMidLineSpacing(d); break;
  }
  return true;
}

bool ValidColour(int32_t c) { return (c >= 0 && c <= 255) || (c >= 1000 && c < 1000 + (1 << 24)); }
bool ValidWeight(int32_t w) { return w >= 0 && w <= 255; }
bool ValidLineType(int32_t t) { return t >= 1 && t <= 179; }

bool StoreInteger(int32_t subState, int32_t v) {
  switch (subState) {
    case kLineSetColour: return ValidColour(v) && (SetSavevarFaceColour(v), true);
    case kLineSetWeight: return ValidWeight(v) && (SetSavevarFaceWeight(v), true);
    case kLineSetType: return ValidLineType(v) && (SetSavevarFaceLineType(v), true);
    case kCavityColour: return ValidColour(v) && (SetCavityLineColor(v), true);
    case kCavityWeight: return ValidWeight(v) && (SetCavityLineWeight(v), true);
    case kCavityType: return ValidLineType(v) && (SetCavityLineType(v), true);
    case kMidColour: return ValidColour(v) && (SetMidLineColor(v), true);
    case kMidWeight: return ValidWeight(v) && (SetMidLineWeight(v), true);
    case kMidType: return ValidLineType(v) && (SetMidLineType(v), true);
    default: return false;
  }
}

// ---- the status line ---------------------------------------------------------------------------

std::string LineTypeNameOf(int32_t n) {
  if (n >= 1 && n <= 4) return BuiltinLineTypeName(n);
  line_desc d;
  return GetLineTypeDesc(n, d) ? d.name : std::to_string(n);
}

void AddMsg(std::string& s, int32_t n) { s += msg_get(n); }
void AddDis(std::string& s, double d) { strcat_dis(s, 255, d); }
void AddInt(std::string& s, int32_t v) { strcat_int(s, 255, v); }
void AddColour(std::string& s, int32_t c) {
  std::string name;
  PaletteColorName(name, c);
  s += name;
}

void ShowProperties(std::string& s, int32_t colour, int32_t weight, int32_t type) {
  AddMsg(s, 2446);
  AddColour(s, colour);
  AddMsg(s, 2447);
  AddInt(s, weight);
  AddMsg(s, 2448);
  s += LineTypeNameOf(type);
}

void StatusKind() {
  std::string s;
  if (WallKind() == 3) {
    AddMsg(s, 2450);
    AddDis(s, CavityWidth1());
    AddMsg(s, 2476);
    AddDis(s, CavityWidth2());
    AddMsg(s, 2477);
    AddDis(s, CavityWidth3());
  } else {
    AddMsg(s, 2443);
    AddDis(s, SavevarWallWidth());
  }
  wrterr(s, true);
}

void StatusLines() {
  std::string s;
  if (WallKind() == 3) {
    AddMsg(s, 2478);
    s += " ";
    ShowProperties(s, CavityLineColor(), CavityLineWeight(), CavityLineType());
  } else {
    AddMsg(s, 2449);
    ShowProperties(s, MidLineColor(), MidLineWeight(), MidLineType());
  }
  wrterr(s, true);
}

void StatusLineSet() {
  if (!WallLineSetOn()) return;
  std::string s;
  AddMsg(s, 2444);
  AddMsg(s, 2445);
  strcatlbl(s, 255, WallLineSetMode() ? 604 : 603);
  ShowProperties(s, SavevarFaceColour(), SavevarFaceWeight(), SavevarFaceLineType());
  wrterr(s, true);
}

void StatusSmart() {
  std::string s;
  if (SavevarWallsOn() == 1) {
    AddMsg(s, 1189);
    s += SavevarWallStyle();
  }
  wrterr(s, true);
}

// ---- the smart walls' display switches ---------------------------------------------------------

// Every smart wall on a layer that is on is drawn away with the switch as
// it is, then drawn with the switch at `value`; the switch keeps its value.
void RedrawSmartWalls(bool (*get)(), void (*set)(bool), bool value) {
  const bool saved = get();
  TKVAddrSpace* space = ActiveAddrSpace();
  ForEachEntityOfKind(kEntWall, [&](EntRecord& e) {
    if (!lyr_ontest(e.layer, space)) return;
    set(saved);
    ent_draw_dl(e, 0, false);
    set(value);
    ent_draw_dl(e, 1, false);
  });
  set(saved);
  MyBitBlast();
}

void FlipDisplaySwitch(ArchMenuState& s, bool (*get)(), void (*set)(bool), bool redrawWith, int32_t on,
                       int32_t off) {
  RedrawSmartWalls(get, set, redrawWith);
  set(!get());
  wrterri(get() ? on : off, true);
  SetDrawingChanged(64, false);
  s.redraw = 1;
}

// ---- the keys ----------------------------------------------------------------------------------

void Enter(ArchMenuState& s, int32_t menu) {
  // A command not built yet is not entered: the menu stays.
  if (!RegisteredStateProc(menu)) return;
  s.enterMenu = menu;
}

void WallKindKey(int32_t kind, int32_t msg) {
  SetWallKind(kind);
  if (SavevarWallsOn() == 0) SetSavevarWallsOn(1);
  wrterri(msg, true);
}

int32_t KindMessage() { return WallKind() == 2 ? 2428 : WallKind() == 3 ? 2406 : 2407; }

void FlipSmartMode() {
  SetSmartWallMode(!SmartWallMode());
  wrterri(SmartWallMode() ? -1528 : -1529, true);
}

void LineMenuKey(ArchMenuState& s, int32_t key) {
  const int32_t kind = WallKind();
  switch (key) {
    case kKeyF1:
      SetSavevarWallsOn(SavevarWallsOn() == 1 ? 0 : 1);
      wrterri(SavevarWallsOn() == 1 ? KindMessage() : kMsgWallsOff, true);
      break;
    case kKeyF1 + 1: WallKindKey(1, 2407); break;
    case kKeyF1 + 2: WallKindKey(2, 2428); break;
    case kKeyF1 + 3: WallKindKey(3, 2406); break;
    case kKeyF1 + 4:
      RunLineWallDialog();
      StatusKind();
      break;
    case kKeyF1 + 5: s.subState = kind == 3 ? kCavity1 : kWallWidth; break;
    case kKeyF1 + 6:
      if (kind == 2) s.subState = kMidMenu;
      if (kind == 3) s.subState = kCavity2;
      break;
    case kKeyF1 + 7:
      if (kind == 3) s.subState = kCavityMenu;
      break;
    case kKeyF1 + 8:
      SetWallLineSetOn(!WallLineSetOn());
      if (WallLineSetOn()) s.subState = kLineSet;
      break;
    case kKeyF10: FlipSmartMode(); break;
    case kKeyShiftF1:
      SetWallAlign(0);
      wrterri(1340, true);
      break;
    case kKeyShiftF1 + 1:
      SetWallAlign(3);
      wrterri(1341, true);
      break;
    case kKeyShiftF1 + 2:
      SetWallAlign(1);
      wrterri(522, true);
      break;
    case kKeyShiftF1 + 3:
      SetWallAlign(2);
      wrterri(2427, true);
      break;
    case kKeyShiftF1 + 4:
      if (WallEndMode() != 1) {
        SetWallEndMode(1);
        wrterri(943, true);
      } else {
        SetWallEndMode(0);
        wrterri(944, true);
      }
      break;
    case kKeyShiftF1 + 5:
      if (WallEndMode() == 2) {
        SetWallEndMode(0);
        wrterri(950, true);
      } else {
        SetWallEndMode(2);
        wrterri(951, true);
      }
      break;
    case kKeyShiftF1 + 6: Enter(s, kMenuDoorSwing); break;
    case kKeyShiftF1 + 7: Enter(s, kMenuLineWindows); break;
    case kKeyShiftF1 + 8: Enter(s, kMenuCutWall); break;
    case kKeyExitCode: s.subState = kEnd; break;
    default: break;
  }
}

void SmartMenuKey(ArchMenuState& s, int32_t key) {
  const bool switchesOff = !SvWallDisplaySwitch1() && !SvWallDisplaySwitch2();
  const bool joinKeys = SmartWallOptionA() && !SmartWallOptionB();
  switch (key) {
    case kKeyF1:
      if (SavevarWallsOn() == 1) {
        SetSavevarWallsOn(0);
        wrterri(kMsgWallsOff, true);
      } else {
        SetSavevarWallsOn(1);
      }
      break;
    case kKeyF1 + 1: Enter(s, kMenuWallEdit); break;
    case kKeyF1 + 2: s.subState = kRefitWall; break;
    case kKeyF1 + 4: RunSmartWallDialog(); break;
    case kKeyF1 + 5:
      s.replaceKind = kEntWall;
      Enter(s, kMenuStyleReplace);
      break;
    case kKeyF1 + 6:
      if (switchesOff)
        FlipDisplaySwitch(s, &SvWallDisplaySwitch5, &SetSvWallDisplaySwitch5, true, 5674, 5675);
      break;
    case kKeyF1 + 7:
      switch_wallhatch();
      s.redraw = 1;
      break;
    case kKeyF1 + 8:
      switch_wallfill();
      s.redraw = 1;
      break;
    case kKeyF10: FlipSmartMode(); break;
    case kKeyShiftF1:
      if (!SvWallDisplaySwitch2())
        FlipDisplaySwitch(s, &SvWallDisplaySwitch1, &SetSvWallDisplaySwitch1, !SvWallDisplaySwitch1(), 5027, 5028);
      break;
    case kKeyShiftF1 + 1:
      FlipDisplaySwitch(s, &SvWallDisplaySwitch2, &SetSvWallDisplaySwitch2, !SvWallDisplaySwitch2(), 5536, 5537);
      break;
    case kKeyShiftF1 + 2:
      if (joinKeys) SetSmartWallJoin(SmartWallJoin() == 16 ? 32 : 16);
      break;
    case kKeyShiftF1 + 3:
      if (joinKeys) SetSmartWallJoin(SmartWallJoin() == 8 ? 32 : 8);
      break;
    case kKeyShiftF1 + 4:
      SetSmartWallOptionA(!SmartWallOptionA());
      wrterri(SmartWallOptionA() ? -1524 : -1525, true);
      break;
    case kKeyShiftF1 + 5:
      SetSmartWallOptionB(!SmartWallOptionB());
      wrterri(SmartWallOptionB() ? -1526 : -1527, true);
      break;
    case kKeyShiftF1 + 6: Enter(s, SmartWallMode() ? kMenuSmartDoor : kMenuDoorSwing); break;
    case kKeyShiftF1 + 7: Enter(s, SmartWallMode() ? kMenuSmartWindow : kMenuLineWindows); break;
    case kKeyShiftF1 + 8: Enter(s, SmartWallMode() ? kMenuCutOut : kMenuCutWall); break;
    case kKeyExitCode: s.subState = kEnd; break;
    default: break;
  }
}

void SubMenuKey(ArchMenuState& s, int32_t key) {
  if (key == kKeyExitCode) {
    s.subState = ModeMenu();
    return;
  }
  const int32_t n = key - kKeyF1 + 1;
  switch (s.subState) {
    case kLineSet:
      if (n == 1) SetWallLineSetMode(true);
      if (n == 2) SetWallLineSetMode(false);
      if (n == 4) s.subState = kLineSetColour;
      if (n == 5) s.subState = kLineSetWeight;
      if (n == 6) s.subState = kLineSetType;
      break;
    case kCavityMenu:
      if (n == 1) s.subState = kCavity3;
      if (n == 2) s.subState = kCavityColour;
      if (n == 3) s.subState = kCavityWeight;
      if (n == 4) s.subState = kCavityType;
      if (n == 5) s.subState = kCavitySpacing;
      break;
    default:  // the middle line
      if (n == 1) s.subState = kMidColour;
      if (n == 2) s.subState = kMidWeight;
      if (n == 3) s.subState = kMidType;
      if (n == 4) s.subState = kMidSpacing;
      break;
  }
}

// A value came back: stored when it is one (a line type only when the
// chooser took one), then on to the row's next sub-state.
void ValueBack(ArchMenuState& s, const ValueRow& row) {
  switch (row.kind) {
    case ValueKind::Distance: StoreDistance(row.subState, s.distance); break;
    case ValueKind::Integer: StoreInteger(row.subState, s.integer); break;
    case ValueKind::Colour: StoreInteger(row.subState, s.colour); break;
    case ValueKind::LineType:
      if (s.lineType.answerKind == kChooserTaken) {
        StoreInteger(row.subState, s.answer);
      } else if (s.lineType.answerKind == kChooserPage) {
        s.pageTurn = 1;  // the chooser shows its next page
        return;
      } else if (!(s.lineType.answerKind == kChooserKey && s.answer == kExitKey)) {
        return;  // another key: the chooser asks again
      }
      break;
  }
  s.subState = row.then ? row.then : ModeMenu();
}

void PickWall(ArchMenuState& s) {
  if (s.pick.kind == 2) {
    if (s.pick.key == kKeyExitCode) s.subState = kSmartMenu;
    return;
  }
  point p;
  std::memcpy(&p, s.pick.point, sizeof p);
  ModeRecord m;
  mode_init1(m);
  mode_lyrlocked(m, false);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false)) return;
  if (e.kind != kEntWall) {
    wrterri(kMsgNotAWall, true);
    return;
  }
  s.wall = e;
  hiliteEnt(true, s.wall, true, false, true, true);
  s.subState = kRefitOpenings;
}

void OpeningsChosen(ArchMenuState& s) {
  if (s.select.result == 0) {
    RefitSelectedOpenings(s.wall, s.mode);
    return;
  }
  if (s.select.result != 2) return;
  if (s.select.key == kKeyF10) {
    ClearHighlights();
    s.subState = kRefitWall;
  } else if (s.select.key == kKeyExitCode) {
    ClearHighlights();
    s.subState = kSmartMenu;
  }
}

void Continue(ArchMenuState& s) {
  if (s.fromMenu) {
    s.fromMenu = 0;
    s.subState = ModeMenu();
    if (s.subState == kLineMenu) StatusKind();
    return;
  }
  const int32_t before = s.subState;
  switch (s.subState) {
    case kLineMenu:
    case kSmartMenu:
      if (s.subState == kLineMenu)
        LineMenuKey(s, s.input.KeyCode);
      else
        SmartMenuKey(s, s.input.KeyCode);
      // An answer that chose nothing else shows the menu of the mode, so
      // that F10 changes the face at once.
      if (s.subState == before) {
        s.subState = ModeMenu();
        if (s.subState == kLineMenu) StatusKind();
      }
      return;
    case kLineSet:
    case kCavityMenu:
    case kMidMenu: SubMenuKey(s, s.input.KeyCode); return;
    case kRefitWall: PickWall(s); return;
    case kRefitOpenings: OpeningsChosen(s); return;
    default: break;
  }
  if (const ValueRow* row = ValueRowOf(s.subState)) {
    ValueBack(s, *row);
    if (s.subState == kLineMenu) StatusKind();
  }
}

// ---- what each sub-state shows and asks ---------------------------------------------------------

void LineMenuLabels() {
  const int32_t kind = WallKind();
  Lblsinit();
  lblsetti(1, 238, SavevarWallsOn() == 1);
  lblsetti(2, 917, kind == 1);
  lblsetti(3, 918, kind == 2);
  lblsetti(4, 919, kind == 3);
  Lblseti(5, 942);
  Lblseti(6, kind == 3 ? 920 : 65);
  if (kind == 2) Lblseti(7, 925);
  if (kind == 3) {
    Lblseti(7, 921);
    Lblseti(8, 922);
  }
  lblsetti(9, 602, WallLineSetOn());
  lblsetti(10, 1319, SmartWallMode());
  lblsetti(11, 1139, WallAlign() == 0);
  lblsetti(12, 1138, WallAlign() == 3);
  lblsetti(13, 923, WallAlign() == 1);
  lblsetti(14, 924, WallAlign() == 2);
  lblsetti(15, 404, WallEndMode() == 1);
  lblsetti(16, 406, WallEndMode() == 2);
  Lblseti(17, 66);
  Lblseti(18, 211);
  Lblseti(19, 212);
  lblson1();
}

void SmartMenuLabels() {
  Lblsinit();
  lblsetti(1, 238, SavevarWallsOn() == 1);
  Lblseti(2, 1318);
  Lblseti(3, 1547);
  Lblseti(5, 942);
  Lblseti(6, 1392);
  if (!SvWallDisplaySwitch1() && !SvWallDisplaySwitch2()) lblsetti(7, 1516, SvWallDisplaySwitch5());
  lblsetti(8, 1512, WallDisplaySwitch3());
  lblsetti(9, 1513, WallDisplaySwitch4());
  lblsetti(10, 1319, SmartWallMode());
  if (!SvWallDisplaySwitch2()) lblsetti(11, 1400, !SvWallDisplaySwitch1());
  lblsetti(12, 1496, !SvWallDisplaySwitch2());
  if (SmartWallOptionA() && !SmartWallOptionB()) {
    lblsetti(13, 1335, SmartWallJoin() == 16);
    lblsetti(14, 1336, SmartWallJoin() == 8);
  }
  lblsetti(15, 1321, SmartWallOptionA());
  lblsetti(16, 1322, SmartWallOptionB());
  Lblseti(17, 1316);
  Lblseti(18, 1317);
  Lblseti(19, 1352);
  lblson1();
}

// While the menu waits for its key, clicks draw walls: the input state
// shows its own prompts for the first point, the next point and the side, so
// the message line follows the run instead of keeping the menu's prompt.
int32_t WaitKey(ArchMenuState& s, int32_t prompt) {
  wrtmsgi(prompt, true);
  int32_t next = kResultDone;
  s.input.KeyCode = 0;
  callGetesc(1, &s.input, &next);
  return next;
}

int32_t AskValue(ArchMenuState& s, const ValueRow& row) {
  int32_t next = kResultDone;
  switch (row.kind) {
    case ValueKind::Distance:
      s.distance = DistanceOf(row.subState);
      callGetDis(row.prompt, &s.distance, 0, &s.dis, &next);
      break;
    case ValueKind::Integer:
      s.integer = IntegerOf(row.subState);
      callGetint(row.prompt, &s.integer, 3, 1, &s.intRequest, &next);
      break;
    case ValueKind::Colour:
      // The colour input writes only a colour: until it does the answer is
      // none, so a key that ends it changes nothing. Without the colour
      // input the number is typed.
      if (RegisteredStateProc(kMenuColourInput)) {
        s.colour = kNoColour;
        callGetclr_r(row.prompt, &s.colour, &next, &s.clr);
      } else {
        s.colour = IntegerOf(row.subState);
        callGetint(row.prompt, &s.colour, 8, 1, &s.intRequest, &next);
      }
      break;
    case ValueKind::LineType:
      if (!s.pageTurn) s.requestWord = 0;
      s.pageTurn = 0;
      s.answer = 0;
      Lblsinit();
      lblson1();
      callMenu595(&s.answer, &s.requestWord, row.prompt, 10, &s.lineType, &next);
      break;
  }
  return next;
}

int32_t Ask(ArchMenuState& s) {
  wrtlvli(kHeading);
  if (s.enterMenu) {
    const int32_t menu = s.enterMenu;
    s.enterMenu = 0;
    s.fromMenu = 1;
    // The door, window and cut-wall commands take no argument record: the
    // exported SetArgs refuses a nil one with an error box, so the pointer
    // is cleared here directly.
    if (menu == kMenuStyleReplace)
      SetArgs(&s.replaceKind);
    else if (menu == kMenuCutOut)
      SetArgs(&s.noCutArgument);
    else
      MState().next_args = nullptr;
    return menu;
  }
  switch (s.subState) {
    case kLineMenu:
      LineMenuLabels();
      return WaitKey(s, kPromptMenu);
    case kSmartMenu:
      wrtlvli(kHeadingSmart);
      SmartMenuLabels();
      if (s.redraw)
        s.redraw = 0;
      else
        StatusSmart();
      return WaitKey(s, kPromptMenu);
    case kLineSet:
      wrtlvli(602);
      Lblsinit();
      lblsetti(1, 604, WallLineSetMode());
      lblsetti(2, 603, !WallLineSetMode());
      Lblseti(4, 97);
      Lblseti(5, 96);
      Lblseti(6, 31);
      lblson1();
      StatusLineSet();
      return WaitKey(s, 1290);
    case kCavityMenu:
      wrtlvli(922);
      Lblsinit();
      Lblseti(1, 1133);
      Lblseti(2, 97);
      Lblseti(3, 96);
      Lblseti(4, 31);
      Lblseti(5, 98);
      lblson1();
      StatusLines();
      return WaitKey(s, 2429);
    case kMidMenu:
      wrtlvli(925);
      Lblsinit();
      Lblseti(1, 97);
      Lblseti(2, 96);
      Lblseti(3, 31);
      Lblseti(4, 98);
      lblson1();
      StatusLines();
      return WaitKey(s, 2436);
    case kRefitWall: {
      wrtlvli(kHeadingRefit);
      Lblsinit();
      lblson1();
      wrtmsgi(kPromptRefitWall, true);
      int32_t next = kResultDone;
      callGetpoint(0, &s.pick, 0, &next);
      return next;
    }
    case kRefitOpenings: {
      wrtlvli(kHeadingRefit);
      Lblsinit();
      Lblseti(10, 1548);
      lblson1();
      mode_init(s.mode);
      int32_t next = kResultDone;
      callSelEntsMsg(kPromptRefitOpenings, &s.mode, s.fence, &s.select, &next);
      return next;
    }
    case kEnd:
      ClearHighlights();
      return kResultDone;
    default:
      if (const ValueRow* row = ValueRowOf(s.subState)) return AskValue(s, *row);
      s.subState = ModeMenu();
      return Ask(s);
  }
}

}  // namespace

void SetArchMenuDialogs(ArchDialogRunner lineWalls, ArchDialogRunner smartWalls) {
  gLineWallDialog = lineWalls;
  gSmartWallDialog = smartWalls;
}

int32_t RefitSelectedOpenings(const EntRecord& wallRec, ModeRecord& mode) {
  TKVAddrSpace* space = ActiveAddrSpace();
  auto* wall = space && space->objects ? dynamic_cast<TKVWalls*>(space->objects->ObjectOf(wallRec.addr)) : nullptr;
  if (!wall || wall->points.Count() < 2) return 0;
  mode_lyrlocked(mode, false);
  int32_t count = 0;
  NestedStep step;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (e.kind < kEntDoor || e.kind > kEntCutOut) continue;
    auto* op = dynamic_cast<TKVArchOpening*>(space->objects->ObjectOf(e.addr));
    if (!op || op->points.Count() < 2 || std::memcmp(&op->JoinStamp, &wall->JoinStamp, sizeof op->JoinStamp) != 0)
      continue;
    point p0;
    op->points.GetPoint(0, p0);
    int32_t seg = -1;
    if (!wall->SegmentAt(p0, seg, true)) continue;
    point wa, wb;
    wall->points.GetPoint(seg, wa);
    wall->points.GetPoint(seg + 1, wb);
    ent_draw_dl(e, 0, false);
    point p1;
    op->points.GetPoint(1, p1);
    const double width = std::sqrt(pnt_distsq(p0, p1));
    // Only the plan position follows the wall: the opening keeps its width
    // and its elevation.
    for (int32_t i = 0; i < op->points.Count(); ++i) {
      point q, r;
      op->points.GetPoint(i, q);
      proj_pnt2(q, wa, wb, r);
      op->points.SetPoint(i, point{r.x, r.y, q.z});
    }
    op->points.GetPoint(0, p0);
    op->points.GetPoint(1, p1);
    const double len = std::sqrt(pnt_distsq(p0, p1));
    if (len > 0)
      op->points.SetPoint(1, point{p0.x + (p1.x - p0.x) * width / len, p0.y + (p1.y - p0.y) * width / len, p1.z});
    op->MarkChanged();
    ent_update(e);
    ent_draw_dl(e, 1, false);
    ++count;
  }
  RedrawCutWalls();
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
  return count;
}

int32_t ArchMenu(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ArchMenuState));
    return kResultDone;
  }
  auto& s = *static_cast<ArchMenuState*>(*record);
  switch (action) {
    case kActionEnter:
      std::memset(&s, 0, sizeof s);
      s.subState = ModeMenu();
      StatusKind();
      break;
    case kActionCancel:
      ClearHighlights();
      s.subState = kEnd;
      return kResultDone;
    default: Continue(s); break;
  }
  return Ask(s);
}

void RegisterArchMenu() { RegisterStateProc(kMenuArchitecture, &ArchMenu); }

}  // namespace krvn
