#include "plotting/layout/layout_placement.h"

#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_sets.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/plot_scale.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "files/xref_layer_states.h"
#include "layers_symbols/symbol_view_states.h"
#include "core/plot_settings.h"
#include "core/sheet_preview_settings.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_views.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/setup/printer_routines.h"
#include "views3d/view_steps.h"

namespace krvn {

namespace {

enum PlacementSub : int32_t {
  kPlaceEnd = 0,
  kPlaceMain = 1,
  kPlaceEscape = 2,
  kPlaceZoomForInsertion = 3,
  kPlaceInsertion = 4,
  kPlaceAngle = 6,
};

constexpr int32_t kPickLeaveView = 5;
constexpr int32_t kCaptionPlacement = 153;
constexpr int32_t kPromptPlacement = 2488;
constexpr int32_t kPromptInsertion = 3917;
constexpr int32_t kMsgRotationAnglePrompt = 330;
constexpr int32_t kMsgTileSnapOn = 3915;
constexpr int32_t kMsgTileSnapOff = 3916;
constexpr int32_t kMsgRotationOnMsg = 1253;
constexpr int32_t kMsgRotationOffMsg = 1254;
constexpr int32_t kMsgPaperHeight = 1523;
constexpr int32_t kMsgPaperWidth = 1568;
constexpr int32_t kOutlineColour = 8;
constexpr int32_t kProjectionPerspective = 3;

// Keys besides the function keys.
constexpr int32_t kKeyLeftArrow = 331;
constexpr int32_t kKeyRightArrow = 333;
constexpr int32_t kKeyUpArrow = 328;
constexpr int32_t kKeyDownArrow = 336;
constexpr int32_t kKeyScaleDown = 7106;
constexpr int32_t kKeyScaleUp = 7107;
constexpr int32_t kKeyDrawingScale = 10000;

int32_t Fn(int32_t n) { return n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11; }

struct MainLabel {
  int32_t key;
  int32_t label;
};

mat4 IdentityM() {
  mat4 m;
  setident(m);
  return m;
}

LayoutRequest* RequestOf(void** args) { return args && *args ? static_cast<LayoutRequest*>(*args) : nullptr; }

bool HasRequestView(const LayoutRequest& q) {
  const lgl_addr a = q.addr;
  return !isnil(a);
}

bool EditingView(const LayoutRequest& q) { return HasRequestView(q) && q.k3 == kLayoutShowSheet; }

void DrawOutline(const PlotLayoutState& s, int32_t mode, int32_t colour) {
  layout_outline_draw(s.paperCentre, mode, colour, true, IdentityM(), s.paperHalfHeight, s.paperHalfWidth);
}

int32_t Tiles() { return SavevarSheetTileColumns() > 1 || SavevarSheetTileRows() > 1 ? 1 : 0; }

void Labels(const PlotLayoutState& s) {
  Lblsinit();
  if (!SavevarLayoutAutoExtents()) Lblseti(1, 560);
  lblsetti(2, 1111, SavevarLayoutAutoExtents());
  lblsetti(3, 1106, s.insertionMode != 0);
  lblsetti(4, 1105, SavevarLayoutSnapToTiles());
  if (Tiles()) {
    lblsetti(6, 1108, SavevarLayoutTileMarks() == 0);
    lblsetti(7, 1107, SavevarLayoutTileMarks() == 1);
  }
  lblsetti(9, 1109, Read_Ini_Bool("MSP", "ClipCube Extents", false));
  lblsetti(10, 1110, !Read_Ini_Bool("MSP", "ClipCube Extents", false));
  lblsetti(12, 1331, PlotPlacement.rotated != 0);
  lblsetti(15, 1498, !SavevarLayoutDragDrawing());
  Lblseti(17, 1582);
  lblson1();
  wrtlvli(kCaptionPlacement);
}

// The current layer's snap, as the main state found it.
void SaveSnap(PlotLayoutState& s) {
  LyrRecord l;
  if (!lyr_get(SavevarCurrentLayer(), l)) return;
  const point origin = l.settingA, increment = l.settingB;
  s.savedSnapOrigin = origin;
  s.savedSnapIncrement = increment;
  s.savedSnapFlag = l.sflag1;
  s.snapSaved = 1;
}

void RestoreSnap(PlotLayoutState& s) {
  if (!s.snapSaved) return;
  s.snapSaved = 0;
  LyrRecord l;
  if (!lyr_get(SavevarCurrentLayer(), l)) return;
  l.settingA = s.savedSnapOrigin;
  l.settingB = s.savedSnapIncrement;
  l.sflag1 = s.savedSnapFlag;
  lyr_put(l);
  cursor_settings();
}

// The rectangle that follows the cursor, sized by the extents and the
// alignment.
void FillDrag(PlotLayoutState& s) {
  LayoutDragRecord& d = s.drag;
  const double hw = s.extHalfWidth, hh = s.extHalfHeight;
  d.halfWidth = hw;
  d.halfHeight = hh;
  d.columns = SavevarSheetTileColumns();
  d.rows = SavevarSheetTileRows();
  d.colour = StateRec.props.color;
  d.angle = s.angle;
  setident(d.rotation);
  d.scaleIndex = s.scaleIndex;
  s.alignOffsetX = s.alignOffsetY = 0;
  if (s.insertionMode) {
    const double dx = s.extCentre.x - s.insertion.x, dy = s.extCentre.y - s.insertion.y;
    d.left = hw - dx;
    d.right = hw + dx;
    d.above = hh + dy;
    d.below = hh - dy;
    s.alignOffsetX = dx;
    s.alignOffsetY = dy;
    return;
  }
  switch (s.hAlign) {
    case kAlignLeft: d.left = 0, d.right = 2 * hw, s.alignOffsetX = hw; break;
    case kAlignRight: d.left = 2 * hw, d.right = 0, s.alignOffsetX = -hw; break;
    default: d.left = d.right = hw; break;
  }
  switch (s.vAlign) {
    case kAlignTop: d.above = 0, d.below = 2 * hh, s.alignOffsetY = -hh; break;
    case kAlignBottom: d.above = 2 * hh, d.below = 0, s.alignOffsetY = hh; break;
    default: d.above = d.below = hh; break;
  }
}

// The drawing's own entities follow the cursor from the aligned point.
void DragTheDrawing(PlotLayoutState& s) {
  point base = s.extCentre;
  s.alignOffsetX = s.alignOffsetY = 0;
  if (s.insertionMode) {
    base = s.insertion;
    s.alignOffsetX = s.extCentre.x - s.insertion.x;
    s.alignOffsetY = s.extCentre.y - s.insertion.y;
  } else {
    if (s.hAlign == kAlignLeft) base.x -= s.extHalfWidth;
    else if (s.hAlign == kAlignRight) base.x += s.extHalfWidth;
    if (s.vAlign == kAlignTop) base.y += s.extHalfHeight;
    else if (s.vAlign == kAlignBottom) base.y -= s.extHalfHeight;
  }
  ModeRecord all;
  mode_init(all);
  drag_layout_move(all, base);
}

std::string SizeText(double paperUnits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", paperUnits / 32.0);
  return buf;
}

int32_t ShowMain(PlotLayoutState& s, LayoutRequest& q) {
  double w = 0, h = 0;
  PaperSizeByIndex(SavevarPlotPaperIndex(), w, h, true, SavevarPlotCustomWidth(), SavevarPlotCustomLength());
  if (!EditingView(q)) s.scaleIndex = SavevarPlotScaleIndex();
  layout_sheet_view(s, s.scaleIndex);
  bool flag = true;
  dwg_halfext(s.extHalfWidth, s.extHalfHeight, s.extCentre, SavevarLayoutAutoExtents(), flag);
  PlotPlacement.rotationCentre = s.extCentre;
  if (!q.b1 || q.b2) {
    DrawOutline(s, 1, kOutlineColour);
    q.b1 = 1;
    q.b2 = 0;
  }
  SaveSnap(s);
  const int32_t columns = SavevarSheetTileColumns(), rows = SavevarSheetTileRows();
  if ((columns > 1 || rows > 1) && SavevarLayoutSnapToTiles()) {
    LyrRecord l;
    if (lyr_get(SavevarCurrentLayer(), l)) {
      l.sflag1 = 1;
      point inc = l.settingB;
      if (columns > 1) inc.x = 2 * s.paperHalfWidth / columns;
      if (rows > 1) inc.y = 2 * s.paperHalfHeight / rows;
      l.settingB = inc;
      l.settingA = point{s.paperCentre.x - s.paperHalfWidth, s.paperCentre.y - s.paperHalfHeight, 0};
      lyr_put(l);
      cursor_settings();
    }
  }
  MState().call_flag = 0;
  FillDrag(s);
  LayoutDragActive() = &s.drag;
  if (SavevarLayoutDragDrawing() && view_currmode() != kProjectionPerspective) DragTheDrawing(s);
  else drag_mode = kDragLayoutRect;
  wrterr(msg_get(kMsgPaperHeight) + SizeText(h) + msg_get(kMsgPaperWidth) + SizeText(w), false);
  Labels(s);
  wrtmsgi(kPromptPlacement, true);
  plotscale_show(s.scaleIndex);
  s.pick.kind = 0;
  int32_t next = kResultDone;
  callGetpoint(kPickLeaveView, &s.pick, 0, &next);
  return next;
}

void StepScale(PlotLayoutState& s, const LayoutRequest& q, int32_t step) {
  const int32_t count = ScaleEntriesInUse();
  if (EditingView(q)) {
    const int32_t n = s.scaleIndex + step;
    if (n >= 1 && n <= count) s.scaleIndex = n;
    return;
  }
  const int32_t n = SavevarPlotScaleIndex() + step;
  if (n < 1 || n > count) return;
  if (scale_setcurr(n, false)) SetSavevarPlotScaleIndex(n);
  s.scaleIndex = SavevarPlotScaleIndex();
}

// Entering the insertion-point pick: the window shows the whole drawing
// with a margin of 1 % on each side.
void ZoomForInsertion(PlotLayoutState& s) {
  xref_lyrstate_save(kScopeAllLayers, kXrefKeyInsertion);
  xrefSymAtrCopy(kScopeAllLayers, kXrefKeyInsertion);
  point mn, mx, c;
  dwg_extents(mn, mx, c, false);
  const double dx = (mx.x - mn.x) * 0.01, dy = (mx.y - mn.y) * 0.01;
  s.extMin = point{mn.x - dx, mn.y - dy, mn.z};
  s.extMax = point{mx.x + dx, mx.y + dy, mx.z};
  layout_restore_view(s.entryView);
  const double w = s.extMax.x - s.extMin.x, h = s.extMax.y - s.extMin.y;
  if (w > 0 && h > 0 && draw_rects.width > 0 && draw_rects.height > 0) {
    const double zoom = std::min(draw_rects.width / w, draw_rects.height / h);
    ScaleTable.currentFactor = zoom;
    ScaleTable.cornerX = (s.extMin.x + s.extMax.x) / 2 - draw_rects.width / zoom / 2;
    ScaleTable.cornerY = (s.extMin.y + s.extMax.y) / 2 - draw_rects.height / zoom / 2;
  }
  RedrawScaleTableView();
}

void MainKey(PlotLayoutState& s, LayoutRequest& q, int32_t key) {
  const bool swap = Read_Ini_Integer("General", "Wheel Direction", 1) == -1;
  if (swap && (key == kKeyScaleDown || key == kKeyScaleUp)) key = key == kKeyScaleDown ? kKeyScaleUp : kKeyScaleDown;
  if (key == Fn(1)) {
    bool flag = true;
    dwg_halfext(s.extHalfWidth, s.extHalfHeight, s.extCentre, true, flag);
  } else if (key == Fn(2)) {
    SetSavevarLayoutAutoExtents(!SavevarLayoutAutoExtents());
    bool flag = true;
    if (SavevarLayoutAutoExtents()) dwg_halfext(s.extHalfWidth, s.extHalfHeight, s.extCentre, true, flag);
  } else if (key == Fn(3)) {
    s.insertionMode = s.insertionMode ? 0 : 1;
    if (s.insertionMode) s.sub = kPlaceZoomForInsertion;
  } else if (key == Fn(4)) {
    SetSavevarLayoutSnapToTiles(!SavevarLayoutSnapToTiles());
    wrterri(SavevarLayoutSnapToTiles() ? kMsgTileSnapOn : kMsgTileSnapOff, true);
  } else if ((key == Fn(6) || key == Fn(7)) && Tiles()) {
    DrawOutline(s, 0, kOutlineColour);
    SetSavevarLayoutTileMarks(key == Fn(6) ? 0 : 1);
    DrawOutline(s, 1, kOutlineColour);
  } else if (key == Fn(9) || key == Fn(10)) {
    Write_Ini_Bool("MSP", "ClipCube Extents", key == Fn(9));
  } else if (key == Fn(12)) {
    PlotPlacement.rotated = PlotPlacement.rotated ? 0 : 1;
    wrterri(PlotPlacement.rotated ? kMsgRotationOnMsg : kMsgRotationOffMsg, true);
    if (PlotPlacement.rotated) s.sub = kPlaceAngle;
    else s.angle = 0;
  } else if (key == Fn(15)) {
    SetSavevarLayoutDragDrawing(!SavevarLayoutDragDrawing());
  } else if (key == Fn(17)) {
    layout_place(point{0, 0, 0}, s, q);
  } else if (key == kKeyExitCode) {
    if (EditingView(q)) {
      ViewRecord v;
      if (view_get(v, q.addr)) {
        s.scaleIndex = v.scaleIndex;
        double hw = 0, hh = 0;
        point c{0, 0, 0};
        layout_view_draw(v, hw, hh, c, s.percentFactor, s.useX != 0, s.windowHeight, s.windowWidth, 1);
      }
    }
    s.sub = kPlaceEnd;
  } else if (key == kKeyDrawingScale) {
    if (q.k3 == kLayoutPlaceNew) s.scaleIndex = SavevarPlotScaleIndex();
  } else if (key == kKeyPageUp || key == kKeyScaleUp) {
    StepScale(s, q, 1);
  } else if (key == kKeyPageDown || key == kKeyScaleDown) {
    StepScale(s, q, -1);
  } else if (!s.insertionMode && key == kKeyLeftArrow) {
    s.hAlign = s.hAlign == kAlignRight ? kAlignCentreH : kAlignLeft;
  } else if (!s.insertionMode && key == kKeyRightArrow) {
    s.hAlign = s.hAlign == kAlignLeft ? kAlignCentreH : kAlignRight;
  } else if (!s.insertionMode && key == kKeyUpArrow) {
    s.vAlign = s.vAlign == kAlignBottom ? kAlignCentreV : kAlignTop;
  } else if (!s.insertionMode && key == kKeyDownArrow) {
    s.vAlign = s.vAlign == kAlignTop ? kAlignCentreV : kAlignBottom;
  } else if (IsDisplayKey(key)) {
    // Left to the display.
  } else {
    s.escape.value = key;
    s.sub = kPlaceEscape;
  }
}

void PlacementContinue(PlotLayoutState& s, LayoutRequest& q) {
  switch (s.sub) {
    case kPlaceMain:
      RestoreSnap(s);
      MState().call_flag = s.savedInputFlag;
      if (s.pick.kind == 0) {
        layout_place(point{s.pick.point[0], s.pick.point[1], 0}, s, q);
        s.sub = kPlaceEnd;
      } else {
        MainKey(s, q, s.pick.key);
      }
      break;
    case kPlaceEscape: s.sub = kPlaceMain; break;
    case kPlaceInsertion:
      if (s.pick.kind == 0) s.insertion = point{s.pick.point[0], s.pick.point[1], s.pick.point[2]};
      else if (s.pick.key == kKeyExitCode) s.insertionMode = 0;
      q.b1 = 1;
      q.b2 = 1;
      {
        const uint8_t ins = s.insertionMode;
        const point insertion = s.insertion;
        const uint8_t h = s.hAlign, v = s.vAlign;
        layout_setup(s, q);
        s.insertionMode = ins;
        s.insertion = insertion;
        s.hAlign = h;
        s.vAlign = v;
      }
      s.sub = kPlaceMain;
      break;
    case kPlaceAngle:
      s.angle = PlotPlacement.angle;
      s.sub = kPlaceMain;
      break;
    default: s.sub = kPlaceEnd; break;
  }
}

void PlacementEnd(PlotLayoutState& s, const LayoutRequest* q) {
  if (q && EditingView(*q) && s.workViewKept) layout_restore_view(s.entryView);
  SetSavevarLayoutAutoExtents(s.savedAutoExtents != 0);
  LyrRecord l;
  if (lyr_get(SavevarCurrentLayer(), l)) {
    l.sflag2 = s.savedGrid1;
    l.sflag3 = s.savedGrid2;
    lyr_put(l);
  }
  RestoreSnap(s);
  MState().call_flag = s.savedInputFlag;
  Cursor().angle_snap.active = s.savedAngleSnap;
  LayoutDragActive() = nullptr;
  if (drag_mode == kDragLayoutRect || drag_mode == kDragLayoutMove) drag_mode = 0;
}

int32_t PlacementPrompt(PlotLayoutState& s, LayoutRequest& q) {
  int32_t next = kResultDone;
  switch (s.sub) {
    case kPlaceMain: return ShowMain(s, q);
    case kPlaceEscape:
      callGlobalesc(s.escape.value, &s.escape, &next);
      return next;
    case kPlaceZoomForInsertion:
      ZoomForInsertion(s);
      s.sub = kPlaceInsertion;
      [[fallthrough]];
    case kPlaceInsertion:
      LayoutDragActive() = nullptr;
      drag_mode = 0;
      wrtmsgi(kPromptInsertion, true);
      s.pick.kind = 0;
      callGetpoint(kPickLeaveView, &s.pick, 0, &next);
      return next;
    case kPlaceAngle:
      callGetang(kMsgRotationAnglePrompt, &PlotPlacement.angle, 1, &s.angleRequest, &next);
      return next;
    default:
      PlacementEnd(s, &q);
      return kResultDone;
  }
}

void PlacementEnter(PlotLayoutState& s, LayoutRequest& q) {
  s.savedAngleSnap = Cursor().angle_snap.active;
  Cursor().angle_snap.active = 0;
  s.savedInputFlag = MState().call_flag;
  s.multiPercent = Read_Ini_Integer("Printer", "Multi-Layout Percentage", 100);
  if (s.multiPercent <= 0) s.multiPercent = 100;
  LyrRecord l;
  if (lyr_get(SavevarCurrentLayer(), l)) {
    s.savedGrid1 = l.sflag2;
    s.savedGrid2 = l.sflag3;
    l.sflag2 = 0;
    l.sflag3 = 0;
    lyr_put(l);
  }
  s.scaleIndex = SavevarPlotScaleIndex();
  view_getcurr(s.entryView);
  view_storelayers(s.entryView);
  layout_setup(s, q);
  s.insertionMode = 0;
  ViewRecord v;
  point ins{0, 0, 0};
  if (EditingView(q) && view_get(v, q.addr) && view_point_attr(v, kAtrPlotInsertion, ins)) {
    if (ins.z >= 0) {
      const double hx = std::nearbyint(ins.x), vy = std::nearbyint(ins.y);
      if (hx >= 0 && hx <= 2) s.hAlign = static_cast<uint8_t>(hx);
      if (vy >= 0 && vy <= 2) s.vAlign = static_cast<uint8_t>(vy);
    } else {
      s.insertionMode = 1;
      s.insertion = ins;
    }
  }
}

}  // namespace

int32_t plot_layout_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PlotLayoutState);
    return kResultDone;
  }
  auto& s = *static_cast<PlotLayoutState*>(*record);
  LayoutRequest* q = RequestOf(args);
  if (!q) return kResultDone;
  try {
    if (action == kActionCancel) {
      DrawOutline(s, 0, 1);
      PlacementEnd(s, q);
      return kResultDone;
    }
    if (action == kActionEnter) PlacementEnter(s, *q);
    else PlacementContinue(s, *q);
    return PlacementPrompt(s, *q);
  } catch (...) {
    PlacementEnd(s, q);
    throw;
  }
}

void RegisterLayoutPlacementState() {
  RegisterStateProc(kMenuLayoutPlacement, &plot_layout_state);
  RegisterLayoutDrag();
}

}  // namespace krvn
