// The scale list (menu 331), the plot-sheet preview (menu 337) and their
// drawing routines.
#include "dialogs/sheet_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/plot_settings.h"
#include "core/preferences.h"
#include "core/sheet_preview_settings.h"
#include "database/entity_init.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/plot_scale.h"
#include "database/selection_sets.h"
#include "database/upcalls.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "plotting/setup/printer_routines.h"
#include "commands/input_delivery.h"
#include "views3d/view_projection.h"
#include "views3d/view_steps.h"

namespace krvn {

namespace {

constexpr int32_t kKeyF1 = 315;
constexpr int32_t kKeyF2 = 316;
constexpr int32_t kKeyF3 = 317;
constexpr int32_t kKeyF4 = 318;
constexpr int32_t kKeyShiftF7 = 346;
constexpr int32_t kSelSetDeferredFills = 13;
constexpr int32_t kPickLeaveView = 5;
constexpr int32_t kMenuGlobalEscape = 6000;
// The pipeline's mode of drag previews: drawn on the window's picture only.
constexpr int32_t kDragPreviewMode = -1;

SheetOutlineRecord g_dragOutline{};

// ---- the sheet ---------------------------------------------------------------------------------

// The sheet of the current plot setup, 32 per inch.
void PlotSheet(double& width, double& height) {
  PaperSizeByIndex(SavevarPlotPaperIndex(), width, height, false, SavevarPlotCustomWidth(), SavevarPlotCustomLength());
}

bool IsMetricUnit(int32_t type) { return type == 3 || type >= 6; }

// ---- the view while the preview runs -----------------------------------------------------------

void SaveView(SheetPreviewRecord& r) {
  r.viewIndex = ScaleTable.currentIndex;
  r.viewCornerX = ScaleTable.cornerX;
  r.viewCornerY = ScaleTable.cornerY;
  r.viewScale = ScaleTable.currentFactor;
}

void RestoreView(const SheetPreviewRecord& r) {
  ScaleTable.currentIndex = r.viewIndex;
  ScaleTable.cornerX = r.viewCornerX;
  ScaleTable.cornerY = r.viewCornerY;
  ScaleTable.currentFactor = r.viewScale;
  ApplyScaleTableView();
}

// Takes the plot setup's sheet; a sheet that changed is stored and asks for
// a redraw.
void TakeSheet(SheetPreviewRecord& r, uint8_t* args) {
  double w = 0, h = 0;
  PlotSheet(w, h);
  if (w != SavevarSheetStoredWidth() || h != SavevarSheetStoredHeight()) {
    SetSavevarSheetStoredWidth(w);
    SetSavevarSheetStoredHeight(h);
    if (args) {
      args[8] = 0;
      args[9] = 1;
    }
  }
  r.sheetWidth = cvpaperdis(false, false, w);
  r.sheetHeight = cvpaperdis(false, false, h);
}

void AskRedraw(uint8_t* args) {
  if (args) args[9] = 1;
}

// The outline is drawn into the drawing's picture, where it stays until
// the next redraw, and taken off by drawing it again in the erase mode.
void DrawOutline(SheetPreviewRecord& r, int32_t mode) {
  SheetOutline(r.centre, mode, kSheetOutlineColour, true, nullptr, r.halfHeight, r.halfWidth);
}

void EraseOutline(SheetPreviewRecord& r) {
  if (r.outlineShown) DrawOutline(r, 0);
  r.outlineShown = 0;
}

void ShowOutline(SheetPreviewRecord& r) {
  DrawOutline(r, 1);
  r.outlineShown = 1;
  MyBitBlast();
}

// The outline stands where the settings say; the old one goes first.
void MoveOutline(SheetPreviewRecord& r, const point& to) {
  EraseOutline(r);
  SetSavevarSheetCentreX(to.x);
  SetSavevarSheetCentreY(to.y);
  SetSavevarSheetCentrePlaced(true);
  r.centre = point{to.x, to.y, 0};
  ShowOutline(r);
}

// Zooms so that the sheet fills the window at the percentage.
void ZoomToSheet(SheetPreviewRecord& r) {
  const double pct = SavevarSheetZoomPercent() / 100.0;
  const double ww = view_areawidth(), wh = view_areaheight();
  double scale = 0;
  if (r.sheetWidth > r.sheetHeight) {
    if (r.sheetWidth > 0) scale = ww / r.sheetWidth * pct;
  } else if (r.sheetHeight > 0) {
    scale = wh / r.sheetHeight * pct;
  }
  if (!(scale > 0) || !std::isfinite(scale)) return;
  const double before = ScaleTable.currentFactor;
  ScaleTable.currentIndex = SavevarPlotScaleIndex();
  if (before > 0 && std::isfinite(before)) {
    const double shift = 1 / before - 1 / scale;
    ScaleTable.cornerX += shift * ww / 2;
    ScaleTable.cornerY += shift * wh / 2;
  }
  ScaleTable.currentFactor = scale;
  ApplyScaleTableView();
}

void ShowStage1Labels() {
  const bool extents = SavevarSheetShowExtents();
  Lblsinit();
  Lblseti(1, kLabelSheetPercent);
  Lblseti(2, kLabelSheetTiles);
  lblsetti(3, kLabelSheetExtents, extents);
  if (extents) Lblseti(4, kLabelSheetRecompute);
  Lblseti(17, kLabelSheetOrigin);
  lblson1();
  ShowSheetSize();
  wrtlvli(kLabelSheetLevel);
  wrtmsgi(kMsgSheetPrompt, true);
}

int32_t AskPlacement(SheetPreviewRecord& r);

int32_t Stage1(SheetPreviewRecord& r, uint8_t* args) {
  if (r.keepView) {
    // A display key drew the drawing anew in the view it chose, without the
    // outline: the outline comes back there, and the zoom holds.
    r.keepView = 0;
    r.outlineShown = 0;
    return AskPlacement(r);
  }
  const bool redraw = !args || args[9] != 0 || args[8] == 0;
  // Without a redraw the old outline is taken off where it was drawn.
  if (!redraw) EraseOutline(r);
  ZoomToSheet(r);
  r.halfWidth = r.sheetWidth / 2;
  r.halfHeight = r.sheetHeight / 2;
  if (redraw) {
    draw_clip_rect();
    if (SavevarSheetShowExtents()) ExtentBox(1);
    else DrawSheetPreviewLayers();
    r.outlineShown = 0;
    if (args) args[9] = 0;
  }
  return AskPlacement(r);
}

int32_t AskPlacement(SheetPreviewRecord& r) {
  ShowStage1Labels();
  ShowOutline(r);
  r.outline = SheetOutlineRecord{r.halfWidth, r.halfHeight, SavevarSheetTileColumns(), SavevarSheetTileRows(),
                                 kSheetOutlineColour};
  SetSheetOutlineDrag(r.outline);
  pipe_ctx_drag(Drag().drag_ctx);
  drag_mode = kDragSheetOutline;
  int32_t next = kResultDone;
  callGetpoint(kPickLeaveView, &r.input, 0, &next);
  // Every key comes back here, the view keys too: the pick would change the
  // view under the outline and leave it wiped off.
  r.input.callFlag = 0;
  return next;
}

void Leave(SheetPreviewRecord& r) {
  if (drag_mode == kDragSheetOutline) drag_mode = 0;
  LyrRecord l;
  lyr_fetchcurr(l);
  if (!isnil(l.addr)) {
    l.sflag2 = r.gridFlag1;
    l.sflag3 = r.gridFlag2;
    lyr_put(l);
  }
  setcallflag(r.callFlag);
}

void Enter(SheetPreviewRecord& r, uint8_t* args) {
  setident(view_matrix);
  setident(view_matrix2);
  LyrRecord l;
  lyr_fetchcurr(l);
  if (!isnil(l.addr)) {
    r.gridFlag1 = l.sflag2;
    r.gridFlag2 = l.sflag3;
    l.sflag2 = 0;
    l.sflag3 = 0;
    lyr_put(l);
  }
  SaveView(r);
  r.centre = point{SavevarSheetCentreX(), SavevarSheetCentreY(), 0};
  TakeSheet(r, args);
  r.callFlag = MState().call_flag;
  // The wheel pans and zooms the drawing under the sheet, whatever mode a
  // command before left it in.
  WheelPanMode(false);
  r.stage = 1;
}

// A key at stage 1; the next menu when a display key runs, else 0.
int32_t Stage1Key(SheetPreviewRecord& r, int32_t key, uint8_t* args) {
  switch (key) {
    case kKeyF1:
      r.percentBefore = SavevarSheetZoomPercent();
      r.entered = r.percentBefore;
      r.stage = 3;
      return 0;
    case kKeyF2:
      r.entered = SavevarSheetTileColumns();
      r.stage = 4;
      return 0;
    case kKeyF3:
      SetSavevarSheetShowExtents(!SavevarSheetShowExtents());
      wrterri(SavevarSheetShowExtents() ? kMsgExtentsOn : kMsgExtentsOff, true);
      RestoreView(r);
      AskRedraw(args);
      return 0;
    case kKeyF4:
      if (!SavevarSheetShowExtents()) return 0;
      wrterri(kMsgExtentsRecomputed, true);
      ExtentBox(0);
      lyr_extents_all(0);
      ExtentBox(1);
      RestoreView(r);
      AskRedraw(args);
      return 0;
    case kKeyShiftF7:
      MoveOutline(r, point{0, 0, 0});
      r.stage = 0;
      return 0;
    case kKeyExit:
      EraseOutline(r);
      ShowOutline(r);
      r.stage = 0;
      return 0;
    case kKeySheetRefresh:
      RestoreView(r);
      TakeSheet(r, args);
      AskRedraw(args);
      return 0;
    default:
      // A display key goes through the navigation state like any other key
      // (its code is no menu of its own), and comes back to the outline.
      r.escape.value = key;
      r.stage = IsDisplayKey(key) ? 6 : 2;
      return 0;
  }
}

}  // namespace

// ---- routines ----------------------------------------------------------------------------------

void box8corners(const point& min, const point& max, point out[8]) {
  for (int k = 0; k < 2; ++k) {
    const double z = k == 0 ? min.z : max.z;
    out[4 * k + 0] = point{min.x, min.y, z};
    out[4 * k + 1] = point{min.x, max.y, z};
    out[4 * k + 2] = point{max.x, max.y, z};
    out[4 * k + 3] = point{max.x, min.y, z};
  }
}

void ShowSheetSize() {
  double w = 0, h = 0;
  PlotSheet(w, h);
  const int32_t unit = SavevarUnitSystem();
  SetSavevarUnitSystem(IsMetricUnit(unit) ? 7 : 5);
  std::string text = msg_get(kMsgSheetSize) + cvdisst(w) + msg_get(kMsgSheetBy) + cvdisst(h);
  SetSavevarUnitSystem(unit);
  wrterr(text, true);
}

namespace {

void LineThrough(PipeCtx& c, int32_t mode, int32_t colour, const mat4* m, double x1, double y1, double x2, double y2) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.color = colour;
  e.line.p1 = point{x1, y1, SavevarZBase()};
  e.line.p2 = point{x2, y2, SavevarZBase()};
  mat4 plan;
  setident(plan);
  draw_ent(c, e, mode, false, m ? *m : plan, &pipe_line_cb, &pipe_poly_cb);
}

}  // namespace

void PreviewLine(int32_t mode, int32_t colour, const mat4* m, int32_t /*flags*/, double x1, double y1, double x2,
                 double y2) {
  PipeCtx c;
  pipe_ctx_draw(c);
  LineThrough(c, mode, colour, m, x1, y1, x2, y2);
}

void SheetOutline(const point& centre, int32_t mode, int32_t colour, bool tiles, const mat4* m, double halfHeight,
                  double halfWidth) {
  const double left = centre.x - halfWidth, right = centre.x + halfWidth;
  const double bottom = centre.y - halfHeight, top = centre.y + halfHeight;
  PreviewLine(mode, colour, m, 0, left, bottom, right, bottom);
  PreviewLine(mode, colour, m, 0, right, bottom, right, top);
  PreviewLine(mode, colour, m, 0, right, top, left, top);
  PreviewLine(mode, colour, m, 0, left, top, left, bottom);
  const int32_t cols = SavevarSheetTileColumns(), rows = SavevarSheetTileRows();
  if (!tiles || (cols < 2 && rows < 2)) return;
  const double w = right - left, h = top - bottom;
  for (int32_t i = 1; i < cols; ++i) {
    const double x = left + i * w / cols;
    PreviewLine(mode, colour, m, 0, x, bottom, x, top);
  }
  for (int32_t j = 1; j < rows; ++j) {
    const double y = bottom + j * h / rows;
    PreviewLine(mode, colour, m, 0, left, y, right, y);
  }
}

void ExtentBox(int32_t mode) {
  point min, max, centre;
  dwg_extents(min, max, centre, false);
  if (!ext_finite(min, max)) return;
  const int32_t colour = StateRec.props.color % 15 + 1;
  if (SvViewMode() != 0) {
    point c[8];
    box8corners(min, max, c);
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) {
      EntRecord l;
      ent_init(l, kEntLine);
      l.color = colour;
      l.line.p1 = c[e[0]];
      l.line.p2 = c[e[1]];
      PipeCtx ctx;
      pipe_ctx_draw(ctx);
      draw_ent(ctx, l, mode, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
    }
    return;
  }
  const point mid{(min.x + max.x) / 2, (min.y + max.y) / 2, 0};
  SheetOutline(mid, mode, colour, false, nullptr, (max.y - min.y) / 2, (max.x - min.x) / 2);
}

void SetSheetOutlineDrag(const SheetOutlineRecord& outline) { g_dragOutline = outline; }

void SheetOutlineDrag(const point& pt, uint8_t draw) {
  if (!draw || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return;
  const SheetOutlineRecord o = g_dragOutline;
  // The outline follows the cursor on the window's picture, as every drag
  // preview does: the drag's own context, never the drawing's.
  PipeCtx& c = Drag().drag_ctx;
  // The program has no paper display mode: the outline takes colour 1.
  const int32_t frame = 1;
  const double left = pt.x - o.halfWidth, right = pt.x + o.halfWidth;
  const double bottom = pt.y - o.halfHeight, top = pt.y + o.halfHeight;
  LineThrough(c, kDragPreviewMode, frame, nullptr, left, bottom, right, bottom);
  LineThrough(c, kDragPreviewMode, frame, nullptr, right, bottom, right, top);
  LineThrough(c, kDragPreviewMode, frame, nullptr, right, top, left, top);
  LineThrough(c, kDragPreviewMode, frame, nullptr, left, top, left, bottom);
  if (o.columns < 2 && o.rows < 2) return;
  const double w = right - left, h = top - bottom;
  for (int32_t i = 1; i < o.columns; ++i)
    LineThrough(c, kDragPreviewMode, o.colour, nullptr, left + i * w / o.columns, bottom, left + i * w / o.columns,
                top);
  for (int32_t j = 1; j < o.rows; ++j)
    LineThrough(c, kDragPreviewMode, o.colour, nullptr, left, bottom + j * h / o.rows, right, bottom + j * h / o.rows);
}

int32_t DrawLayerPreview(PipeCtx& c, const LyrRecord& layer) {
  ModeRecord m;
  mode_init(m);
  const lgl_addr addr = layer.addr;  // copied: the record is packed
  mode_1lyr(m, addr);
  const int32_t result = ent_pipe_scan(c, m, false, 1, false, true);
  // The scan itself does not poll; a break the user gave meanwhile ends
  // the preview after this layer.
  return result != 0 ? result : brkpoll();
}

void DrawSheetPreviewLayers() {
  PipeCtx c;
  pipe_ctx_draw(c);
  c.defer_fills = 1;
  c.poll_break = 1;
  LyrRecord current;
  lyr_fetchcurr(current);
  const lgl_addr currentAddr = current.addr;
  int32_t result = 0;
  if (!isnil(currentAddr) && current.on) result = DrawLayerPreview(c, current);
  const int32_t n = numlayer();
  lgl_addr a = lyr_first();
  for (int32_t i = 0; i < n && !isnil(a) && result == 0; ++i, a = lyr_next(a)) {
    if (eq_lgl_addr(a, currentAddr)) continue;
    LyrRecord l;
    if (!lyr_get(a, l) || !l.on) continue;
    result = DrawLayerPreview(c, l);
  }
  c.defer_fills = 0;
  c.break_code = 0;
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kSelSetDeferredFills);
  ent_pipe_scan(c, m, false, 1, false, true);
  ssClear(kSelSetDeferredFills);
}

// ---- menu 331 ----------------------------------------------------------------------------------

int32_t ScaleListState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ScaleListRecord);
    return kResultDone;
  }
  auto& r = *static_cast<ScaleListRecord*>(*record);
  if (action == kActionEnter) {
    r.stage = 1;
  } else if (action == kActionCancel) {
    r.stage = 0;
  } else {
    if (r.stage == 1 && !r.choice.cancelled && r.chosen != SavevarPlotScaleIndex()) {
      // The caller's flag pointer may lie unaligned in its request record.
      uint8_t* changed = nullptr;
      if (args && *args) std::memcpy(&changed, *args, sizeof changed);
      if (changed) *changed = 1;
      scale_setcurr(r.chosen, true);
    }
    r.stage = 0;
  }
  if (r.stage != 1) return kResultDone;
  wrterr(msg_get(kMsgScaleCurrent) + ScaleEntryName(SavevarPlotScaleIndex()).substr(0, kScaleNameWidth), true);
  wrtlvli(kLabelScaleLevel);
  r.chosen = SavevarPlotScaleIndex();
  r.choice.scale = &r.chosen;
  r.choice.cancelled = 0;
  int32_t next = kResultDone;
  BeginRequest(kMenuScaleChoice, &r.choice, &next);
  return next;
}

// ---- menu 337 ----------------------------------------------------------------------------------

int32_t SheetPreviewState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(SheetPreviewRecord);
    return kResultDone;
  }
  auto& r = *static_cast<SheetPreviewRecord*>(*record);
  auto* a = args && *args ? static_cast<uint8_t*>(*args) : nullptr;
  int32_t next = 0;
  if (action == kActionEnter) {
    Enter(r, a);
  } else if (action == kActionCancel) {
    EraseOutline(r);
    MyBitBlast();
    r.stage = 0;
  } else if (r.stage == 1) {
    const PointRequest in = r.input;  // copied: the request is packed
    if (in.kind == 0) {
      MoveOutline(r, point{in.point[0], in.point[1], 0});
      r.stage = 0;
    } else {
      next = Stage1Key(r, in.key, a);
    }
  } else if (r.stage == 2) {
    RestoreView(r);
    AskRedraw(a);
    r.stage = 1;
  } else if (r.stage == 3) {
    if (r.entered < 1) {
      SetSavevarSheetZoomPercent(r.percentBefore);
    } else {
      SetSavevarSheetZoomPercent(r.entered);
      RestoreView(r);
      AskRedraw(a);
    }
    r.stage = 1;
  } else if (r.stage == 4) {
    SetSavevarSheetTileColumns(std::max(1, r.entered));
    r.entered = SavevarSheetTileRows();
    r.stage = 5;
  } else if (r.stage == 5) {
    SetSavevarSheetTileRows(std::max(1, r.entered));
    RestoreView(r);
    AskRedraw(a);
    r.stage = 1;
  } else if (r.stage == 6) {
    r.keepView = 1;
    r.stage = 1;
  }
  if (next != 0) return next;
  switch (r.stage) {
    case 1: return Stage1(r, a);
    case 2:
    case 6: {
      int32_t n = kResultDone;
      callGlobalesc(r.escape.value, &r.escape, &n);
      return n;
    }
    case 3:
      wrtlvli(kLabelSheetPercent);
      callGetint(kMsgSheetPercent, &r.entered, 4, 1, &r.number, &next);
      return next;
    case 4:
      wrtlvli(kLabelSheetTiles);
      callGetint(kMsgSheetColumns, &r.entered, 4, 1, &r.number, &next);
      return next;
    case 5:
      callGetint(kMsgSheetRows, &r.entered, 4, 1, &r.number, &next);
      return next;
    default:
      Leave(r);
      return kResultDone;
  }
}

void RegisterSheetPreviewStates() {
  RegisterStateProc(kMenuScaleList, &ScaleListState);
  RegisterStateProc(kMenuSheetPreview, &SheetPreviewState);
  set_drag_routine(kDragSheetOutline, &SheetOutlineDrag);
}

}  // namespace krvn
