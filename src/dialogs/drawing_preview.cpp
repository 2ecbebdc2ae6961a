#include "dialogs/drawing_preview.h"

#include <cmath>

#include "commands/symbol_preview.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "platform/message_sink.h"

namespace krvn {

namespace {
constexpr double kPreviewPanelMargin = 5.0;
constexpr uint32_t kPreviewWhite = 0xFFFFFF;
}  // namespace

bool FitExtentsToPanel(point& lo, point& hi, double width, double height) {
  const double dx = std::abs(hi.x - lo.x);
  const double dy = std::abs(hi.y - lo.y);
  const double a = width - kPreviewPanelMargin;
  const double b = height - kPreviewPanelMargin;
  if (a <= 0 || b <= 0 || !std::isfinite(dx) || !std::isfinite(dy)) return false;
  bool taller;
  if (dx >= 1 && dy >= 1)
    taller = b / dy > a / dx;
  else if (dx >= 1 || dy >= 1)
    taller = dx >= 1;
  else
    return false;
  if (taller)
    hi.y = lo.y + dx * b / a;
  else
    hi.x = lo.x + dy * a / b;
  return true;
}

bool DrawDrawingPreview(int32_t width, int32_t height, QImage& image, const SymRec& r) {
  if (width <= 0 || height <= 0) return false;
  const DrawingSurface* active = ActiveSurface();
  PreviewTarget target(width, height, active ? active->Background() : kPreviewWhite);
  point lo = r.extmin;
  point hi = r.extmax;
  TKVAddrSpace* space = AddrSpaceFromId(r.space);
  bool drawn = false;
  if (space && FitExtentsToPanel(lo, hi, width, height)) {
    const PixelWindowRec savedPixels = pixel_window;
    const ViewWindowRec savedWindow = view_window;
    view_pixwin_set(0, 0, width, height);
    view_window_set(lo.x, lo.y, hi.x, hi.y);
    PipeCtx c;
    pipe_ctx_draw(c);
    c.sym_nesting = 1;
    ChainWalkGuard guard;
    EntRecord e;
    for (lgl_addr at = r.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(e, space, at, false); at = e.next)
      draw_ent_pipe(c, e, 1, false);
    pixel_window = savedPixels;
    view_window = savedWindow;
    view_xform_update();
    drawn = true;
  }
  image = target.Image().copy();
  return drawn;
}

bool PreviewDrawingFile(const std::string& fileName, int32_t loadMode, QImage& image, int32_t height,
                        int32_t width) {
  SymRec r;
  bool closeAfterUse = false;
  if (!LoadSymbolFile(fileName, r, closeAfterUse, loadMode)) {
    image = QImage();
    std::string text = msg_get(kMsgPreviewCannotOpen);
    strappend(text, 255, fileName);
    strappend(text, 255, msg_get(kMsgPreviewCannotOpenTail));
    wrterr(text, true);
    return false;
  }
  const bool drawn = DrawDrawingPreview(width, height, image, r);
  if (closeAfterUse) SymFileSpaceClose(false);
  clrerr();
  return drawn;
}

}  // namespace krvn
