#include "plotting/layout/layout_views.h"

#include <algorithm>
#include <cmath>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/line_marker_output.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "files/xref_layer_states.h"
#include "layers_symbols/symbol_view_states.h"
#include "plotting/layout/layout_placement.h"
#include "core/plot_settings.h"
#include "core/sheet_preview_settings.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plot_scale_paper.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/setup/printer_routines.h"
#include "views3d/view_steps.h"

namespace krvn {

namespace {

constexpr int32_t kSelSetHeldBack = 13;
constexpr double kWindowFactorGuard = 1e-12;
constexpr int32_t kChainGuard = 10'000'000;
constexpr int32_t kViewWalkGuard = 100'000;

TKVAddrSpace* SpaceOf(const ViewRecord& v) { return AddrSpaceFromId(v.addrSpace); }

bool Usable(double v) { return std::isfinite(v); }

// A view's scale index past the scale table (a damaged view) is read as
// the drawing's plot scale.
int32_t UsableScaleIndex(int32_t index) {
  if (index >= 1 && index <= kScaleEntries) return index;
  const int32_t own = SavevarPlotScaleIndex();
  return own >= 1 && own <= kScaleEntries ? own : 1;
}

void PaperSize(double& w, double& h) {
  PaperSizeByIndex(SavevarPlotPaperIndex(), w, h, true, SavevarPlotCustomWidth(), SavevarPlotCustomLength());
}

// The paper size the sheet display was last drawn for.
double g_cachedPaperW = 0, g_cachedPaperH = 0;
void ResetLayoutViewsGlobals() { g_cachedPaperW = g_cachedPaperH = 0; }
KRVN_GLOBAL_RESET(&ResetLayoutViewsGlobals);

bool HeaderUseX(bool tall) {
  AtrRecord a;
  if (atr_find(SavevarHeaderAtrFirst(), kAtrPlotUseX, a) && a.atrtype == kAtrInteger) {
    const int32_t v = a.value.intVal;
    return (v & 1) != 0;
  }
  atr_init(a, kAtrInteger);
  SetAtrName(a, kAtrPlotUseX);
  a.value.intVal = tall ? 1 : 0;
  atr_add2sys(a);
  return tall;
}

// The view made the current one: its matrices and layers, its origin and
// its zoom times the window factor, its scale index.
void MakeViewCurrent(const ViewRecord& v, double zoomFactor) {
  view_setcurr(v, false, false);
  view_setlayers(v, false, false);
  ScaleTable.currentIndex = UsableScaleIndex(v.scaleIndex);
  ScaleTable.cornerX = v.winX;
  ScaleTable.cornerY = v.winY;
  const double zoom = v.scaleFactor * zoomFactor;
  if (std::isfinite(zoom) && zoom > 0) ScaleTable.currentFactor = zoom;
  ApplyScaleTableView();
}

// The plot rotation of a view or of the drawing, its inverse beside it.
void SetPlotRotation(const point& centre, double angle) {
  setrotabout(PlotRotationMatrix(), centre, 2, angle);
  mat_invert(PlotRotationMatrix(), PlotRotationInverse());
}

double WindowFactor(const ViewRecord& v, double percent, bool useX, double windowHeight, double windowWidth) {
  double k = 1.0, rht = 0, top = 0;
  if (!view_real_attr(v, kAtrPlotWidth, rht)) rht = 0;
  if (!view_real_attr(v, kAtrPlotHeight, top)) top = 0;
  if (useX) {
    if (windowWidth != rht && std::fabs(rht) > kWindowFactorGuard) k = windowWidth / rht;
  } else {
    if (windowHeight != top && std::fabs(top) > kWindowFactorGuard) k = windowHeight / top;
  }
  return k * percent;
}

void ClipCubeOf(LayoutDrawContext& ctx, const ViewRecord& v) {
  ctx.c.clip_cube = v.clipOn;
  const point mn = v.clipMin, mx = v.clipMax;
  ctx.c.cube_min = mn;
  ctx.c.cube_max = mx;
}

}  // namespace

point LayoutPlacement{0, 0, 0};

mat4& PlotRotationMatrix() {
  static mat4 m = [] {
    mat4 i;
    setident(i);
    return i;
  }();
  return m;
}

mat4& PlotRotationInverse() {
  static mat4 m = [] {
    mat4 i;
    setident(i);
    return i;
  }();
  return m;
}

namespace {
void ResetPlotRotation() {
  setident(PlotRotationMatrix());
  setident(PlotRotationInverse());
  LayoutPlacement = point{0, 0, 0};
}
KRVN_GLOBAL_RESET(&ResetPlotRotation);
}  // namespace

bool IsLayoutViewOf(const ViewRecord& v, int32_t sheet) {
  return v.isSheet == kLayoutViewKind && static_cast<int16_t>(v.sheetFlag) == static_cast<int16_t>(sheet);
}

bool view_real_attr(const ViewRecord& v, const char* name, double& value) {
  AtrRecord a;
  if (!atr_viewfind(v, name, a)) return false;
  const int32_t type = a.atrtype;
  double d = 0;
  if (type == kAtrReal || type == kAtrDistance || type == kAtrAngle) d = a.value.realVal;
  else if (type == kAtrInteger) d = a.value.intVal;
  else return false;
  if (!Usable(d)) return false;
  value = d;
  return true;
}

bool view_point_attr(const ViewRecord& v, const char* name, point& value) {
  AtrRecord a;
  if (!atr_viewfind(v, name, a) || a.atrtype != kAtrPoint) return false;
  const point p = a.value.pntVal;
  if (!Usable(p.x) || !Usable(p.y) || !Usable(p.z)) return false;
  value = p;
  return true;
}

void view_put_real_attr(ViewRecord& v, const char* name, double value) {
  AtrRecord a;
  if (atr_viewfind(v, name, a)) {
    if (a.atrtype == kAtrReal) {
      a.value.realVal = value;
      atr_update(a);
      return;
    }
    view_delatr(a, v);
  }
  atr_init(a, kAtrReal);
  SetAtrName(a, name);
  a.value.realVal = value;
  atr_link2view(a, v, SpaceOf(v));
  view_update(v, false);
}

void view_put_point_attr(ViewRecord& v, const char* name, const point& value) {
  AtrRecord a;
  if (atr_viewfind(v, name, a)) {
    if (a.atrtype == kAtrPoint) {
      a.value.pntVal = value;
      atr_update(a);
      return;
    }
    view_delatr(a, v);
  }
  atr_init(a, kAtrPoint);
  SetAtrName(a, name);
  a.value.pntVal = value;
  atr_link2view(a, v, SpaceOf(v));
  view_update(v, false);
}

void view_delete_attrs(ViewRecord& v, const char* name) {
  AtrRecord a;
  for (int guard = 0; guard < 256 && atr_viewfind(v, name, a); ++guard) view_delatr(a, v);
  view_update(v, false);
}

bool view_plotrot_get(const ViewRecord& v, double& angle, point& centre) {
  angle = 0;
  centre = point{0, 0, 0};
  const bool has = view_real_attr(v, kAtrPlotAngle, angle);
  if (!has) angle = 0;
  if (!view_point_attr(v, kAtrPlotCentre, centre)) centre = point{0, 0, 0};
  return has;
}

void layout_ctx_prepare(LayoutDrawContext& ctx, bool clipCube) {
  pipe_draw(ctx.c);
  ctx.c.view_mode = view_currmode();
  ctx.c.clip_cube = clipCube ? 1 : 0;
  ctx.c.defer_fills = ctx.defer ? 1 : 0;
  ctx.c.poll_break = 1;
  ctx.model = view_matrix;
}

namespace {

mat4 DrawMatrix(const LayoutDrawContext& ctx) {
  if (!ctx.plotMatrix) return ctx.model;
  mat4 m;
  matmmat(PlotRotationMatrix(), ctx.model, m);
  return m;
}

bool HeldBack(const LayoutDrawContext& ctx, const EntRecord& e) {
  return ctx.defer && ent_knockout(e) != 0 && (ent_canfill(e) || e.kind == kEntSymbol) && SavevarKnockOutsOn();
}

}  // namespace

bool lyr_draw_deferred(LayoutDrawContext& ctx, const LyrRecord& layer, int32_t mode) {
  ctx.plotMatrix = true;
  const mat4 m = DrawMatrix(ctx);
  EntRecord e;
  lgl_addr at = layer.entfirst;
  for (int32_t guard = 0; !isnil(at) && guard < kChainGuard && ent_get(e, at, false); ++guard) {
    {
      const auto nextCopy = e.next;
      at = nextCopy;
    }
    if (HeldBack(ctx, e)) {
      ssAdd(kSelSetHeldBack, e);
    } else {
      draw_ent(ctx.c, e, mode, false, m, &pipe_line_cb, &pipe_poly_cb);
    }
    if (brkpoll() != 0) return true;
  }
  return false;
}

bool layout_draw_layers(LayoutDrawContext& ctx, int32_t mode) {
  bool broke = false;
  const lgl_addr current = SavevarCurrentLayer();
  LyrRecord l;
  if (lyr_get(current, l)) broke = lyr_draw_deferred(ctx, l, mode);
  int32_t guard = 0;
  for (lgl_addr at = lyr_first(); !broke && !isnil(at) && lyr_get(at, l) && guard < kChainGuard;
       at = l.next, ++guard) {
    if (!l.on || eq_lgl_addr(at, current)) continue;
    broke = lyr_draw_deferred(ctx, l, mode);
  }
  // The held-back knock-outs go over everything else.
  const bool defer = ctx.defer;
  ctx.defer = false;
  ctx.c.defer_fills = 0;
  const mat4 m = DrawMatrix(ctx);
  ModeRecord walk;
  mode_init(walk);
  mode_ss(walk, kSelSetHeldBack);
  lgl_addr a{-1, 0};
  EntRecord e;
  if (!broke)
    for (ent_first(a, walk); ent_get(e, a, false);) {
      ent_next(a, e, walk);
      draw_ent(ctx.c, e, mode, false, m, &pipe_line_cb, &pipe_poly_cb);
    }
  ssClear(kSelSetHeldBack);
  ctx.defer = defer;
  MyBitBlast();
  return broke;
}

void layout_view_frame(const ViewRecord& v, bool add) {
  if (!add) {
    RegisterLayoutFrame(false, point{}, point{}, 0, std::string(), v.addr);
    return;
  }
  double hw = 0, hh = 0;
  point centre{0, 0, 0};
  bool recompute = false;
  dwg_halfext(hw, hh, centre, false, recompute);
  point corners[4] = {{centre.x - hw, centre.y - hh, 0},
                      {centre.x + hw, centre.y - hh, 0},
                      {centre.x + hw, centre.y + hh, 0},
                      {centre.x - hw, centre.y + hh, 0}};
  double angle = 0;
  point rc{0, 0, 0};
  if (view_plotrot_get(v, angle, rc)) {
    mat4 m;
    setrotabout(m, rc, 2, angle);
    for (point& p : corners) {
      point t;
      pnt_xform_xy(p, t, m);
      p = point{t.x, t.y, 0};
    }
  }
  point lo{0, 0, 0}, hi{0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const point w = LayoutFrameWindowPoint(corners[i]);
    if (i == 0) lo = hi = w;
    lo = point{std::min(lo.x, w.x), std::min(lo.y, w.y), 0};
    hi = point{std::max(hi.x, w.x), std::max(hi.y, w.y), 0};
  }
  RegisterLayoutFrame(true, lo, hi, v.scaleIndex, TrimBlanks(ViewName(v)), v.addr);
}

bool layout_view_draw(const ViewRecord& v, double& halfWidth, double& halfHeight, point& centre, double percent,
                      bool useX, double windowHeight, double windowWidth, int32_t mode) {
  const double k = WindowFactor(v, percent, useX, windowHeight, windowWidth);
  MakeViewCurrent(v, k);
  if (mode == 1) layout_view_frame(v, true);
  else layout_view_frame(v, false);
  double angle = 0;
  point rc{0, 0, 0};
  view_plotrot_get(v, angle, rc);
  if (SavevarLayoutOutlineOnly()) {
    bool recompute = true;
    dwg_halfext(halfWidth, halfHeight, centre, true, recompute);
    mat4 m;
    setrotabout(m, rc, 2, angle);
    layout_outline_draw(centre, mode, StateRec.props.color, false, m, halfHeight, halfWidth);
    return false;
  }
  LayoutDrawContext ctx;
  ctx.defer = true;
  layout_ctx_prepare(ctx, v.clipOn != 0);
  ClipCubeOf(ctx, v);
  SetPlotRotation(rc, angle);
  return layout_draw_layers(ctx, mode);
}

void layout_view_layer_toggle(ViewRecord& v, lgl_addr layer, double percent, bool useX, double windowHeight,
                              double windowWidth) {
  const double k = WindowFactor(v, percent, useX, windowHeight, windowWidth);
  MakeViewCurrent(v, k);
  if (SavevarLayoutOutlineOnly()) return;
  LayoutDrawContext ctx;
  layout_ctx_prepare(ctx, v.clipOn != 0);
  ClipCubeOf(ctx, v);
  double angle = 0;
  point rc{0, 0, 0};
  view_plotrot_get(v, angle, rc);
  SetPlotRotation(rc, angle);
  LyrRecord l;
  if (!lyr_get(layer, l)) return;
  layout_view_frame(v, false);
  const int32_t place = view_haslayer(v, layer);
  int32_t deferredMode = 0;
  if (place == 0) {
    lgl_addr first = v.lyrFirst, last = v.lyrLast;
    if (list_addin(SpaceOf(v), first, last, true, layer)) {
      v.lyrFirst = first;
      v.lyrLast = last;
      view_update(v, false);
    }
    lyr_draw_deferred(ctx, l, 1);
    deferredMode = 1;
  } else if (place == 1) {
    lgl_addr first = v.lyrFirst, last = v.lyrLast;
    list_removein(SpaceOf(v), first, last, layer);
    v.lyrFirst = first;
    v.lyrLast = last;
    view_update(v, false);
    lyr_draw_deferred(ctx, l, 0);
  } else if (view_fixcurlayer(v)) {
    // The view's current layer went from the list, as another listed layer
    // took its place; without one it stays.
    lyr_draw_deferred(ctx, l, 0);
  }
  layout_view_frame(v, true);
  ctx.defer = false;
  ctx.c.defer_fills = 0;
  ModeRecord walk;
  mode_init(walk);
  mode_ss(walk, kSelSetHeldBack);
  lgl_addr a{-1, 0};
  EntRecord e;
  const mat4 m = DrawMatrix(ctx);
  for (ent_first(a, walk); ent_get(e, a, false);) {
    ent_next(a, e, walk);
    draw_ent(ctx.c, e, deferredMode, false, m, &pipe_line_cb, &pipe_poly_cb);
  }
  ssClear(kSelSetHeldBack);
  MyBitBlast();
}

void layout_restore_view(const ViewRecord& v) {
  view_setcurr(v, false, false);
  view_setlayers(v, false, false);
  // A free scale (index 0) stays free.
  const int32_t index = v.scaleIndex;
  ScaleTable.currentIndex = index >= 1 && index <= kScaleEntries ? index : 0;
  ScaleTable.cornerX = v.winX;
  ScaleTable.cornerY = v.winY;
  if (std::isfinite(v.scaleFactor) && v.scaleFactor > 0) ScaleTable.currentFactor = v.scaleFactor;
  ApplyScaleTableView();
}

namespace {

// The sheet display for the scale index: zoom and origin so that the paper
// fills the window, centred on the origin.
void SheetView(PlotLayoutState& s, int32_t scaleIndex) {
  double w = 0, h = 0;
  PaperSize(w, h);
  const double wd = PaperOnDrawing(w, scaleIndex), hd = PaperOnDrawing(h, scaleIndex);
  s.paperHalfWidth = wd / 2;
  s.paperHalfHeight = hd / 2;
  if (wd <= 0 || hd <= 0 || s.windowWidth <= 0 || s.windowHeight <= 0) return;
  const double zx = s.windowWidth / wd, zy = s.windowHeight / hd;
  const double zoom = (s.useX ? zx : zy) * s.percentFactor;
  if (!(std::isfinite(zoom) && zoom > 0)) return;
  ScaleTable.currentFactor = zoom;
  ScaleTable.currentIndex = scaleIndex;
  // The paper's lower-left corner at the window's: the sheet is centred
  // on the origin of sheet coordinates, and a layout view's window corner
  // is the corner of the paper the plot run lays on the drawing.
  ScaleTable.cornerX = -wd / 2;
  ScaleTable.cornerY = -hd / 2;
  ApplyScaleTableView();
}

void LayoutBracketBegin(ViewRecord& saved) {
  view_getcurr(saved);
  view_storelayers(saved);
}

}  // namespace


namespace {

bool ReadRequestView(const LayoutRequest& q, ViewRecord& v) {
  const lgl_addr addr = q.addr;
  return !isnil(addr) && view_get(v, addr);
}

// The other layout views of the sheet in their frames.
void DrawSheetViews(PlotLayoutState& s, const LayoutRequest& q) {
  ClearLayoutFrames();
  if (!SavevarLayoutFrames()) return;
  const lgl_addr own = q.addr;
  const int32_t sheet = q.k4;
  ViewRecord v;
  int32_t guard = 0;
  for (lgl_addr at = view_first(); !isnil(at) && guard < kViewWalkGuard; ++guard) {
    if (!view_get(v, at)) break;
    {
      const auto nextCopy = v.next;
      at = nextCopy;
    }
    if (!IsLayoutViewOf(v, sheet) || eq_lgl_addr(v.addr, own)) continue;
    double hw = 0, hh = 0;
    point c{0, 0, 0};
    if (layout_view_draw(v, hw, hh, c, s.percentFactor, s.useX != 0, s.windowHeight, s.windowWidth, 1)) break;
  }
}

void ClearWindow() {
  if (DrawingSurface* surface = ActiveSurface()) FillViewRect(0, 0, surface->Width(), surface->Height());
}

}  // namespace

void layout_sheet_view(PlotLayoutState& s, int32_t scaleIndex) { SheetView(s, scaleIndex); }

void layout_setup(PlotLayoutState& s, LayoutRequest& q) {
  double w = 0, h = 0;
  PaperSize(w, h);
  s.windowWidth = draw_rects.width;
  s.windowHeight = draw_rects.height;
  s.savedAutoExtents = SavevarLayoutAutoExtents() ? 1 : 0;
  s.angle = 0;
  s.hAlign = kAlignCentreH;
  s.vAlign = kAlignCentreV;
  if (w != g_cachedPaperW || h != g_cachedPaperH) {
    g_cachedPaperW = w;
    g_cachedPaperH = h;
    q.b2 = 1;
    q.b1 = 0;
  }
  const double wd = PaperOnDrawing(w, SavevarPlotScaleIndex()), hd = PaperOnDrawing(h, SavevarPlotScaleIndex());
  const double zx = wd > 0 ? s.windowWidth / wd : 1.0, zy = hd > 0 ? s.windowHeight / hd : 1.0;
  const bool tall = zy > zx;
  s.useX = HeaderUseX(tall) ? 1 : 0;
  double f = 1.0;
  if (s.useX && !tall && zx > 0) f = zy / zx;
  else if (!s.useX && tall && zy > 0) f = zx / zy;
  const int32_t percent = s.multiPercent > 0 ? s.multiPercent : 100;
  s.percentFactor = percent / 100.0 * f;
  if (!(std::isfinite(s.percentFactor) && s.percentFactor > 0)) s.percentFactor = 1.0;

  const int32_t mode = q.k3;
  ViewRecord v;
  const bool hasView = ReadRequestView(q, v);
  const lgl_addr layer = q.nil;
  // The short services: the bracket keeps the current view.
  if (!isnil(layer) || (hasView && (mode == kLayoutPlaceNew || mode == kLayoutDrawView))) {
    ViewRecord saved;
    LayoutBracketBegin(saved);
    if (hasView && IsLayoutViewOf(v, q.k4)) {
      double hw = 0, hh = 0;
      point c{0, 0, 0};
      if (!isnil(layer))
        layout_view_layer_toggle(v, layer, s.percentFactor, s.useX != 0, s.windowHeight, s.windowWidth);
      else
        layout_view_draw(v, hw, hh, c, s.percentFactor, s.useX != 0, s.windowHeight, s.windowWidth,
                         mode == kLayoutDrawView ? 1 : 0);
    }
    layout_restore_view(saved);
    s.sub = 0;
    return;
  }

  const bool rotated = PlotPlacement.rotated != 0;
  if (!q.b1 || q.b2) {
    ClearWindow();
    ViewRecord saved;
    LayoutBracketBegin(saved);
    DrawSheetViews(s, q);
    if (!hasView) {
      xref_lyrstate_restore(true, kScopeAllLayers, kXrefKeyInsertion);
      xrefSymLayersSet(true, kScopeAllLayers, kXrefKeyInsertion);
      layout_restore_view(saved);
      if (rotated) s.angle = PlotPlacement.angle;
    } else {
      s.entryView = saved;
      s.workView = v;
      s.workViewKept = 1;
      MakeViewCurrent(v, 1.0);
      point centre{0, 0, 0};
      view_plotrot_get(v, s.angle, centre);
      PlotPlacement.rotationCentre = centre;
      s.scaleIndex = UsableScaleIndex(v.scaleIndex);
    }
  } else if (!hasView || (mode != kLayoutShowSheet && mode < kLayoutStoreLayers)) {
    if (rotated) s.angle = PlotPlacement.angle;
  } else {
    LayoutBracketBegin(s.entryView);
    double a = 0;
    if (view_real_attr(v, kAtrPlotAngle, a)) PlotPlacement.rotated = 1;
    if (IsLayoutViewOf(v, q.k4)) {
      s.workView = v;
      s.workViewKept = 1;
      if (mode == kLayoutShowSheet) {
        // The view about to follow the mouse, erased alone, would take with
        // it what it covers of the other views and of the paper's outline:
        // the sheet is drawn again without it, its outline by the placement.
        ClearWindow();
        DrawSheetViews(s, q);
        q.b1 = 0;
      } else {
        double hw = 0, hh = 0;
        point c{0, 0, 0};
        layout_view_draw(v, hw, hh, c, s.percentFactor, s.useX != 0, s.windowHeight, s.windowWidth, 0);
      }
      point centre{0, 0, 0};
      view_plotrot_get(v, s.angle, centre);
      PlotPlacement.rotationCentre = centre;
      MakeViewCurrent(v, 1.0);
      s.scaleIndex = UsableScaleIndex(v.scaleIndex);
    }
  }

  s.paperCentre = point{0, 0, 0};
  if (!hasView && mode == kLayoutShowSheet) {
    SheetView(s, SavevarPlotScaleIndex());
    mat4 id;
    setident(id);
    layout_outline_draw(s.paperCentre, 1, 8, true, id, s.paperHalfHeight, s.paperHalfWidth);
    s.sub = 0;
  } else if (hasView && mode == kLayoutStoreLayers) {
    ViewRecord current;
    LayoutBracketBegin(current);
    if (view_get(v, q.addr)) {
      view_copylayers(current, v);
      v.clipOn = current.clipOn;
      v.dispFlag = current.dispFlag;
      {
        const auto clipMinCopy = current.clipMin;
        v.clipMin = clipMinCopy;
      }
      {
        const auto clipMaxCopy = current.clipMax;
        v.clipMax = clipMaxCopy;
      }
      view_update(v, false);
      xref_lyrstate_to_view(ViewName(v), kXrefKeyModelSpace);
      wrterr(msg_get(kMsgViewStoredBefore) + TrimBlanks(ViewName(v)) + msg_get(kMsgViewStoredAfter), false);
      double hw = 0, hh = 0;
      point c{0, 0, 0};
      layout_view_draw(v, hw, hh, c, s.percentFactor, s.useX != 0, s.windowHeight, s.windowWidth, 1);
    }
    layout_restore_view(s.workViewKept ? s.entryView : current);
    s.sub = 0;
  } else if (hasView && mode == kLayoutStoreRotation) {
    if (view_get(v, q.addr)) {
      double a = 0;
      if (view_real_attr(v, kAtrPlotAngle, a)) {
        view_put_real_attr(v, kAtrPlotAngle, PlotPlacement.angle);
      } else {
        view_put_real_attr(v, kAtrPlotAngle, PlotPlacement.angle);
        view_put_point_attr(v, kAtrPlotCentre, PlotPlacement.rotationCentre);
      }
      if (view_get(v, q.addr)) {
        double hw = 0, hh = 0;
        point c{0, 0, 0};
        layout_view_draw(v, hw, hh, c, s.percentFactor, s.useX != 0, s.windowHeight, s.windowWidth, 1);
      }
    }
    if (s.workViewKept) layout_restore_view(s.entryView);
    s.sub = 0;
  } else {
    s.sub = 1;
  }
}

void layout_place(const point& p, PlotLayoutState& s, LayoutRequest& q) {
  const point offset{s.extCentre.x - p.x, s.extCentre.y - p.y, 0};
  mat4 r;
  setrotabout(r, s.paperCentre, 2, s.angle);
  point align{s.alignOffsetX, s.alignOffsetY, 0}, turned;
  pnt_xform_xy(align, turned, r);
  ScaleTable.cornerX += offset.x - turned.x;
  ScaleTable.cornerY += offset.y - turned.y;
  ApplyScaleTableView();

  LayoutDrawContext ctx;
  layout_ctx_prepare(ctx, SvClipCubeOn());
  ViewRecord v;
  const bool editing = q.k3 == kLayoutShowSheet && ReadRequestView(q, v);
  if (!editing) {
    if (PlotPlacement.rotated) SetPlotRotation(PlotPlacement.rotationCentre, PlotPlacement.angle);
    else SetPlotRotation(PlotPlacement.rotationCentre, 0);
    s.scaleIndex = SavevarPlotScaleIndex();
  } else {
    ClipCubeOf(ctx, v);
    SetPlotRotation(PlotPlacement.rotationCentre, s.angle);
    v.winX = ScaleTable.cornerX;
    v.winY = ScaleTable.cornerY;
    v.scaleFactor = ScaleTable.currentFactor / s.percentFactor;
    double rht = 0, top = 0;
    if (view_real_attr(v, kAtrPlotWidth, rht) && view_real_attr(v, kAtrPlotHeight, top)) {
      view_put_real_attr(v, kAtrPlotWidth, draw_rects.width);
      view_put_real_attr(v, kAtrPlotHeight, draw_rects.height);
    }
    view_delete_attrs(v, kAtrPlotAngle);
    view_delete_attrs(v, kAtrPlotCentre);
    if (PlotPlacement.rotated) {
      view_put_real_attr(v, kAtrPlotAngle, s.angle);
      view_put_point_attr(v, kAtrPlotCentre, PlotPlacement.rotationCentre);
    }
    v.scaleIndex = s.scaleIndex;
    view_update(v, false);
    layout_view_frame(v, false);
    layout_view_frame(v, true);
  }
  layout_draw_layers(ctx, 1);
  q.zero = 1;
  ScaleTable.currentFactor /= s.percentFactor;
  s.sub = 0;
  LayoutPlacement = s.insertionMode ? point{s.insertion.x, s.insertion.y, -1.0}
                                    : point{static_cast<double>(s.hAlign), static_cast<double>(s.vAlign), 1.0};
  if (editing && view_get(v, q.addr)) {
    view_put_point_attr(v, kAtrPlotInsertion, LayoutPlacement);
    view_update(v, false);
  }
}

}  // namespace krvn
