#include "commands/layer_preview.h"

#include <cmath>
#include <functional>

#include "commands/symbol_preview.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/streams.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "layers_symbols/layer_files.h"

namespace krvn {

namespace {

constexpr uint32_t kPreviewBackground = 0xFFFFFF;

// The box made the view of the whole image, keeping its shape.
bool FitView(point lo, point hi, int32_t width, int32_t height) {
  double w = hi.x - lo.x, h = hi.y - lo.y;
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0 || (w == 0 && h == 0) || width <= 0 || height <= 0)
    return false;
  const double aspect = static_cast<double>(width) / height;
  if (w == 0 || (h > 0 && w / h < aspect)) w = h * aspect;
  else h = w / aspect;
  const double mx = (lo.x + hi.x) / 2, my = (lo.y + hi.y) / 2;
  view_pixwin_set(0, 0, width, height);
  view_window_set(mx - w / 2, my - h / 2, mx + w / 2, my + h / 2);
  return true;
}

// Draws the entities the walk yields onto a surface of their own.
void Draw(point lo, point hi, double q, int32_t width, int32_t height, QImage& image,
          const std::function<void(PipeCtx&)>& walk) {
  WidenForFill(lo, hi, q);
  PreviewTarget target(width, height, kPreviewBackground);
  if (FitView(lo, hi, width, height)) {
    PipeCtx c;
    pipe_ctx_draw(c);
    walk(c);
  }
  image = target.Image().copy();
}

}  // namespace

void WidenForFill(point& lo, point& hi, double q) {
  if (q < 1) return;
  const double f = 1 - q / 100;
  const double dx = (hi.x - lo.x) * f, dy = (hi.y - lo.y) * f;
  lo.x -= dx;
  hi.x += dx;
  lo.y -= dy;
  hi.y += dy;
}

int32_t LyrPreview(lgl_addr layer, double q, int32_t width, int32_t height, QImage& image) {
  TKVAddrSpace* space = ActiveAddrSpace();
  LyrRecord l;
  if (!space || !ReadLayerRecord(space, layer, l) || isnil(l.entfirst)) {
    wrterri(kMsgPreviewEmptyLayer, true);
    return kMsgPreviewEmptyLayer;
  }
  const lgl_addr first = l.entfirst;
  Draw(l.extmin, l.extmax, q, width, height, image, [&](PipeCtx& c) {
    ChainWalkGuard guard;
    EntRecord e;
    for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next)
      draw_ent_pipe(c, e, 1, false);
  });
  return 0;
}

int32_t LyrFilePreview(const std::string& fileName, double q, int32_t width, int32_t height, QImage& image) {
  TKVMemoryStream stream;
  TKVAddrSpace file;
  LayerFileHead head;
  if (!OpenLayerFile(fileName, file, stream, head)) {
    wrterri(kMsgPreviewNotOpened, true);
    return kMsgPreviewNotOpened;
  }
  if (isnil(head.entFirst)) {
    addrSpcClose(&file, false, false);
    wrterri(kMsgPreviewEmptyFile, true);
    return kMsgPreviewEmptyFile;
  }
  Draw(head.extmin, head.extmax, q, width, height, image, [&](PipeCtx& c) {
    ChainWalkGuard guard;
    EntRecord e;
    // A link that leads out of the file ends the walk; what was drawn stays.
    try {
      for (lgl_addr a = head.entFirst; !isnil(a) && guard.Visit(a) && LayerFileBlockValid(file, a) &&
                                       ent_getin(e, &file, a, false);
           a = e.next)
        draw_ent_pipe(c, e, 1, false);
    } catch (const EKorvaneInvalidOperation&) {
    }
  });
  addrSpcClose(&file, false, false);
  return 0;
}

}  // namespace krvn
