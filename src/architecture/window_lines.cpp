#include "architecture/window_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "architecture/cut_wall_command.h"
#include "architecture/door_swing_settings.h"
#include "architecture/line_wall_cut.h"
#include "architecture/opening_command.h"
#include "architecture/opening_settings.h"
#include "architecture/window_lines_settings.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/text_composers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "display/redraw.h"
#include "display/view_routines.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionWindows = 211;
constexpr double kSillDrop = 96.0;  // three inches below the sill
constexpr double kOnLine = 1e-6;

enum : int32_t {
  kWindowLinesEnd = 0,
  kWindowLinesFirst = 1,
  kWindowLinesSecond = 2,
  kOffset = 3,
  kSillOut = 4,
  kSillIn = 5,
  kGlass = 6,
  kSillHeight = 7,
  kHeadHeight = 8,
  kWindowLinesWallLayer = 9,
  kWindowLinesSide = 10,
  kWindowLinesCut = 11,
  kWindowLinesQuestion = 12,
  kWindowLinesCleanup = 13,
  kFrameDepth = 14,
};

double PlanLenWindowLines(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }
point MidWindowLines(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
point Along(point p, double ux, double uy, double d) { return point{p.x + ux * d, p.y + uy * d, p.z}; }

// A line with the current properties on the current layer, from the
// current Z base to the current height.
void AddLineWindowLines(point a, point b) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{a.x, a.y, SavevarZBase()};
  e.line.p2 = point{b.x, b.y, SavevarZHeight()};
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) ent_draw_dl(e, 1, false);
}

void SetZ(double base, double height) {
  SetSavevarZBase(base);
  SetSavevarZHeight(height);
}

}  // namespace

void WindowCentreLineLayout(WindowCorners& c, point side) {
  point foot = side;
  project(c.near1, c.near2, foot);
  double len = PlanLenWindowLines(foot, side);
  double dx = 0, dy = 0;
  if (len > 0) {
    dx = (side.x - foot.x) / len;
    dy = (side.y - foot.y) / len;
  } else if ((len = PlanLenWindowLines(c.near1, c.near2)) > 0) {
    // A side point on the line: the left of the picks.
    dx = -(c.near2.y - c.near1.y) / len;
    dy = (c.near2.x - c.near1.x) / len;
  }
  const double h = SavevarWallWidth() / 2;
  c.far1 = Along(c.near1, dx, dy, -h);
  c.far2 = Along(c.near2, dx, dy, -h);
  c.near1 = Along(c.near1, dx, dy, h);
  c.near2 = Along(c.near2, dx, dy, h);
}

double DrawWindowFrame(WindowCorners& c) {
  const double t = PlanLenWindowLines(c.near1, c.far1);
  const double ax = t > 0 ? (c.far1.x - c.near1.x) / t : 0, ay = t > 0 ? (c.far1.y - c.near1.y) / t : 0;
  const double depth = SavevarWindowFrameAuto() ? t : SavevarWindowFrameDepth();
  const point c1 = MidWindowLines(c.near1, c.far1), c2 = MidWindowLines(c.near2, c.far2);
  const point oldNear1 = c.near1;
  c.near1 = Along(c1, ax, ay, -depth / 2);
  c.far1 = Along(c1, ax, ay, depth / 2);
  c.near2 = Along(c2, ax, ay, -depth / 2);
  c.far2 = Along(c2, ax, ay, depth / 2);
  double inset = PlanLenWindowLines(oldNear1, c.near1);
  if (!SavevarWindowFrameAuto() && SavevarWindowFrameDepth() > t) inset -= SavevarWindowFrameDepth() - t;
  const double w = PlanLenWindowLines(c.near1, c.near2);
  const double ux = w > 0 ? (c.near2.x - c.near1.x) / w : 0, uy = w > 0 ? (c.near2.y - c.near1.y) / w : 0;
  const double off = SavevarWindowOffset();
  point rn1, rf1, rn2, rf2;
  if (SavevarWindowOffsetInside()) {
    rn1 = c.near1;
    rf1 = c.far1;
    rn2 = c.near2;
    rf2 = c.far2;
    c.near1 = Along(c.near1, ux, uy, off);
    c.far1 = Along(c.far1, ux, uy, off);
    c.near2 = Along(c.near2, ux, uy, -off);
    c.far2 = Along(c.far2, ux, uy, -off);
  } else {
    rn1 = Along(c.near1, ux, uy, -off);
    rf1 = Along(c.far1, ux, uy, -off);
    rn2 = Along(c.near2, ux, uy, off);
    rf2 = Along(c.far2, ux, uy, off);
  }
  AddLineWindowLines(c.near1, c.far1);
  AddLineWindowLines(c.near2, c.far2);
  AddLineWindowLines(c.near1, rn1);
  AddLineWindowLines(c.far1, rf1);
  AddLineWindowLines(c.near2, rn2);
  AddLineWindowLines(c.far2, rf2);
  return inset;
}

void DrawWindowLines(WindowCorners c, point side, double inset, double baseZ) {
  if (SavevarWindowMarker()) {
    EntRecord e;
    EntInitDefault(e, kEntPoint, 0);
    const point m = MidWindowLines(c.near1, c.near2);
    e.marker.p1 = point{m.x, m.y, SavevarZBase()};
    e.marker.p2 = point{m.x, m.y, SavevarZBase()};
    if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) ent_draw_dl(e, 1, false);
  }
  const point m1 = MidWindowLines(c.near1, c.far1), m2 = MidWindowLines(c.near2, c.far2);
  auto cross = [&](point p) { return (m2.x - m1.x) * (p.y - m1.y) - (m2.y - m1.y) * (p.x - m1.x); };
  if (std::fabs(cross(side)) < kOnLine) side = c.near1;
  // The near side is always on the left of corner 1 to corner 2.
  if (cross(side) < 0) {
    std::swap(c.near1, c.near2);
    std::swap(c.far1, c.far2);
  }
  const double w = PlanLenWindowLines(c.near1, c.near2);
  const double tx = w > 0 ? (c.near2.x - c.near1.x) / w : 0, ty = w > 0 ? (c.near2.y - c.near1.y) / w : 0;
  const double lx = -ty, ly = tx;  // the left of t
  const double off = SavevarWindowOffset();
  const point no1 = Along(c.near1, tx, ty, -off), fo1 = Along(c.far1, tx, ty, -off);
  const point no2 = Along(c.near2, tx, ty, off), fo2 = Along(c.far2, tx, ty, off);
  const double out = SavevarWindowSillOut() + inset, in = SavevarWindowSillIn() + inset;
  const point ns1 = Along(no1, lx, ly, out), ns2 = Along(no2, lx, ly, out);
  const point fs1 = Along(fo1, lx, ly, -in), fs2 = Along(fo2, lx, ly, -in);
  const double g = SavevarWindowGlass() / 2;
  const point g1 = MidWindowLines(c.near1, c.far1), g2 = MidWindowLines(c.near2, c.far2);
  const double sill = baseZ + SavevarWindowSillHeight(), head = baseZ + SavevarWindowHeadHeight();
  const double zBase = SavevarZBase(), zHeight = SavevarZHeight();

  SetZ(sill, head);
  AddLineWindowLines(Along(g1, lx, ly, g), Along(g2, lx, ly, g));
  if (SavevarWindowGlass() != 0) AddLineWindowLines(Along(g1, lx, ly, -g), Along(g2, lx, ly, -g));
  SetZ(sill - kSillDrop, sill);
  AddLineWindowLines(ns1, ns2);
  AddLineWindowLines(fs1, fs2);
  if (SavevarWindowSillOut() != 0) {
    AddLineWindowLines(no1, ns1);
    AddLineWindowLines(no2, ns2);
  }
  if (SavevarWindowSillIn() != 0) {
    AddLineWindowLines(fo1, fs1);
    AddLineWindowLines(fo2, fs2);
  }
  if (!SvCutWallWithOpening()) {
    SetZ(head, head);
    AddLineWindowLines(no1, no2);
    AddLineWindowLines(fo1, fo2);
  }
  SetZ(zBase, zHeight);
  lyr_endgroup(SavevarCurrentLayer());
}

namespace {

void ShowStatus() {
  std::string text = msg_get(1308);
  strcat_dis(text, 255, SavevarWindowSillHeight());
  text += msg_get(1309);
  strcat_dis(text, 255, SavevarWindowHeadHeight());
  wrterr(text, true);
}

void LabelsWindowLines() {
  Lblsinit();
  lblsetti(1, 1131, SavevarWindowByEnds());
  lblsetti(2, 355, SavevarWindowMarker());
  lblsetti(3, 207, SvCutWallWithOpening());
  lblsetti(4, 545, SavevarCutWall());
  if (SavevarCutWall()) {
    lblsetti(5, 1128, SvOpeningWallLayerSearch());
    if (!SvOpeningWallLayerSearch()) lblsetti(6, 1129, SvOpeningSearchAllLayers());
  }
  lblsetti(7, 206, SavevarWindowFrameOn());
  if (SavevarWindowFrameOn()) {
    lblsetti(8, 966, SavevarWindowOffsetInside());
    Lblseti(9, 205);
    lblsetti(10, 981, SavevarWindowFrameAuto());
    if (!SavevarWindowFrameAuto()) Lblseti(11, 967);
  }
  Lblseti(13, 208);
  Lblseti(14, 209);
  Lblseti(15, 210);
  Lblseti(16, 357);
  Lblseti(17, 358);
  Lblseti(18, 505);
  lblsetti(19, 71, SavevarDoorSwingPickMode());
  lblson1();
}

void ValueInputWindowLines(WindowLinesState& s, int32_t state) {
  s.returnState = s.subState;
  s.subState = state;
}

void RestoreWindowLines(WindowLinesState& s) {
  SetZ(s.savedBase, s.savedHeight);
  SetSavevarPickMarker(s.savedPickMarkers != 0);
  Cursor().rubber_line = 0;
  s.subState = kWindowLinesEnd;
}

void OnKeyWindowLines(WindowLinesState& s, int32_t key) {
  if (key == kKeyExitCode) {
    s.subState = s.subState == kWindowLinesFirst ? kWindowLinesEnd : kWindowLinesFirst;
    return;
  }
  switch (CutKeySlot(key)) {
    case 1: SetSwitchAndReport(!SavevarWindowByEnds(), &SetSavevarWindowByEnds, 501, 502); break;
    case 2: SetSwitchAndReport(!SavevarWindowMarker(), &SetSavevarWindowMarker, 807, 808); break;
    case 3:
      SetSwitchAndReport(!SvCutWallWithOpening(), &SetSvCutWallWithOpening, 488, 489);
      if (SvCutWallWithOpening()) SetSavevarCutWall(true);
      break;
    case 4:
      if (SvCutWallWithOpening()) {
        SetSavevarCutWall(true);
        wrtmsgi(kMsgCutWallStaysOn, true);
      } else {
        SetSwitchAndReport(!SavevarCutWall(), &SetSavevarCutWall, 1147, 1148);
      }
      break;
    case 5:
      if (SavevarCutWall() && WallLayerSearchKey()) ValueInputWindowLines(s, kWindowLinesWallLayer);
      break;
    case 6:
      if (SavevarCutWall()) FlipAllLayersSearch();
      break;
    case 7: SetSwitchAndReport(!SavevarWindowFrameOn(), &SetSavevarWindowFrameOn, 485, 486); break;
    case 8:
      if (SavevarWindowFrameOn()) SetSwitchAndReport(!SavevarWindowOffsetInside(), &SetSavevarWindowOffsetInside, 2582, 2583);
      break;
    case 9:
      if (SavevarWindowFrameOn()) ValueInputWindowLines(s, kOffset);
      break;
    case 10:
      if (!SavevarWindowFrameOn()) break;
      SetSavevarWindowFrameAuto(!SavevarWindowFrameAuto());
      ReportDepthFromWall(SavevarWindowFrameAuto(), SavevarWindowFrameDepth());
      break;
    case 11:
      if (SavevarWindowFrameOn() && !SavevarWindowFrameAuto()) ValueInputWindowLines(s, kFrameDepth);
      break;
    case 13: ValueInputWindowLines(s, kSillOut); break;
    case 14: ValueInputWindowLines(s, kSillIn); break;
    case 15: ValueInputWindowLines(s, kGlass); break;
    case 16: ValueInputWindowLines(s, kSillHeight); break;
    case 17: ValueInputWindowLines(s, kHeadHeight); break;
    case 18:
      ValueInputWindowLines(s, kWindowLinesCleanup);
      s.returnState = kWindowLinesFirst;
      break;
    case 19: FlipOpeningPickMarkers(); break;
    default: break;
  }
}

// The closed cut opens the wall from its foot to its top: under the sill
// and over the head each face goes on across the opening, in the face's
// own properties, so that the window sits in the wall in 3D.
void CloseFacesAroundWindow(const WindowLinesState& s) {
  if (!SvCutWallWithOpening()) return;
  const double sill = s.savedBase + SavevarWindowSillHeight();
  const double head = s.savedBase + SavevarWindowHeadHeight();
  struct Face {
    WallCutResult piece;
    point a, b;
  };
  const Face faces[] = {{kNearPiece1, s.near1, s.near2}, {kFarPiece1, s.far1, s.far2}};
  for (const Face& f : faces) {
    const lgl_addr at = WallCutResultAddr(s.cut, f.piece);
    EntRecord piece;
    if (isnil(at) || !ent_get(piece, at, false) || piece.kind != kEntLine) continue;
    const EntLine l = piece.line;
    const double foot = std::min(l.p1.z, l.p2.z), top = std::max(l.p1.z, l.p2.z);
    EntProps props;
    ent_getprops(props, piece);
    auto add = [&](double z0, double z1) {
      if (!(z1 > z0)) return;
      EntRecord e;
      EntInitDefault(e, kEntLine, 0);
      e.line.p1 = point{f.a.x, f.a.y, z0};
      e.line.p2 = point{f.b.x, f.b.y, z1};
      if (ent_add2lyr(e, props, piece.layer)) ent_draw_dl(e, 1, false);
    };
    add(foot, std::min(sill, top));
    add(std::max(head, foot), top);
  }
}

// One window, the cut included, undoes as one step.
void DrawWindow(WindowLinesState& s, bool layout) {
  WindowCorners c{s.near1, s.near2, s.far1, s.far2};
  {
    NestedStep step;
    if (layout) WindowCentreLineLayout(c, s.side);
    const double inset = SavevarWindowFrameOn() ? DrawWindowFrame(c) : 0.0;
    DrawWindowLines(c, s.side, inset, s.savedBase);
    if (!layout) CloseFacesAroundWindow(s);
  }
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) UndoSetStopPoint(buf);
}

int32_t AskPointWindowLines(WindowLinesState& s) {
  int32_t next = kResultDone;
  callGetpoint(kOpeningPickKeepsView, &s.input, 0, &next);
  return next;
}

int32_t AskDistanceWindowLines(WindowLinesState& s, int32_t prompt, double value, uint8_t option) {
  s.value = value;
  int32_t next = kResultDone;
  callGetDis_r(prompt, &s.value, option, &next, &s.dis);
  return next;
}

int32_t ServeWindowLines(WindowLinesState& s) {
  Cursor().rubber_line = 0;
  switch (s.subState) {
    case kWindowLinesFirst:
      LabelsWindowLines();
      wrtlvli(kCaptionWindows);
      wrtmsgi(SavevarWindowByEnds() ? 503 : 504, true);
      return AskPointWindowLines(s);
    case kWindowLinesSecond:
      LabelsWindowLines();
      wrtlvli(kCaptionWindows);
      wrtmsgi(s.byEnds ? 505 : 503, true);
      Cursor().ref_point = s.firstPick;
      Cursor().rubber_line = 1;
      return AskPointWindowLines(s);
    case kWindowLinesSide:
      LabelsWindowLines();
      wrtlvli(kCaptionWindows);
      wrtmsgi(506, true);
      return AskPointWindowLines(s);
    case kWindowLinesCut: {
      s.done = 0;
      s.busy = 0;
      const bool widenOn = SavevarWindowFrameOn() && SavevarWindowOffset() != 0;
      int32_t widenHigh = 0, widenLow = 0;
      WallCutWidenHalves(widenOn ? SavevarWindowOffset() : 0.0, widenHigh, widenLow);
      int32_t next = kResultDone;
      menuWallCut(&s.near1, &s.near2, &s.side, &s.far1, &s.far2, &s.busy, 1, &s.done, widenOn ? 1 : 0, 0, widenHigh,
                  widenLow, &s.cut, &next);
      return next;
    }
    case kOffset: return AskDistanceWindowLines(s, 487, SavevarWindowOffset(), 1);
    case kSillOut: return AskDistanceWindowLines(s, 498, SavevarWindowSillOut(), 1);
    case kSillIn: return AskDistanceWindowLines(s, 499, SavevarWindowSillIn(), 1);
    case kGlass: return AskDistanceWindowLines(s, 500, SavevarWindowGlass(), 1);
    case kSillHeight: return AskDistanceWindowLines(s, 665, SavevarWindowSillHeight(), 0);
    case kHeadHeight: return AskDistanceWindowLines(s, 666, SavevarWindowHeadHeight(), 0);
    case kFrameDepth: return AskDistanceWindowLines(s, 2581, SavevarWindowFrameDepth(), 0);
    case kWindowLinesWallLayer: return AskWallLayer(s.search, s.layerResult);
    case kWindowLinesQuestion: return AskWallLayerOn(s.search);
    case kWindowLinesCleanup: return EnterWallCleanup(s.search);
    default:
      RestoreWindowLines(s);
      return kResultDone;
  }
}

// A distance from the input, or from a macro: a value that is no finite
// distance leaves the setting as it was.
bool SaneWindowLines(double v) { return std::isfinite(v) && std::fabs(v) < 1e12; }

void OnPointWindowLines(WindowLinesState& s, point p) {
  switch (s.subState) {
    case kWindowLinesFirst:
      SetZ(s.savedBase, s.savedHeight);
      s.near1 = p;
      s.firstPick = p;
      s.byEnds = SavevarWindowByEnds() ? 1 : 0;
      s.subState = WallLayerReady() ? kWindowLinesSecond : kWindowLinesQuestion;
      return;
    case kWindowLinesSecond:
      s.near2 = p;
      if (!s.byEnds) s.near1 = point{2 * s.firstPick.x - p.x, 2 * s.firstPick.y - p.y, s.firstPick.z};
      s.subState = kWindowLinesSide;
      return;
    case kWindowLinesSide:
      s.side = p;
      lyr_endgroup(SavevarCurrentLayer());
      SetZ(s.savedBase + SavevarWindowSillHeight(), s.savedBase + SavevarWindowHeadHeight());
      if (SavevarCutWall()) {
        s.subState = kWindowLinesCut;
        return;
      }
      DrawWindow(s, true);
      s.subState = kWindowLinesFirst;
      return;
    default: return;
  }
}

void OnReturnWindowLines(WindowLinesState& s) {
  auto setValue = [&](void (*set)(double), bool positive) {
    if (SaneWindowLines(s.value)) set(positive ? std::fabs(s.value) : s.value);
    s.subState = s.returnState;
  };
  switch (s.subState) {
    case kWindowLinesFirst:
    case kWindowLinesSecond:
    case kWindowLinesSide:
      if (s.input.kind != 0)
        OnKeyWindowLines(s, s.input.key);
      else if (!RefusedOutsidePlan())
        OnPointWindowLines(s, point{s.input.point[0], s.input.point[1], s.input.point[2]});
      return;
    case kWindowLinesCut:
      if (!s.done || !s.busy)
        wrterri(kMsgCutNoWall, true);
      else
        DrawWindow(s, false);
      s.subState = kWindowLinesFirst;
      return;
    case kOffset: setValue(&SetSavevarWindowOffset, true); return;
    case kSillOut: setValue(&SetSavevarWindowSillOut, true); return;
    case kSillIn: setValue(&SetSavevarWindowSillIn, true); return;
    case kGlass: setValue(&SetSavevarWindowGlass, true); return;
    case kSillHeight:
      setValue(&SetSavevarWindowSillHeight, false);
      ShowStatus();
      return;
    case kHeadHeight:
      setValue(&SetSavevarWindowHeadHeight, false);
      ShowStatus();
      return;
    case kFrameDepth:
      setValue(&SetSavevarWindowFrameDepth, true);
      s.subState = kWindowLinesFirst;
      return;
    case kWindowLinesWallLayer:
      if (!WallLayerTaken(s.search)) return;
      s.subState = s.returnState;
      return;
    case kWindowLinesQuestion:
      WallLayerAnswered(s.search);
      s.subState = kWindowLinesSecond;
      return;
    case kWindowLinesCleanup: s.subState = kWindowLinesFirst; return;
    default: return;
  }
}

}  // namespace

int32_t WindowLinesCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(WindowLinesState));
    return kResultDone;
  }
  WindowLinesState& s = *static_cast<WindowLinesState*>(*record);
  if (action == kActionCancel) {
    ShowStatus();
    RestoreWindowLines(s);
    return kResultDone;
  }
  if (action == kActionEnter) {
    StartInPlan();
    std::memset(&s, 0, sizeof s);
    s.savedBase = SavevarZBase();
    s.savedHeight = SavevarZHeight();
    s.savedPickMarkers = SavevarPickMarker() ? 1 : 0;
    SetSavevarPickMarker(SavevarDoorSwingPickMode());
    s.subState = kWindowLinesFirst;
    return ServeWindowLines(s);
  }
  OnReturnWindowLines(s);
  return ServeWindowLines(s);
}

void RegisterWindowLinesStates() { RegisterStateProc(kMenuWindowLines, &WindowLinesCommand); }

}  // namespace krvn
