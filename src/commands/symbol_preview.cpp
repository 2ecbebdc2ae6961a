#include "commands/symbol_preview.h"

#include <algorithm>
#include <cmath>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "display/display_list.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/line_output.h"
#include "commands/symbol_instances.h"
#include "core/messages.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn {

namespace {

PreviewTarget* g_target = nullptr;
// Previews go into the template strip of the active drawing window
// (rectangle 3) while no preview target is set up.
bool g_strip = false;

// The surface the outermost preview target reuses while its size and
// background stay the same.
std::unique_ptr<DrawingSurface>& PooledSurface() {
  static std::unique_ptr<DrawingSurface>* pool = new std::unique_ptr<DrawingSurface>;
  return *pool;
}

DrawingSurface* TakeSurface(int32_t width, int32_t height, uint32_t background, std::unique_ptr<DrawingSurface>& owned) {
  if (g_target) {
    owned = std::make_unique<DrawingSurface>(width, height, background);
    return owned.get();
  }
  std::unique_ptr<DrawingSurface>& pool = PooledSurface();
  if (pool && pool->Width() == std::max(width, 1) && pool->Height() == std::max(height, 1) &&
      pool->Background() == background) {
    // A clean back buffer and display list, as a new surface has.
    pool->BackPixels().fill(QColor(static_cast<int>(background & 0xff), static_cast<int>((background >> 8) & 0xff),
                                   static_cast<int>((background >> 16) & 0xff)));
    pool->display_list = std::make_unique<KVDispList>(pool.get());
    return pool.get();
  }
  pool = std::make_unique<DrawingSurface>(width, height, background);
  return pool.get();
}

// Room left round a symbol so its outermost lines are not cut by the cell's
// edge.
constexpr double kCellMargin = 0.05;

bool FitExtents(point& lo, point& hi, const DevRect& cell) {
  return FitPreviewExtents(lo, hi, cell.right - cell.left, cell.bottom - cell.top);
}

bool LayerHides(TKVAddrSpace* space, lgl_addr layer) {
  const int32_t mode = SvSymbolLayerMode();
  if (mode == 0 || lyr_ontest(layer, space)) return false;
  const bool disallow = Read_Ini_Bool("General", "Disallow no On layers in Symbols", true);
  return disallow ? mode == 1 : true;
}

}  // namespace

PreviewTarget::PreviewTarget(int32_t width, int32_t height, uint32_t background)
    : surface_(TakeSurface(width, height, background, owned_)),
      previousSurface_(ActiveSurface()),
      previousTarget_(g_target),
      viewWindow_(view_window),
      pixelWindow_(pixel_window),
      viewXform_(view_xform),
      drawRects_(draw_rects),
      screenBox_(ScreenBox) {
  SetActiveSurface(surface_);
  g_target = this;
}

PreviewTarget::~PreviewTarget() {
  g_target = previousTarget_;
  SetActiveSurface(previousSurface_);
  view_window = viewWindow_;
  pixel_window = pixelWindow_;
  view_xform = viewXform_;
  draw_rects = drawRects_;
  ScreenBox = screenBox_;
}

DevRect PreviewTarget::CellRect(int32_t cell) const {
  return GridCellRect(DevRect{0, 0, surface_->Width(), surface_->Height()}, cell);
}

DevRect GridCellRect(const DevRect& area, int32_t cell) {
  const int32_t cols = std::max(TemplateWindowState.columns, 1);
  const int32_t rows = std::max(TemplateWindowState.rows, 1);
  const int32_t c = cell % cols, r = cell / cols;
  const double w = static_cast<double>(area.right - area.left) / cols;
  const double h = static_cast<double>(area.bottom - area.top) / rows;
  // Device y grows upwards: the top row of cells lies at the area's
  // greatest y.
  return DevRect{area.left + static_cast<int32_t>(std::lround(c * w)),
                 area.bottom - static_cast<int32_t>(std::lround((r + 1) * h)),
                 area.left + static_cast<int32_t>(std::lround((c + 1) * w)),
                 area.bottom - static_cast<int32_t>(std::lround(r * h))};
}

bool FitPreviewExtents(point& lo, point& hi, double cw, double ch) {
  double w = hi.x - lo.x, h = hi.y - lo.y;
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0 || (w == 0 && h == 0) || !(cw > 0) || !(ch > 0))
    return false;
  const double aspect = cw / ch;
  if (w == 0 || w / h < aspect) w = h * aspect;
  else h = w / aspect;
  w *= 1 + 2 * kCellMargin;
  h *= 1 + 2 * kCellMargin;
  const double mx = (lo.x + hi.x) / 2, my = (lo.y + hi.y) / 2;
  lo = point{mx - w / 2, my - h / 2, lo.z};
  hi = point{mx + w / 2, my + h / 2, hi.z};
  return true;
}

TemplateStripDrawing::TemplateStripDrawing() : previous_(g_strip) { g_strip = true; }
TemplateStripDrawing::~TemplateStripDrawing() { g_strip = previous_; }

void SetCellTextFromSymbol(int32_t cell, const SymRec& def) {
  TKVAddrSpace* space = AddrSpaceFromId(def.space);
  std::string text = SymName(def);
  if (space) {
    ChainWalkGuard guard;
    AtrRecord a;
    for (lgl_addr at = def.atrfirst; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at); at = a.next) {
      if (a.atrtype != kAtrString) continue;
      const std::string v = AtrString(a);
      if (!TrimBlanks(v).empty()) text = v;
      break;
    }
  }
  SetCellText(cell, text);
}

bool LoadedIndicators = false;

namespace {

// The tick in the upper right corner of a cell whose symbol the drawing
// holds: two short lines in colour 2, drawn a pixel to a unit.
void DrawLoadedMark(const DevRect& r) {
  const double w = r.right - r.left, h = r.bottom - r.top;
  if (!(w > 0) || !(h > 0)) return;
  const PixelWindowRec savedPixels = pixel_window;
  const ViewWindowRec savedWindow = view_window;
  view_pixwin_set(r.left, r.top, r.right, r.bottom);
  view_window_set(0, 0, w, h);
  const double ax = 0.85 * w, ay = 0.85 * h;
  ent_pipe_line(2, 2, 1, ax - 5, ay + 1, ax - 1, ay - 4);
  ent_pipe_line(2, 2, 1, ax - 1, ay - 4, ax + 6, ay + 7);
  pixel_window = savedPixels;
  view_window = savedWindow;
  view_xform_update();
}

bool DrawingHolds(const std::string& name) {
  if (name.empty() || !ActiveAddrSpace()) return false;
  SymRec r;
  return FindSymbolByName(ActiveAddrSpace(), name, r) ||
         FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(name), r);
}

}  // namespace

int32_t DrawSymbolPreview(const SymRec& def, int32_t cell, int32_t mode, bool /*regenerate*/, bool /*isometric*/,
                          const std::string& name, bool showNested) {
  const int64_t cells = static_cast<int64_t>(TemplateWindowState.columns) * TemplateWindowState.rows;
  if (cell < 0 || cell >= cells) return -1;
  int32_t result = 0;
  TKVAddrSpace* space = AddrSpaceFromId(def.space);
  if ((g_target || g_strip) && space && ActiveSurface()) {
    const DevRect r = g_target ? g_target->CellRect(cell) : GridCellRect(draw_rects.rect[3], cell);
    point lo = def.extmin, hi = def.extmax;
    if (FitExtents(lo, hi, r)) {
      const PixelWindowRec savedPixels = pixel_window;
      const ViewWindowRec savedWindow = view_window;
      view_pixwin_set(r.left, r.top, r.right, r.bottom);
      view_window_set(lo.x, lo.y, hi.x, hi.y);
      PipeCtx c;
      pipe_ctx_draw(c);
      c.sym_nesting = 1;
      ChainWalkGuard guard;
      EntRecord e;
      for (lgl_addr at = def.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false);
           at = e.next) {
        const lgl_addr layer = e.layer;
        if (LayerHides(space, layer)) continue;
        if (!showNested && e.kind == kEntSymbol) continue;
        draw_ent_pipe(c, e, mode, false);
        if (brkchk()) {
          result = 100;
          break;
        }
      }
      pixel_window = savedPixels;
      view_window = savedWindow;
      view_xform_update();
    }
  }
  SetCellTextFromSymbol(cell, def);
  if (LoadedIndicators && (g_target || g_strip) && ActiveSurface() && DrawingHolds(name))
    DrawLoadedMark(g_target ? g_target->CellRect(cell) : GridCellRect(draw_rects.rect[3], cell));
  return result;
}

bool OpenSymbolRecord(std::string name, bool& fromFile, bool& closeAfterUse, SymRec& r) {
  fromFile = closeAfterUse = false;
  const std::string ext = msg_get(kMsgSymFileWriteExt);
  if (!ext.empty() && name.size() >= ext.size() &&
      SameTextIgnoringCase(std::string_view(name).substr(name.size() - ext.size()), ext))
    name.resize(name.size() - ext.size());
  if (FindSymbolByName(ActiveAddrSpace(), name, r)) return true;
  if (!LoadSymbolFile(name, r, closeAfterUse, 0)) return false;
  fromFile = true;
  return true;
}

void DrawSymbolCell(const std::string& name, int32_t cell, bool& stop, bool isometric, bool showNested) {
  bool fromFile = false, closeAfterUse = false;
  SymRec r;
  if (!OpenSymbolRecord(name, fromFile, closeAfterUse, r)) return;
  if (!stop && DrawSymbolPreview(r, cell, 1, false, isometric, name, showNested) == 100) stop = true;
  if (fromFile && closeAfterUse) SymFileSpaceClose(false);
}

}  // namespace krvn
