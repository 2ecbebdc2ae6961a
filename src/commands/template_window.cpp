#include "commands/template_window.h"

#include <algorithm>

#include "commands/symbol_preview.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "display/view_window.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn {

namespace {

// The strip's width in pixels: the window's own (INI TemplateWindow
// "WIDTH"), else a quarter of the window.
int32_t StripWidth(const DrawingSurface& s) {
  if (s.split_width > 0) return s.split_width;
  const int32_t w = Read_Ini_Integer("TemplateWindow", "WIDTH", 0);
  return w > 0 ? w : std::max(s.Width() / 4, 1);
}

void GridLine(double x1, double y1, double x2, double y2) { ent_pipe_line(1, 1, 1, x1, y1, x2, y2); }

// The drawing's own mapping put back, then the drawing rectangle r
// selected with the view window that keeps the drawing's scale and place.
void SelectKeepingScale(const ViewWindowRec& view, const PixelWindowRec& pixels, int32_t r) {
  view_window = view;
  pixel_window = pixels;
  view_xform_update();
  const DevRect rect = draw_rects.rect[r];
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view_pix_to_dwg(x0, y0, rect.left, rect.top);
  view_pix_to_dwg(x1, y1, rect.right, rect.bottom);
  view_clip_select(r);
  view_window_set(x0, y0, x1, y1);
}

void FillTemplateArea() {
  const DevRect a = draw_rects.rect[3];
  FillViewRect(a.left, a.top, a.right + 1, a.bottom);
}

}  // namespace

void DrawTemplate() {
  wrterr(msg_get(kMsgTemplateDrawLead) + TemplateFileName + msg_get(kMsgTemplateDrawTail), true);
  TemplateCellTexts.clear();
  DrawingSurface* window = ActiveSurface();
  const ViewWindowRec drawingView = view_window;
  const PixelWindowRec drawingPixels = pixel_window;
  if (window) {
    window->split_width = StripWidth(*window);
    window->split = true;
    view_clip_select(3);
    FillTemplateArea();
    view_window_set(0, 0, 1, 1);
    Shell().TrackerStart();
    GridLine(0, 0, 0, 1);
    GridLine(0, 1, 1, 1);
    GridLine(1, 1, 1, 0);
    GridLine(1, 0, 0, 0);
  }
  TemplateContents t;
  if (ReadTemplateFile(TemplateFileName, t) == 0) {
    TemplateWindowState.columns = t.columns;
    TemplateWindowState.rows = t.rows;
    if (window) {
      for (int32_t i = 1; i < t.columns; ++i) GridLine(double(i) / t.columns, 0, double(i) / t.columns, 1);
      for (int32_t j = 1; j < t.rows; ++j) GridLine(0, double(j) / t.rows, 1, double(j) / t.rows);
    }
    const bool iso = Read_Ini_Bool("TemplateWindow", "IsometricOn", false);
    const bool nested = Read_Ini_Bool("TemplateWindow", "Show Nested", true);
    TemplateStripDrawing strip;
    bool stop = false;
    int32_t k = 0;
    for (const std::string& entry : t.entries) {
      if (stop) break;
      std::string first, second;
      SplitTemplateEntry(entry, first, second);
      wrtmsg(msg_get(kMsgTemplateCellLead) + first + msg_get(kMsgTemplateDrawTail), true);
      std::string found = first;
      // A missing symbol leaves its cell empty; the next entry still takes
      // the next cell.
      if (FindSymbolFile(found, false)) DrawSymbolCell(first, k, stop, iso, nested);
      ++k;
    }
  }
  clrerr();
  if (window) {
    Shell().TrackerStop();
    SelectKeepingScale(drawingView, drawingPixels, 2);
    // Input goes on with the drawing left of the strip.
    window->rect_selector = 2;
    MyBitBlast();
  }
  TemplateWindowState.shown = 1;
}

void LeaveTemplateMode() {
  if (!TemplateWindowState.shown) return;
  if (DrawingSurface* window = ActiveSurface()) {
    const ViewWindowRec view = view_window;
    const PixelWindowRec pixels = pixel_window;
    window->split = false;
    window->rect_selector = 1;
    SelectKeepingScale(view, pixels, 1);
  }
  TemplateWindowState.shown = 0;
  TemplateWindowState.cursorInTemplate = 0;
}

TemplateArea TemplateWindowArea() {
  // The strip lies right of the drawing at the drawing's own scale, so the
  // drawing's mapping reaches it.
  const DevRect r = draw_rects.rect[3];
  TemplateArea a{};
  view_pix_to_dwg(a.left, a.bottom, r.left, r.top);
  view_pix_to_dwg(a.right, a.top, r.right, r.bottom);
  return a;
}

void TemplateCursorTrack(point at) {
  TemplateWindowState.cursorInTemplate =
      TemplateWindowState.shown && ActiveSurface() && ActiveSurface()->split && at.x > TemplateWindowArea().left;
}

int32_t TemplateWindowSymbolAt(point at, std::string& name) {
  const int32_t cell = TemplateCellAt(at.x, at.y, TemplateWindowArea(), TemplateWindowState.columns,
                                      TemplateWindowState.rows);
  if (cell < 0) return -1;
  TemplateContents t;
  if (ReadTemplateFile(TemplateFileName, t) != 0 || static_cast<size_t>(cell) >= t.entries.size()) return -1;
  const std::string& entry = t.entries[static_cast<size_t>(cell)];
  if (BlankTemplateEntry(entry)) return -1;
  std::string first, second;
  SplitTemplateEntry(entry, first, second);
  if (TrimBlanks(second).empty()) return -1;
  // The symbol file itself, as the browser names its cells' symbols.
  std::string found = second;
  name = FindSymbolFile(found, true) ? found : second;
  return cell;
}

void RedrawTemplateIfShown() {
  if (!TemplateWindowState.shown || !ActiveSurface()) return;
  TemplateWindowState.shown = 0;
  DrawTemplate();
}

}  // namespace krvn
