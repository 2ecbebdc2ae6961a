#include "views3d/global_keys.h"

#include <QtGui/QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "commands/request_functions.h"
#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/objsnap_menu.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "edit2d/selset_menu.h"
#include "geometry/vectors.h"
#include "commands/active_drawing.h"
#include "styles/line_type_commands/line_type_command.h"
#include "text/input/input_style.h"
#include "commands/display_switches.h"
#include "views3d/goto_view.h"
#include "commands/point3d_entry.h"
#include "views3d/compass.h"
#include "views3d/oblique_setup.h"
#include "views3d/clip_cube.h"
#include "views3d/perspective_setup.h"
#include "views3d/walk_through.h"
#include "views3d/view_menu.h"
#include "views3d/view_rotation.h"
#include "views3d/view_steps.h"
#include "core/incline_settings.h"

namespace krvn {

namespace {

// ---- numbers ------------------------------------------------------------------------------------

constexpr int32_t kMsgMaxZoomReached = 2174;
constexpr int32_t kMsgMaxZoomText = 2175;
constexpr int32_t kMsgCentrePoint = 21;
constexpr double kWheelFactor = 1.25;
constexpr double kMinViewScale = 1e-5;

constexpr int32_t kKeyResume = 3;
constexpr int32_t kKeyCode347 = 347;
constexpr int32_t kKeyHome = 327;
constexpr int32_t kKeyCentrePick = 375;

constexpr int32_t kMenuZoomExtents = 511;
constexpr int32_t kMenuZoomWindow = 512;
constexpr int32_t kMenuMainCommand = 3003;
constexpr int32_t kMenuIdentify = 533;

// Sub-states of the record.
enum SubState : int32_t {
  kIdle = 0,
  kCentrePick = 1,
  kRedispatch = 2,
  kEntityDistance16 = 3,
  kEntityDistance24 = 4,
  kLayerZBase = 5,
  kLayerHeight = 6,
  kZBase = 7,
  kZHeight = 8,
  kRefPoint = 9,
  kMenu555 = 10,
  kRotationAngle = 11,
  kAltDistance = 12,
  kZoomWindow = 13,
  kObjSnapMenu = 14,
  kTangentsMenu = 16,
  kSelSetMenu = 18,
  kMenu552 = 17,
  kGotoView = 19,
  kMenu425 = 23,
  kMenu600 = 25,
  kDistance154 = 27,
  kIdentify = 31,
  kMenu5011 = 33,
  kZoomExtents = 35,
  kHiddenLineMenu = 39,
  kViewMenu = 26,
  kMenu1075 = 42,
  kRecalcZoomExtents = 46,
  kMainCommand = 100,
  kPersSetUp = 120,
  kObliqueSetUp = 121,
  kSecondPoint = 122,
  kMenu252 = 123,
  kMenu258 = 124,
  kMenu1114 = 125,
  kMenu5016 = 126,
  kMenu5017 = 128,
  kEndsAtOnce = 129,  // codes 350 and 581: a state that asks nothing
  kMenuCode = 130,    // 4000-4100: the code is the next menu
};

// Savevar and Sv offsets the codes switch.
constexpr size_t kSavevarInput312 = 312;
constexpr size_t kSavevarAltInput = 1814;
constexpr size_t kSavevarEntryMode = 1557;
constexpr size_t kSavevarZOffsetOn = 2051;
constexpr size_t kSavevarZOffset = 2052;
constexpr size_t kSavevarZBase = 352;
constexpr size_t kSavevarZHeight = 360;
// The reference point pick (code 534): the pick's own input byte, the
// switch that keeps the reference point, the input mode that asks a second
// point for the cursor angle.
constexpr size_t kSavevarRefPickInput = 1550;
constexpr size_t kSavevarKeepRefPoint = 542;
constexpr size_t kSavevarInputMode = 192;
constexpr int32_t kInputModeAngle = 4;
constexpr int32_t kMenuHiddenLine = 1033;

int32_t g_escapeLevel = 0;
void ResetGlobalKeys() { g_escapeLevel = 0; }
KRVN_GLOBAL_RESET(&ResetGlobalKeys);

bool SequencesAllowed() { return g_escapeLevel < 2; }

double EntPropsDouble(size_t offset) {
  double v = 0.0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&StateRec) + offset, sizeof v);
  return v;
}
void SetEntPropsDouble(size_t offset, double v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&StateRec) + offset, &v, sizeof v);
}

// ---- the rows -----------------------------------------------------------------------------------

struct KeyRow;
using KeyAction = void (*)(GlobalKeyRecord& r, int32_t key, const KeyRow& row);

// One code or a run of codes and what they do; a, b, c are the action's
// arguments.
struct KeyRow {
  int32_t first;
  int32_t last;
  KeyAction action;
  int32_t a;
  int32_t b;
  int32_t c;
};

void Unbuilt(GlobalKeyRecord&, int32_t key, const KeyRow&) { UnbuiltGlobalKey(key); }
MultiViewKeyHandler g_multiViewKeys = nullptr;

void MultiView(GlobalKeyRecord&, int32_t key, const KeyRow&) {
  if (g_multiViewKeys) g_multiViewKeys(key);
}
// row.a minus the code is the style.
void InputStyle(GlobalKeyRecord&, int32_t key, const KeyRow& row) { SetInputStyle(row.a - key); }
// Style 5 while the 3D point entry waits, else 6.
void InputStyleStep(GlobalKeyRecord&, int32_t, const KeyRow&) { SetInputStyle(Point3DEntryOn() ? 5 : 6); }
void Pan(GlobalKeyRecord&, int32_t key, const KeyRow& row) { PanKey(row.a != 0 ? row.a : key); }
void Step(GlobalKeyRecord&, int32_t, const KeyRow& row) { ZoomStep(row.a); }
void Wheel(GlobalKeyRecord&, int32_t, const KeyRow& row) { WheelZoom(row.a * Prefs.WheelDirection); }
void ToScale(GlobalKeyRecord&, int32_t key, const KeyRow& row) { ZoomToScaleIndex(key - row.a); }
void Enter(GlobalKeyRecord& r, int32_t, const KeyRow& row) { r.state = row.a; }
// 534: while the point is picked the input byte takes the pick's own.
void RefPointPick(GlobalKeyRecord& r, int32_t, const KeyRow&) {
  Savevar.Set<uint8_t>(kSavevarInput312, Savevar.Get<uint8_t>(kSavevarRefPickInput));
  r.state = kRefPoint;
}
void MenuCode(GlobalKeyRecord& r, int32_t, const KeyRow&) { r.state = kMenuCode; }
// The letter macro of the code's letter (the code less row.a).
void LetterMacro(GlobalKeyRecord&, int32_t key, const KeyRow& row) { Dialogs().PlayLetterMacro(key - row.a); }
void MainCommand(GlobalKeyRecord& r, int32_t key, const KeyRow& row) {
  // row.a: the number taken off the code; row.b: a fixed command number.
  r.command = row.b != 0 ? row.b : key - row.a;
  r.state = kMainCommand;
}
// The dialog command key: the command its caller made pending.
void PendingCommand(GlobalKeyRecord& r, int32_t, const KeyRow&) {
  r.command = pending_cmd;
  r.state = pending_cmd > 0 ? kMainCommand : r.state;
}
void ViewMode(GlobalKeyRecord&, int32_t, const KeyRow& row) { view_mode_set(row.a); }
void WalkKeys(GlobalKeyRecord&, int32_t key, const KeyRow&) { WalkStepKey(key); }
void ClipKeys(GlobalKeyRecord&, int32_t key, const KeyRow&) { ClipCubeKey(key); }
void ObjectViewerKey(GlobalKeyRecord&, int32_t, const KeyRow&) {
  ScenePreviews().ObjectViewer((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0);
}
void GotoNth(GlobalKeyRecord&, int32_t key, const KeyRow& row) {
  view_gotonth(key - row.a);
  RedrawScaleTableView();
  wrtview();
}
void OpenLinkedView(GlobalKeyRecord&, int32_t, const KeyRow&) { EntityOpenLinkedViewCmd(); }
void Isometric(GlobalKeyRecord&, int32_t, const KeyRow&) { ViewIsometric(); }
// One step of the view-rotation controls about the screen axis a; the first
// code of the pair turns by +step.
void RotateStep(GlobalKeyRecord&, int32_t key, const KeyRow& row) {
  view_rotatestep(row.a, kRotateScreenAxes, key == row.b, RotateStepAngle());
}
// 386 and 391: the projection when one was set up, else its set-up command
// (the oblique one the program does not have yet).
void SetUpProjection(GlobalKeyRecord& r, int32_t key, const KeyRow& row) {
  if (!SvViewModeFlag(row.a)) view_mode_set(row.a);
  else r.state = row.a == kViewPerspective ? kPersSetUp : kObliqueSetUp;
  (void)key;
}
// 2100-2106 and 2108: the display switches of the View menu's Display items,
// in the order of the items.
void DisplaySwitch(GlobalKeyRecord&, int32_t key, const KeyRow&) {
  static void (*const kSwitches[])() = {&switch_text, &switch_hatch,  &switch_weight,    &switch_linetype,
                                        &switch_dim,  &switch_fill,   &switch_imagefill, nullptr,
                                        &switch_ontop};
  const auto flip = kSwitches[key - 2100];
  if (flip) flip();
}
// 2109: the outlines of knock-out areas shown on screen or not; the drawing
// is drawn anew, past its display list, which holds the areas as they were.
void KnockOutOutlines(GlobalKeyRecord&, int32_t, const KeyRow&) {
  constexpr size_t kShowKnockOutOutlines = 1949;
  Savevar.SetFlag(kShowKnockOutOutlines, !Savevar.Flag(kShowKnockOutOutlines));
  dwg_regen_all();
  BlastAll();
}
void IniPreview(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  Write_Ini_Bool("Plot Preview", "DoPreview", row.a != 0);
}

// Byte settings: row.a the offset (negative for Sv), row.b the value, row.c
// the message (0 none).
void SetByte(size_t offset, bool sv, uint8_t v) {
  if (sv) Sv.Set<uint8_t>(offset, v);
  else Savevar.Set<uint8_t>(offset, v);
}
uint8_t GetByte(size_t offset, bool sv) { return sv ? Sv.Get<uint8_t>(offset) : Savevar.Get<uint8_t>(offset); }
void ByteSet(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  const bool sv = row.a < 0;
  SetByte(static_cast<size_t>(sv ? -row.a : row.a), sv, static_cast<uint8_t>(row.b));
  if (row.c != 0) wrterri(row.c, true);
}
void IntSet(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  Savevar.Set<int32_t>(static_cast<size_t>(row.a), row.b);
  if (row.c != 0) wrterri(row.c, true);
}
void ByteFlip(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  const bool sv = row.a < 0;
  const size_t offset = static_cast<size_t>(sv ? -row.a : row.a);
  const bool on = GetByte(offset, sv) == 0;
  SetByte(offset, sv, on ? 1 : 0);
  // row.b and row.c: the messages for on and off.
  const int32_t msg = on ? row.b : row.c;
  if (msg != 0) wrterri(msg, true);
}
void LabelsRefresh(GlobalKeyRecord& r, int32_t key, const KeyRow& row) {
  ByteSet(r, key, row);
  lbl_refresh_toggles();
}
void LayerSearchToggle(GlobalKeyRecord& r, int32_t key, const KeyRow& row) {
  ByteFlip(r, key, row);
  lbl_refresh_toggles();
}
// 1116 goes with Sv 759.
void Byte1116(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  Savevar.Set<uint8_t>(1116, static_cast<uint8_t>(row.a));
  Sv.Set<uint8_t>(759, static_cast<uint8_t>(row.a));
}
void SvFourBytes(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  for (const size_t offset : {680u, 917u, 757u, 758u}) Sv.Set<uint8_t>(offset, static_cast<uint8_t>(row.a));
}
void Step330(GlobalKeyRecord&, int32_t, const KeyRow&) {
  const int32_t v = Savevar.Get<int32_t>(330);
  if (v < 10) Savevar.Set<int32_t>(330, v + 10);
  else if (v > 10) Savevar.Set<int32_t>(330, v - 10);
}
void Bit632(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  const uint32_t v = Savevar.Get<uint32_t>(632);
  Savevar.Set<uint32_t>(632, row.a ? (v | (1u << 12)) : (v & ~(1u << 12)));
  wrterri(row.a ? 3930 : 3931, true);
}
void Bits1729(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  const uint8_t v = Savevar.Get<uint8_t>(1729);
  Savevar.Set<uint8_t>(1729, static_cast<uint8_t>(row.a ? (v | 0x0E) : (v & ~0x0E)));
}
// 185, 186, 7007: walls or plain lines, which also ends the alternate input.
// The walls-on switch is the one the wall input and the menus read.
void EntryWith(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  SetSavevarWallsOn(row.a);
  Savevar.Set<uint8_t>(kSavevarAltInput, 0);
  wrterri(row.a ? 151 : 152, true);
  wrtstat();
}
// 528 toggles it and, turning it on in entry modes 1 and 2, asks the value.
void EntryWithToggle(GlobalKeyRecord& r, int32_t, const KeyRow&) {
  const bool on = SavevarWallsOn() == 0;
  SetSavevarWallsOn(on ? 1 : 0);
  wrterri(on ? 151 : 152, true);
  const int32_t mode = Savevar.Get<int32_t>(kSavevarEntryMode);
  if (on && (mode == 1 || mode == 2) && Savevar.Get<uint8_t>(kSavevarAltInput) == 0) r.state = kAltDistance;
}
// 228-230, 524, 536: Savevar int32 186. While the alternate input is on the
// toggles switch the function-key interface's own bytes, not built here.
void Mode186(GlobalKeyRecord&, int32_t key, const KeyRow& row) {
  if (row.b != 0 && Savevar.Get<uint8_t>(kSavevarAltInput) != 0) {
    UnbuiltGlobalKey(key);
    return;
  }
  int32_t v = row.a;
  if (row.b != 0) {
    const bool on = Savevar.Get<int32_t>(186) != row.a;
    v = on ? row.a : 0;
    wrterri(on ? row.b : row.c, true);
  }
  Savevar.Set<int32_t>(186, v);
  lbl_refresh_toggles();
}
// 376-383: one selection-set filter bit alone, or none.
void SelSetBit(GlobalKeyRecord&, int32_t key, const KeyRow& row) {
  const uint32_t bit = 1u << (key - row.a);
  const uint32_t v = static_cast<uint32_t>(SavevarSelSetBits());
  SetSavevarSelSetBits(static_cast<int32_t>((v & bit) ? 0u : ((v & (1u << 15)) | bit)));
  wrtss();
}
void SelSetActive(GlobalKeyRecord&, int32_t, const KeyRow&) {
  const uint32_t v = static_cast<uint32_t>(SavevarSelSetBits());
  if (v & (1u << 15)) {
    SetSavevarSelSetBits(static_cast<int32_t>(v & ~(1u << 15)));
    wrterri(1379, true);
  } else if (v & 0xFFu) {
    SetSavevarSelSetBits(static_cast<int32_t>(v | (1u << 15)));
    wrterri(1378, true);
  } else {
    wrterri(1380, true);
  }
  wrtss();
}
void LayerReadout(GlobalKeyRecord&, int32_t, const KeyRow&) { wrtlyr(); }
// View > Refresh (code 27): the drawing is marked changed so that the whole
// window is drawn afresh, and nothing a switch or an edit left behind stays.
void RefreshWholeWindowKey(GlobalKeyRecord&, int32_t, const KeyRow&) {
  constexpr int32_t kChangedRedrawAll = 0x40;
  // Drawn from the drawing itself, not replayed from what was last shown.
  if (KVDispList* list = ActiveDispList()) dl_clear(*list);
  Shell().SetDrawingChanged(kChangedRedrawAll);
  MyBitBlast();
}
// 526 next line type, 527 previous; 539 heavier, 540 lighter.
void LineTypeStep(GlobalKeyRecord&, int32_t key, const KeyRow& row) { StepLineType(key == row.a); }
void LineWeightStep(GlobalKeyRecord&, int32_t key, const KeyRow& row) { StepLineWeight(key == row.a); }
void SetAltInput(GlobalKeyRecord&, int32_t, const KeyRow&) { Savevar.Set<uint8_t>(kSavevarAltInput, 1); }

// ---- key sequences ----
void Sequence(GlobalKeyRecord&, int32_t, const KeyRow& row) {
  if (!SequencesAllowed()) return;
  // Up to three keys, pushed in the row's order.
  for (const int32_t k : {row.a, row.b, row.c})
    if (k != 0) keyqueue_push(k);
}
// 551 and 612 push another sequence while the alternate key flag is set.
void AltSequence(GlobalKeyRecord& r, int32_t key, const KeyRow& row) {
  if (Savevar.Get<uint8_t>(kSavevarAltInput) != 0) {
    if (!SequencesAllowed()) return;
    if (key == 551) {
      keyqueue_push(340);
      keyqueue_push(kKeyCode347);
    } else {
      keyqueue_push(322);
      keyqueue_push(kKeyCode347);
    }
    return;
  }
  Sequence(r, key, row);
}
void Keys1(GlobalKeyRecord&, int32_t key, const KeyRow& row) {
  if (key == 613) Savevar.Set<uint8_t>(kSavevarAltInput, 0);
  PushKeys1(row.a, row.b != 0, row.c);
}
void Keys2(GlobalKeyRecord&, int32_t key, const KeyRow& row) {
  if (key >= 7001 && key <= 7003) Savevar.Set<uint8_t>(kSavevarAltInput, 0);
  PushKeys2(row.a, row.b);
}
// Through the 3D edit menu: its second page, a, then b when there is one.
void Keys4(GlobalKeyRecord&, int32_t, const KeyRow& row) { PushKeys4(row.a, row.b, row.b != 0); }
// The Create menu's inclined surfaces and slabs: the command starts at the
// shape of the item chosen.
void InclinedKeys(GlobalKeyRecord& r, int32_t key, const KeyRow& row) {
  SetSvInclShape(ShapeFamilyNumber());
  Keys4(r, key, row);
}
void Keys3(GlobalKeyRecord&, int32_t key, const KeyRow& row) {
  if (key >= 7031 && key <= 7033) Savevar.Set<uint8_t>(1537, 0);
  PushKeys3(row.a, row.b);
}

// The table. Codes of the Part whose command or window the program does not
// have yet are rows of Unbuilt, so every code of the handler is listed here.
constexpr KeyRow kRows[] = {
    // Navigation.
    {327, 328, Pan, 0, 0, 0},
    {331, 331, Pan, 0, 0, 0},
    {333, 333, Pan, 0, 0, 0},
    {336, 336, Pan, 0, 0, 0},
    {356, 359, Pan, 0, 0, 0},
    {209, 209, Pan, 331, 0, 0},
    {210, 210, Pan, 333, 0, 0},
    {211, 211, Pan, 328, 0, 0},
    {212, 212, Pan, 336, 0, 0},
    {329, 329, Step, 1, 0, 0},
    {218, 218, Step, 1, 0, 0},
    {337, 337, Step, -1, 0, 0},
    {219, 219, Step, -1, 0, 0},
    {6600, 6600, Wheel, 1, 0, 0},
    {6601, 6601, Wheel, -1, 0, 0},
    {2020, 2037, ToScale, 2019, 0, 0},
    {375, 375, Enter, kCentrePick, 0, 0},
    {31, 31, Enter, kZoomExtents, 0, 0},
    {6500, 6500, Enter, kRecalcZoomExtents, 0, 0},
    {6503, 6503, Enter, kZoomWindow, 0, 0},
    {530, 530, Enter, kZoomWindow, 0, 0},
    // Projections.
    {384, 384, ViewMode, 1, 0, 0},
    {385, 385, ViewMode, 0, 0, 0},
    {386, 386, SetUpProjection, 3, 0, 0},
    {391, 391, SetUpProjection, 2, 0, 0},
    {394, 394, Enter, kPersSetUp, 0, 0},
    {395, 395, Enter, kObliqueSetUp, 0, 0},
    {387, 387, ViewMode, 7, 0, 0},
    {388, 388, ViewMode, 8, 0, 0},
    {389, 389, ViewMode, 6, 0, 0},
    {390, 390, ViewMode, 5, 0, 0},
    {392, 392, Isometric, 0, 0, 0},
    {556, 565, GotoNth, 555, 0, 0},      // saved view by number
    {577, 577, Enter, kViewMenu, 0, 0},
    {6501, 6501, Enter, kViewMenu, 0, 0},
    {552, 552, Enter, kGotoView, 0, 0},  // go to a saved view
    {6052, 6052, Enter, kGotoView, 0, 0},
    {2007, 2016, WalkKeys, 0, 0, 0},     // walk-through steps
    {2001, 2002, RotateStep, 0, 2001, 0},
    {2005, 2006, RotateStep, 2, 2005, 0},
    {2100, 2106, DisplaySwitch, 0, 0, 0},
    {2107, 2107, Unbuilt, 0, 0, 0},      // references redrawn with their display flag flipped
    {2108, 2108, DisplaySwitch, 0, 0, 0},
    {2109, 2109, KnockOutOutlines, 0, 0, 0},
    {2110, 2110, Unbuilt, 0, 0, 0},      // external-reference display toggle
    {213, 214, ClipKeys, 0, 0, 0},       // clip cube
    {517, 517, Unbuilt, 0, 0, 0},        // regenerate with the references
    {194, 194, Unbuilt, 0, 0, 0},        // multi-view display off
    {7108, 7108, MainCommand, 0, 1053, 0},  // sun shading, as its dialog command
    {243, 243, ObjectViewerKey, 0, 0, 0},  // object viewer
    {235, 235, IniPreview, 1, 0, 0},
    {236, 236, IniPreview, 0, 0, 0},
    // Sub-states.
    {203, 203, Enter, kDistance154, 0, 0},
    {239, 239, Enter, kMenu1075, 0, 0},
    {516, 516, Enter, kZBase, 0, 0},
    {519, 519, Enter, kLayerZBase, 0, 0},
    {522, 522, MainCommand, 0, 119, 0},
    {528, 528, EntryWithToggle, 0, 0, 0},
    {529, 529, Enter, kEntityDistance16, 0, 0},
    {532, 532, Enter, kObjSnapMenu, 0, 0},
    {534, 534, RefPointPick, 0, 0, 0},
    {535, 535, Enter, kMenu555, 0, 0},
    {538, 538, Enter, kEntityDistance24, 0, 0},
    {566, 566, Enter, kTangentsMenu, 0, 0},
    {568, 568, Enter, kMenu552, 0, 0},
    {572, 572, Enter, kMenu425, 0, 0},
    {573, 573, Enter, kSelSetMenu, 0, 0},
    {579, 579, Enter, kIdentify, 0, 0},
    {593, 593, Enter, kMenu252, 0, 0},
    {6050, 6050, Enter, kHiddenLineMenu, 0, 0},
    {6051, 6051, Enter, kMenu1075, 0, 0},
    {6053, 6053, Enter, kMenu600, 0, 0},
    {6054, 6054, Enter, kMenu5011, 0, 0},
    {6502, 6502, Enter, kIdentify, 0, 0},
    {6507, 6507, Enter, kMenu5016, 0, 0},
    {6509, 6510, Enter, kMenu5016, 0, 0},
    {6522, 6522, Enter, kMenu5016, 0, 0},
    {6508, 6508, Enter, kMenu5017, 0, 0},
    {7101, 7101, Enter, kObjSnapMenu, 0, 0},
    {7104, 7104, Enter, kMenu258, 0, 0},
    {7105, 7105, Enter, kMenu1114, 0, 0},
    {4000, 4100, MenuCode, 0, 0, 0},
    {6200, 6301, MainCommand, 0, 0, 0},
    {6198, 6198, PendingCommand, 0, 0, 0},
    {8000, 12000, MainCommand, 8000, 0, 0},
    {350, 350, Enter, kEndsAtOnce, 0, 0},
    {581, 581, Enter, kEndsAtOnce, 0, 0},
    // Settings.
    {176, 176, ByteSet, 238, 1, 1082},
    {177, 177, ByteSet, 238, 0, 1083},
    {178, 178, ByteSet, 238, 2, 1084},
    {202, 202, ByteSet, 238, 3, 1580},
    {185, 185, EntryWith, 1, 0, 0},
    {186, 186, EntryWith, 0, 0, 0},
    {7007, 7007, EntryWith, 0, 0, 0},
    {187, 187, IntSet, 612, 1, 522},
    {188, 188, IntSet, 612, 0, 523},
    {228, 228, Mode186, 2, 0, 0},
    {229, 229, Mode186, 1, 0, 0},
    {230, 230, Mode186, 0, 0, 0},
    {524, 524, Mode186, 1, 943, 944},
    {536, 536, Mode186, 2, 951, 950},
    {190, 190, ByteSet, 1126, 1, 0},
    {191, 191, ByteSet, 1126, 0, 0},
    {192, 192, ByteSet, 1351, 1, 0},
    {193, 193, ByteSet, 1351, 0, 0},
    {195, 195, ByteSet, 153, 1, 0},
    {196, 196, ByteSet, 153, 0, 0},
    {197, 197, Byte1116, 1, 0, 0},
    {198, 198, Byte1116, 0, 0, 0},
    {206, 206, ByteSet, 1190, 1, 0},
    {207, 207, ByteSet, 1190, 0, 0},
    {215, 215, LabelsRefresh, 108, 1, 0},
    {216, 216, LabelsRefresh, 108, 0, 0},
    {220, 220, ByteSet, 486, 1, 0},
    {221, 221, ByteSet, 486, 0, 0},
    {224, 224, ByteSet, 1053, 1, 0},
    {225, 225, ByteSet, 1053, 0, 0},
    {227, 227, ByteSet, 1212, 1, 0},
    {226, 226, ByteSet, 1212, 0, 0},
    {231, 231, ByteSet, 419, 1, 0},
    {232, 232, ByteSet, 419, 0, 0},
    {237, 237, ByteSet, 1367, 1, 0},
    {238, 238, ByteSet, 1367, 0, 0},
    {250, 250, ByteSet, 1661, 1, 0},
    {251, 251, ByteSet, 1661, 0, 0},
    {233, 233, ByteSet, -984, 1, 0},
    {234, 234, ByteSet, -984, 0, 0},
    {241, 241, ByteSet, -627, 1, 0},
    {242, 242, ByteSet, -627, 0, 0},
    {199, 199, SetAltInput, 0, 0, 0},
    {200, 201, Unbuilt, 0, 0, 0},        // second flag of the input layer
    {204, 204, SvFourBytes, 1, 0, 0},
    {205, 205, SvFourBytes, 0, 0, 0},
    {222, 223, Step330, 0, 0, 0},
    {244, 244, Bit632, 1, 0, 0},
    {245, 245, Bit632, 0, 0, 0},
    {246, 246, ByteSet, 623, 1, 4051},
    {247, 247, ByteSet, 623, 0, 4052},
    {252, 252, Bits1729, 1, 0, 0},
    {253, 253, Bits1729, 0, 0, 0},
    {248, 249, Unbuilt, 0, 0, 0},        // reload of the external references
    {376, 383, SelSetBit, 376, 0, 0},
    {574, 574, SelSetActive, 0, 0, 0},
    {525, 525, ByteFlip, 617, 0, 0},
    {537, 537, ByteFlip, 190, 960, 961},
    {571, 571, LayerSearchToggle, 108, 542, 543},
    {7057, 7057, ByteFlip, -916, -567, -690},
    {7058, 7058, ByteFlip, -75, 0, 0},
    {179, 182, InputStyle, 182, 0, 0},   // styles 3, 2, 1, 0
    {240, 240, InputStyle, 244, 0, 0},   // style 4
    {338, 338, InputStyleStep, 0, 0, 0},
    // Layers, styles and texts.
    {531, 531, Unbuilt, 0, 0, 0},
    {569, 570, Unbuilt, 0, 0, 0},
    {393, 393, LayerReadout, 0, 0, 0},
    {6511, 6511, Unbuilt, 0, 0, 0},
    {406, 406, OpenLinkedView, 0, 0, 0},
    {514, 515, Unbuilt, 0, 0, 0},
    {520, 521, Unbuilt, 0, 0, 0},
    {526, 527, LineTypeStep, 526, 0, 0},
    {539, 540, LineWeightStep, 539, 0, 0},
    {543, 544, Unbuilt, 0, 0, 0},
    {9, 9, Unbuilt, 0, 0, 0},
    {271, 271, Unbuilt, 0, 0, 0},
    {1, 2, Unbuilt, 0, 0, 0},            // global flag of the input layer
    {23, 23, Unbuilt, 0, 0, 0},
    {27, 27, RefreshWholeWindowKey, 0, 0, 0},
    {578, 578, Unbuilt, 0, 0, 0},        // save the drawing
    // Key sequences.
    {518, 518, Sequence, 322, 349, 0},
    {533, 533, Sequence, 319, 349, 0},
    {541, 541, Sequence, 347, 0, 0},
    {542, 542, Sequence, 349, 347, 0},
    {549, 549, Sequence, 340, 349, 0},
    {551, 551, AltSequence, 317, 349, 0},
    {554, 554, Sequence, 349, 201, 0},
    {555, 555, Sequence, 318, 349, 0},
    {575, 575, Sequence, 348, 347, 0},
    {576, 576, Sequence, 344, 347, 0},
    {580, 580, Sequence, 348, 0, 0},
    {612, 612, AltSequence, 324, 0, 0},
    {553, 553, Sequence, kKeyResume, 0, 0},
    {545, 545, Keys1, 315, 0, 0},
    {546, 546, Keys1, 316, 0, 0},
    {547, 547, Keys1, 317, 0, 0},
    {548, 548, Keys1, 321, 0, 0},
    {550, 550, Keys1, 342, 0, 0},
    {582, 582, Keys1, 318, 0, 0},
    {583, 583, Keys1, 319, 0, 0},
    {584, 584, Keys1, 320, 0, 0},
    {610, 610, Keys1, 322, 0, 0},
    {611, 611, Keys1, 341, 0, 0},
    {613, 613, Keys1, 323, 0, 321},
    // The text menu (S6) is the line-text input itself; its S8 and S7 are
    // the paragraph and plain paragraph texts.
    {7040, 7040, Keys1, 345, 0, 0},
    {7042, 7042, Keys1, 345, 0, 347},
    {7043, 7043, Keys1, 345, 0, 346},
    {585, 585, Keys2, 323, 318, 0},
    {586, 586, Keys2, 323, 319, 0},
    {587, 587, Keys2, 323, 344, 0},
    {588, 588, Keys2, 323, 321, 0},
    {589, 589, Keys2, 323, 324, 0},
    {590, 590, Keys2, 323, 340, 0},
    {591, 591, Keys2, 323, 341, 0},
    {592, 592, Keys2, 323, 322, 0},
    {7001, 7001, Keys2, 342, 316, 0},
    {7002, 7002, Keys2, 342, 317, 0},
    {7003, 7003, Keys2, 342, 318, 0},
    // The Create menu's window, door and cut-wall items name the walls
    // menu's Shift+F8, Shift+F7 and Shift+F9; 7004 names no item.
    {7005, 7005, Keys2, 342, 347, 0},
    {7006, 7006, Keys2, 342, 346, 0},
    {7008, 7008, Keys2, 342, 348, 0},
    {7010, 7010, Keys2, 344, 315, 0},
    {7011, 7011, Keys2, 344, 316, 0},
    {7012, 7012, Keys2, 344, 317, 0},
    {7013, 7013, Keys2, 344, 319, 0},
    {7014, 7014, Keys2, 344, 320, 0},
    {7015, 7015, Keys2, 344, 321, 0},
    {7016, 7016, Keys2, 344, 322, 0},
    {7017, 7017, Keys2, 344, 323, 0},
    // Each circle item and the Bezier item name the Curves menu's key of
    // the same command (Shift+F1, F2, F3, F7).
    {7018, 7018, Keys2, 344, 340, 0},
    {7019, 7019, Keys2, 344, 341, 0},
    {7020, 7020, Keys2, 344, 342, 0},
    {7021, 7021, Keys2, 344, 346, 0},
    {7022, 7022, Keys2, 344, 347, 0},  // the Curves menu's B-spline (Shift+F8)
    {7023, 7024, Unbuilt, 0, 0, 0},
    // The Curves menu's ellipse and polyline keys (Shift+F5, Shift+F6).
    {7025, 7025, Keys2, 344, 345, 0},
    {7026, 7026, Keys2, 344, 344, 0},
    {7041, 7041, Unbuilt, 0, 0, 0},
    {7100, 7100, Unbuilt, 0, 0, 0},
    {7102, 7102, Unbuilt, 0, 0, 0},
    {594, 594, Keys3, 320, 315, 0},
    {595, 595, Keys3, 320, 316, 0},
    {596, 596, Keys3, 320, 317, 0},
    {597, 597, Keys3, 320, 318, 0},
    {598, 598, Keys3, 321, 317, 0},
    {599, 599, Keys3, 321, 318, 0},
    {600, 600, Keys3, 321, 319, 0},
    {601, 601, Keys3, 321, 320, 0},
    {602, 602, Keys3, 321, 321, 0},
    {603, 603, Keys3, 321, 322, 0},
    {604, 604, Keys3, 321, 323, 0},
    {605, 605, Keys3, 321, 340, 0},
    {606, 606, Keys3, 321, 341, 0},
    {607, 607, Keys3, 321, 342, 0},
    {608, 608, Keys3, 321, 344, 0},
    {609, 609, Keys3, 321, 345, 0},
    // Page 2's Dimensions (F8) and its linear, angular, diameter and radius
    // keys.
    {7030, 7030, Keys3, 322, 315, 0},
    {7031, 7031, Keys3, 322, 316, 0},
    {7032, 7032, Keys3, 322, 317, 0},
    {7033, 7033, Keys3, 322, 318, 0},
    // Page 2's 3D arc (F6) with the circle input's method key (F1 arc by
    // centre .. F7 circle by three points); the 3D curve (Shift+F4).
    {7050, 7050, Keys4, 320, 315, 0},
    {7051, 7051, Keys4, 320, 316, 0},
    {7052, 7052, Keys4, 320, 317, 0},
    {7053, 7053, Keys4, 320, 318, 0},
    {7054, 7054, Keys4, 320, 319, 0},
    {7055, 7055, Keys4, 320, 320, 0},
    {7056, 7056, Keys4, 320, 321, 0},
    {7059, 7059, Keys4, 343, 0, 0},
    // The polygon menu (page 2 F2) and its horizontal, vertical, rectangle,
    // triangulation (F10) and drop-mesh (F8) keys; the slab menu (F4) and
    // its first three; the 3D settings menu (back to page 1, S3).
    {7070, 7070, Keys4, 316, 315, 0},
    {7071, 7071, Keys4, 316, 316, 0},
    {7072, 7072, Keys4, 316, 317, 0},
    // The polygon menu's inclined polygons (F4) and voids (F5); the
    // blocks (page 2 F3) by two corners (F1) or three points (F2); the slab
    // menu's inclined slabs and voids.
    {7073, 7073, InclinedKeys, 316, 318, 0},
    {7074, 7074, Unbuilt, 0, 0, 0},
    {7075, 7075, Keys4, 316, 319, 0},
    {7076, 7076, Keys4, 316, 324, 0},
    {7077, 7077, Keys4, 316, 322, 0},
    {7080, 7080, Keys4, 317, 315, 0},
    {7081, 7081, Keys4, 317, 316, 0},
    {7082, 7082, Keys4, 318, 315, 0},
    {7083, 7083, Keys4, 318, 316, 0},
    {7084, 7084, Keys4, 318, 317, 0},
    {7085, 7085, InclinedKeys, 318, 318, 0},
    // Page 2's cylinders (F7, F8), cone (F9), truncated cone (F10), dome
    // (Shift+F1), torus (Shift+F2), surface of revolution (Shift+F6) and
    // mesh surface (Shift+F5).
    {7086, 7086, Keys4, 321, 0, 0},
    {7087, 7087, Keys4, 322, 0, 0},
    {7088, 7088, Keys4, 323, 0, 0},
    {7089, 7089, Keys4, 324, 0, 0},
    {7090, 7090, Keys4, 340, 0, 0},
    {7091, 7091, Keys4, 341, 0, 0},
    {7092, 7092, Keys4, 345, 0, 0},
    {7093, 7093, Keys4, 318, 319, 0},
    {7094, 7094, Keys4, 344, 0, 0},
    {7103, 7103, Keys4, 349, 342, 0},
    {15032, 15255, Unbuilt, 0, 0, 0},    // the command line
    {6000, 6040, MultiView, 0, 0, 0},    // multi-view windows
    {1001, 1999, LetterMacro, 1000, 0, 0},  // letter hot-key macros
};

const KeyRow* FindRow(int32_t key) {
  for (const KeyRow& row : kRows)
    if (key >= row.first && key <= row.last) return &row;
  return nullptr;
}

// ---- sub-states ---------------------------------------------------------------------------------

// While the Z offset is on, Z values are entered without it and stored with
// it.
double ZOffset() { return Savevar.Flag(kSavevarZOffsetOn) ? Savevar.Get<double>(kSavevarZOffset) : 0.0; }

int32_t AskDistance(GlobalKeyRecord& r, int32_t prompt, double initial) {
  r.value = initial;
  int32_t next = kResultDone;
  callGetDis(prompt, &r.value, 0, &r.distance, &next);
  return next;
}

// The argument byte of menu 5016 for an Insert item: STL 0, scene files 1,
// 3DS files 2, SketchUp models 3.
uint8_t* InsertKindOf(int32_t key) {
  static uint8_t kinds[] = {0, 1, 2, 3};
  switch (key) {
    case 6507: return &kinds[1];
    case 6510: return &kinds[2];
    case 6522: return &kinds[3];
    default: return &kinds[0];
  }
}

int32_t NextMenu(GlobalKeyRecord& r, int32_t menu) {
  // The state ends when the menu returns.
  r.returnState = r.state;
  r.state = kIdle;
  MState().next_args = nullptr;
  return menu;
}

// The current layer's Z base and height as its Z attribute keeps them; the
// drawing's current ones when it has none.
point CurrentLayerZ() {
  LyrRecord layer;
  lyr_fetchcurr(layer);
  AtrRecord a;
  if (atr_findin(AddrSpaceFromId(layer.space), layer.atrfirst, kLyrAtrZ, a) && a.atrtype == kAtrPoint)
    return a.value.pntVal;
  return point{SavevarZBase(), SavevarZHeight(), 0};
}

// What a sub-state asks when it is entered.
int32_t Show(GlobalKeyRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kCentrePick:
      wrtmsgi(kMsgCentrePoint, true);
      callGetpoint(5, &r.pick, 0, &next);
      return next;
    case kRedispatch:
      r.forward.value = r.key;
      callGlobalesc(r.key, &r.forward, &next);
      return next;
    case kEntityDistance16: return AskDistance(r, 147, EntPropsDouble(16));
    case kEntityDistance24: return AskDistance(r, 962, EntPropsDouble(24));
    case kLayerZBase:
      r.layerZ = CurrentLayerZ();
      return AskDistance(r, 148, r.layerZ.x);
    case kLayerHeight: return AskDistance(r, 149, r.layerZ.y);
    case kRefPoint:
      Lblsinit();
      lblsetti(1, 71, Savevar.Get<uint8_t>(kSavevarRefPickInput) != 0);
      lblson1();
      wrtlvli(449);
      wrtmsgi(768, true);
      callGetpoint(5, &r.pick, 0, &next);
      return next;
    case kSecondPoint:
      Lblsinit();
      lblson1();
      wrtlvli(449);
      wrtmsgi(768, true);
      callGetpoint(5, &r.pick, 0, &next);
      return next;
    case kTangentsMenu:
      menuTangents(&next);
      return NextMenu(r, next);
    case kSelSetMenu: return NextMenu(r, kMenuSelSetMenu);
    case kHiddenLineMenu:
      // The hidden-line menu is entered once the program has it.
      if (!RegisteredStateProc(kMenuHiddenLine)) {
        r.state = kIdle;
        return kResultDone;
      }
      return NextMenu(r, kMenuHiddenLine);
    case kZBase: return AskDistance(r, 154, Savevar.Get<double>(kSavevarZBase) - ZOffset());
    case kZHeight: return AskDistance(r, 155, Savevar.Get<double>(kSavevarZHeight) - ZOffset());
    case kRotationAngle:
      r.value = Savevar.Get<double>(396);
      callGetang(414, &r.value, 0, &r.distance, &next);
      return next;
    case kAltDistance: return AskDistance(r, 150, Savevar.Get<double>(288));
    case kDistance154: return AskDistance(r, 867, Savevar.Get<double>(154));
    case kZoomWindow:
      r.state = kIdle;
      BeginRequest(kMenuZoomWindow, &r.pick, &next);
      return next;
    case kRecalcZoomExtents:
      lyr_recalc_extents();
      [[fallthrough]];
    case kZoomExtents: {
      r.state = kIdle;
      // Menu 511 takes the two corners and the box flag of its own argument
      // record; an empty drawing has nothing to fit.
      point lo{}, hi{}, centre{};
      dwg_extents(lo, hi, centre, false);
      if (!ext_finite(lo, hi) || lo.x > hi.x || lo.y > hi.y) return kResultDone;
      int32_t first[6], second[6];
      std::memcpy(first, &lo, sizeof first);
      std::memcpy(second, &hi, sizeof second);
      callMenu511(first, second, &r.extents, &next);
      r.extents.box = 1;
      return next;
    }
    case kMainCommand:
      r.state = kIdle;
      callMenuCmd(r.command, &r.command, &next);
      return next;
    case kMenuCode: return NextMenu(r, r.key);
    case kMenu555: return NextMenu(r, 555);
    case kMenu552: return NextMenu(r, 552);
    case kGotoView: return NextMenu(r, kMenuGotoView);
    case kMenu425: return NextMenu(r, 425);
    case kMenu600: return NextMenu(r, 600);
    case kIdentify: return NextMenu(r, kMenuIdentify);
    case kMenu5011: return NextMenu(r, 5011);
    case kMenu1075: return NextMenu(r, 1075);
    case kPersSetUp:
    case kObliqueSetUp:
      // The state stays: when the set-up returns, the compass comes back
      // if the set-up took it away.
      r.compassWasShown = CompassShown() ? 1 : 0;
      CompassShow(false);
      MState().next_args = nullptr;
      return r.state == kPersSetUp ? kMenuSetPersp : kMenuObliqueSetUp;
    case kViewMenu: return NextMenu(r, kMenuViewer);
    case kObjSnapMenu: return NextMenu(r, kMenuObjSnap);
    case kMenu252: return NextMenu(r, 252);
    case kMenu258: return NextMenu(r, 258);
    case kMenu1114: return NextMenu(r, 1114);
    case kMenu5016: {
      // The Insert items share menu 5016; its argument byte is the file kind.
      const int32_t menu = NextMenu(r, 5016);
      MState().next_args = InsertKindOf(r.key);
      return menu;
    }
    case kMenu5017: return NextMenu(r, 5017);
    default:
      r.state = kIdle;
      return kResultDone;
  }
}

// Takes a value the sub-state asked for; the state to show next.
int32_t Answered(GlobalKeyRecord& r) {
  const double v = r.value;
  switch (r.state) {
    case kLayerZBase:
      r.layerZ.x = v;
      return kLayerHeight;
    case kLayerHeight: {
      r.layerZ.y = v;
      LyrRecord layer;
      lyr_fetchcurr(layer);
      lyr_putz(layer, false, r.layerZ.x, r.layerZ.y);
      wrtstat();
      return kIdle;
    }
    case kEntityDistance16: SetEntPropsDouble(16, v); return kIdle;
    case kEntityDistance24: SetEntPropsDouble(24, v); return kIdle;
    case kZBase:
    case kZHeight: {
      Savevar.Set<double>(r.state == kZBase ? kSavevarZBase : kSavevarZHeight, v + ZOffset());
      if (r.state == kZBase) return kZHeight;
      lyr_reapplyz();
      return kIdle;
    }
    case kRotationAngle: Savevar.Set<double>(396, v); return kIdle;
    case kAltDistance:
      Savevar.Set<double>(288, v);
      wrterri(151, true);
      return kIdle;
    case kDistance154: Savevar.Set<double>(154, v); return kIdle;
    default: return kIdle;
  }
}

// The reference point of code 534 and, in the angle input mode, the second
// point that turns the cursor.
int32_t PointAnswered(GlobalKeyRecord& r) {
  const PointRequest req = r.pick;
  const bool first = r.state == kRefPoint;
  if (req.kind == 0) {
    const point p{req.point[0], req.point[1], req.point[2]};
    const bool angleMode = Savevar.Get<int32_t>(kSavevarInputMode) == kInputModeAngle;
    if (first) {
      Savevar.Set<uint8_t>(kSavevarInput312, r.saved312);
      if (Savevar.Get<uint8_t>(kSavevarKeepRefPoint) == 0) setrefpnt(p);
      if (angleMode) {
        r.first = p;
        r.state = kSecondPoint;
        return Show(r);
      }
    } else {
      if (angleMode) {
        SnapRotation rot = Cursor().snap_rotation;
        rot.active = 1;
        rot.angle = angle(r.first, p);
        Cursor().snap_rotation = rot;
      }
      setrefpnt(p);
    }
    r.state = kIdle;
    return kResultDone;
  }
  const int32_t key = req.key;
  if (first && FnKeyConv(key) == 1) {
    const bool on = Savevar.Get<uint8_t>(kSavevarRefPickInput) == 0;
    Savevar.Set<uint8_t>(kSavevarRefPickInput, on ? 1 : 0);
    Savevar.Set<uint8_t>(kSavevarInput312, on ? 1 : 0);
    wrterri(on ? 200 : 201, true);
    return Show(r);
  }
  if (FnKeyConv(key) == 20) {
    if (first) Savevar.Set<uint8_t>(kSavevarInput312, r.saved312);
    r.state = kIdle;
    return kResultDone;
  }
  r.key = key;
  r.returnState = r.state;
  r.state = kRedispatch;
  return Show(r);
}

int32_t Continue(GlobalKeyRecord& r) {
  lbl_restore(r.labels, false);
  switch (r.state) {
    case kCentrePick: {
      const PointRequest req = r.pick;
      if (req.kind == 0) {
        point p;
        std::memcpy(&p, reinterpret_cast<const uint8_t*>(&r.pick) + offsetof(PointRequest, point), sizeof p);
        const point saved = cursor_point;
        cursor_point = p;
        PanKey(kKeyHome);
        cursor_point = saved;
        r.state = kIdle;
        return kResultDone;
      }
      const int32_t key = req.key;
      if (FnKeyConv(key) == 20) {
        r.state = kIdle;
        return kResultDone;
      }
      if (key == kKeyCentrePick) return Show(r);
      r.key = key;
      r.returnState = kCentrePick;
      r.state = kRedispatch;
      return Show(r);
    }
    case kRedispatch:
      r.state = r.returnState;
      if (r.state == kIdle) return kResultDone;
      lbl_save(r.labels);
      return Show(r);
    case kRefPoint:
    case kSecondPoint: return PointAnswered(r);
    case kPersSetUp:
    case kObliqueSetUp: {
      // A set-up started outside the 3D view menu leaves no compass behind
      // when it ends: nothing would ask for a click in it or take it away.
      const int32_t mode = SvViewMode();
      if (r.compassWasShown != 0 && (ParallelProjection(mode) || mode == kViewPerspective)) CompassShow(true);
      r.state = kIdle;
      return kResultDone;
    }
    case kLayerZBase:
    case kLayerHeight:
    case kEntityDistance16:
    case kEntityDistance24:
    case kZBase:
    case kZHeight:
    case kRotationAngle:
    case kAltDistance:
    case kDistance154: {
      // The value states leave their request's answer in the value; a
      // key that ended the entry leaves it as it was.
      r.state = Answered(r);
      if (r.state == kIdle) return kResultDone;
      return Show(r);
    }
    default:
      r.state = kIdle;
      return kResultDone;
  }
}

int32_t EnterKey(GlobalKeyRecord& r, int32_t key) {
  if (g_escapeLevel == 1) g_escapeLevel = 2;
  r.key = key;
  r.state = kIdle;
  const KeyRow* row = FindRow(key);
  if (!row) return kResultDone;
  row->action(r, key, *row);
  if (r.state == kIdle) return kResultDone;
  lbl_save(r.labels);
  PutMessageLine(r.prompt, sizeof r.prompt);
  return Show(r);
}

// The shape family the Create menu's last inclined surface or slab item set.
int32_t g_shapeFamily = 0;

}  // namespace

int32_t ShapeFamilyNumber() { return g_shapeFamily; }
void SetShapeFamilyNumber(int32_t family) { g_shapeFamily = family; }

int32_t GlobalKeyState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(GlobalKeyRecord);
    return kResultDone;
  }
  auto& r = *static_cast<GlobalKeyRecord*>(*record);
  switch (action) {
    case kActionEnter: {
      ValueRequest req{};
      if (args && *args) std::memcpy(&req, *args, sizeof req);
      r = GlobalKeyRecord{};
      r.saved312 = Savevar.Get<uint8_t>(kSavevarInput312);
      return EnterKey(r, req.value);
    }
    case kActionCancel:
      r.state = kIdle;
      Savevar.Set<uint8_t>(kSavevarInput312, r.saved312);
      return kResultDone;
    default: {
      const int32_t next = Continue(r);
      // The sub-state labelled the keys and wrote the prompt with its own.
      // A caller that waits on, such as a pick, labels and prompts nothing
      // when it resumes: its title, keys and prompt come back on the screen,
      // not only in the record.
      if (next == kResultDone) {
        lbl_restore(r.labels, true);
        // Only a line the sub-state changed is written, as writing closes an
        // entry field the caller may still show.
        const std::string prompt = ShortStringText(r.prompt);
        std::string shown;
        getmsgline(shown);
        if (shown != prompt) wrtmsg(prompt, true);
      }
      return next;
    }
  }
}

void RegisterGlobalKeyState() { RegisterStateProc(kMenuGlobalKeys, &GlobalKeyState); }

void SetMultiViewKeyHandler(MultiViewKeyHandler handler) { g_multiViewKeys = handler; }

// ---- the operations ----------------------------------------------------------------------------

void PanKey(int32_t key) { KeyPan(key); }

void ZoomToScaleIndex(int32_t i) {
  const int32_t n = ScaleEntriesInUse();
  if (i < 1 || i > n || i == ScaleTable.currentIndex) return;
  const double scale = ScaleTable.factors[i - 1];
  if (!UsableViewScale(scale)) return;
  const double oldScale = ScaleTable.currentFactor;
  ViewHistoryPush(ScaleTable.currentIndex, ScaleTable.cornerY, ScaleTable.cornerX, oldScale);
  dwg_redraw(0, false, false);
  ScaleTable.currentIndex = i;
  ScaleTable.currentFactor = scale;
  if (UsableViewScale(oldScale)) {
    const double d = 1.0 / oldScale - 1.0 / scale;
    ScaleTable.cornerX += d * draw_rects.width / 2.0;
    ScaleTable.cornerY += d * draw_rects.height / 2.0;
  }
  RedrawScaleTableView();
  wrtscl();
}

double MaxViewScale() {
  double m = Prefs.MaxZoom;
  // The message's text takes the place of the setting only when it is a
  // positive number.
  const std::string text = msg_get(kMsgMaxZoomText);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str()) {
    while (*end == ' ') ++end;
    if (*end == '\0' && UsableViewScale(v)) m = v;
  }
  const double pixel = ScreenPixelSize();
  return UsableViewScale(pixel) ? m / pixel : m;
}

void WheelZoom(int32_t direction) {
  if (PerspectiveWalks()) {
    // The wheel walks the camera forward and back.
    ZoomStep(-direction);
    return;
  }
  const double oldScale = ScaleTable.currentFactor;
  if (!UsableViewScale(oldScale)) return;
  ScaleTable.currentIndex = 0;
  double scale = oldScale;
  if (direction == 1) {
    scale = oldScale * kWheelFactor;
    const double max = MaxViewScale();
    if (scale > max) {
      scale = max > oldScale ? max : oldScale;
      wrterri(kMsgMaxZoomReached, true);
    }
  } else if (oldScale / kWheelFactor > kMinViewScale) {
    scale = oldScale / kWheelFactor;
  }
  const point anchor = Read_Ini_Bool("General", "Scroll Zoom to Cursor Position", false) ? cursor_point_raw
                                                                                         : cursor_point;
  const double d = 1.0 / oldScale - 1.0 / scale;
  ScaleTable.cornerX += d * oldScale * (anchor.x - ScaleTable.cornerX);
  ScaleTable.cornerY += d * oldScale * (anchor.y - ScaleTable.cornerY);
  ScaleTable.currentFactor = scale;
  RedrawScaleTableView();
  wrtscl();
  cursor_settings();
  RefreshCursor();
}

int32_t GlobalEscapeLevel() { return g_escapeLevel; }
void setgesclvl(int32_t level) { g_escapeLevel = level; }

void PushKeys1(int32_t a, bool b, int32_t c) {
  if (!SequencesAllowed()) return;
  if (c != 0) keyqueue_push(c);
  keyqueue_push(a);
  if (b && Macros().MacroRunning()) keyqueue_push(kKeyCode347);
  keyqueue_push(kKeyResume);
}

void PushKeys2(int32_t a, int32_t b) {
  if (!SequencesAllowed()) return;
  keyqueue_push(b);
  keyqueue_push(a);
  keyqueue_push(kKeyResume);
}

void PushKeys3(int32_t a, int32_t b) {
  if (!SequencesAllowed()) return;
  keyqueue_push(b);
  keyqueue_push(a);
  keyqueue_push(349);
  keyqueue_push(kKeyResume);
}

void PushKeys4(int32_t a, int32_t b, bool withB) {
  if (!SequencesAllowed()) return;
  if (withB) keyqueue_push(b);
  keyqueue_push(a);
  keyqueue_push(349);
  keyqueue_push(kKeyCode347);
  keyqueue_push(kKeyResume);
}

void ToggleAltInput() {
  const bool on = Savevar.Get<uint8_t>(kSavevarAltInput) == 0;
  Savevar.Set<uint8_t>(kSavevarAltInput, on ? 1 : 0);
  wrterri(on ? -1528 : -1529, true);
}

void UnbuiltGlobalKey(int32_t /*key*/) {}

bool GlobalKeyBuilt(int32_t key) {
  const KeyRow* row = FindRow(key);
  return row && row->action != &Unbuilt;
}

}  // namespace krvn
