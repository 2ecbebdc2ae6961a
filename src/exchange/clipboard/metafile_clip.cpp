#include "exchange/clipboard/metafile_clip.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "core/palette.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "platform/clipboard.h"
#include "platform/emf_dc_player.h"
#include "platform/emf_device.h"

namespace krvn {

namespace {

// Rounding to device integers: a half goes to the even neighbour.
int32_t Nearest(double v) {
  const double r = std::nearbyint(v);
  return static_cast<int32_t>(std::clamp(r, -2147483647.0, 2147483647.0));
}

constexpr uint32_t kClipWhite = 0xFFFFFF;
constexpr uint32_t kClipBlack = 0x000000;
// The bitmap's pixels per 0.01 mm: the 96 dpi of the reference device.
constexpr double kClipPixelsPerUnit = 96.0 / 2540.0;

}  // namespace

TKVMetafileClip::TKVMetafileClip() = default;
TKVMetafileClip::~TKVMetafileClip() = default;

void TKVMetafileClip::GrowExtents(point p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (!extentsValid_) {
    min_ = max_ = p;
    extentsValid_ = true;
    return;
  }
  min_.x = std::min(min_.x, p.x), min_.y = std::min(min_.y, p.y), min_.z = std::min(min_.z, p.z);
  max_.x = std::max(max_.x, p.x), max_.y = std::max(max_.y, p.y), max_.z = std::max(max_.z, p.z);
}

platform::DevPoint TKVMetafileClip::MapPoint(point p) {
  if (measuring_) {
    GrowExtents(p);
    return platform::DevPoint{0, 0};
  }
  drawn_ = true;
  return platform::DevPoint{Nearest((p.x - min_.x) * scale_ + margin_), -Nearest((max_.y - p.y) * scale_ + margin_)};
}

uint32_t TKVMetafileClip::DeviceColor(int32_t colour, bool background) const {
  if (!inColour_) return background ? kClipWhite : kClipBlack;
  const uint32_t rgb = KRVNRGBtoRGB(colour) & 0xFFFFFF;
  // White lines on the white of a pasted picture would vanish.
  if (!background && rgb == kClipWhite) return kClipBlack;
  return rgb;
}

platform::DrawDevice* TKVMetafileClip::Handle() const { return active_ ? canvas_.get() : nullptr; }

void TKVMetafileClip::DrawLine(point p1, point p2, int32_t strokes, int32_t colour) {
  if (measuring_) {
    GrowExtents(p1);
    GrowExtents(p2);
    return;
  }
  if (!canvas_) return;
  drawn_ = true;
  const platform::DevPoint a = MapPoint(p1);
  const platform::DevPoint b = MapPoint(p2);
  const uint32_t rgb = DeviceColor(colour, false);
  if (a.x == b.x && a.y == b.y) {
    canvas_->SetPixel(a, rgb);
    return;
  }
  canvas_->SetPen(rgb, Nearest(strokes * penWidthFactor_), platform::PenCap::Round, {});
  // The device writes a move only when the pen is elsewhere.
  canvas_->MoveTo(a);
  canvas_->PolylineTo(&b, 1);
}

void TKVMetafileClip::DrawSet(int32_t selectionSet, bool multiStroke) {
  PipeCtx c{};
  metafile_line_sink = &ClipLineCallback;
  pipe_ctx_metafile(c);
  c.line_out = &ClipLineCallback;
  // The sink reads the stroke count the line routine leaves in the context.
  c.owner = &c;
  c.width_from_strokes = multiStroke ? 1 : 0;
  // The selection is drawn whole, wherever the window shows the drawing.
  c.box_min = point{-1e30, -1e30, 0};
  c.box_max = point{1e30, 1e30, 0};
  mat4 identity;
  setident(identity);
  ModeRecord m;
  mode_init(m);
  mode_ss(m, selectionSet);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, m);
    draw_ent(c, current, -2, false, identity, &pipe_line_cb, &pipe_poly_cb);
  }
}

MetafileClipResult TKVMetafileClip::Draw(int32_t selectionSet, bool inColour, bool withBitmap, bool multiStroke,
                                         double penWidthFactor) {
  MetafileClipResult out;
  inColour_ = inColour;
  withBitmap_ = withBitmap;
  penWidthFactor_ = penWidthFactor;
  scale_ = 1.0;
  drawn_ = false;

  // Pass 1: the extents only.
  measuring_ = true;
  active_ = false;
  min_ = point{-1, -1, -1};
  max_ = point{1, 1, 1};
  extentsValid_ = false;
  DrawSet(selectionSet, multiStroke);

  // Pass 2: sized from them, drawn for real.
  measuring_ = false;
  if (extentsValid_) {
    const int32_t w = std::abs(Nearest(max_.x - min_.x));
    const int32_t h = std::abs(Nearest(max_.y - min_.y));
    margin_ = std::max(Nearest((h + 1.0) * 0.025), Nearest((w + 1.0) * 0.025));
    int64_t width = 2 * int64_t{margin_} + w + 1;
    int64_t height = 2 * int64_t{margin_} + h + 1;
    const int64_t larger = std::max(width, height);
    if (larger > kMetafileClipMaxSide) {
      scale_ = static_cast<double>(kMetafileClipMaxSide) / static_cast<double>(larger);
      const int32_t hs = Nearest((h + 1.0) * scale_);
      margin_ = Nearest(margin_ * scale_);
      width = Nearest((w + 1.0) * scale_) + 2 * int64_t{margin_};
      height = 2 * int64_t{margin_} + hs;
    }
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    canvas_ = std::make_unique<platform::EmfDevice>(out.width, out.height);
    canvas_->SetPen(kClipBlack, 1, platform::PenCap::Round, {});
    active_ = true;
    DrawSet(selectionSet, multiStroke);
  }
  active_ = false;
  if (canvas_) {
    const std::string bytes = canvas_->Finish();
    canvas_.reset();
    if (drawn_) {
      out.metafile = bytes;
      if (withBitmap_) {
        const int bw = std::max(1, static_cast<int>(std::lround(out.width * kClipPixelsPerUnit)));
        const int bh = std::max(1, static_cast<int>(std::lround(out.height * kClipPixelsPerUnit)));
        out.bitmap = QImage(bw, bh, QImage::Format_RGB32);
        out.bitmap.fill(Qt::white);
        QPainter painter(&out.bitmap);
        platform::PlayEmfWithState(out.metafile, &painter, QRectF(0, 0, bw, bh), nullptr);
      }
    }
  }
  if (out.metafile.empty()) out = MetafileClipResult{};
  return out;
}

void TKVMetafileClip::Render(int32_t selectionSet, bool inColour, bool withBitmap, bool multiStroke,
                             double penWidthFactor, platform::ClipboardWriter& clipboard) {
  const MetafileClipResult r = Draw(selectionSet, inColour, withBitmap, multiStroke, penWidthFactor);
  if (r.metafile.empty()) return;
  if (!r.bitmap.isNull()) clipboard.SetImage(r.bitmap);
  clipboard.SetMetafile(r.metafile);
}

}  // namespace krvn
