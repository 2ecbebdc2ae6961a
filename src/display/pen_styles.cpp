#include "display/pen_styles.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/global_state.h"
#include "core/messages.h"
#include "display/display_settings.h"
#include "display/drawing_surface.h"

namespace krvn {

TDwgObjects dwg_objs_window;
TDwgObjects dwg_objs_back;
TDwgObjects dwg_objs_preview;
int32_t highlight_pen_style = 5;

namespace {

TDwgObjects Released() {
  TDwgObjects o{};
  o.rop = -1;
  return o;
}

void ResetPens() {
  dwg_objs_window = Released();
  dwg_objs_back = Released();
  dwg_objs_preview = Released();
  highlight_pen_style = 5;
}

KRVN_GLOBAL_RESET(ResetPens);

platform::PenCap CapOf(int32_t flags) {
  switch (flags & kPenEndMask) {
    case kPenEndFlat: return platform::PenCap::Flat;
    case kPenEndSquare: return platform::PenCap::Square;
    default: return platform::PenCap::Round;
  }
}

}  // namespace

void TWinLineList::Clear() {
  items_.assign(1, nullptr);
  for (int32_t style = 2; style <= kBuiltinPenStyles; ++style) items_.push_back(builtin_pen_style(style));
}

const PenStyle* TWinLineList::Item(int32_t slot) const {
  if (slot <= 0 || slot >= Count()) return nullptr;
  return items_[static_cast<size_t>(slot)];
}

int32_t TWinLineList::Add(const PenStyle* style) {
  items_.push_back(style);
  return Count() - 1;
}

int32_t clamp_pen_width(double w) {
  if (std::isnan(w) || w <= 0) return 0;
  if (w >= kMaxPenWidth) return kMaxPenWidth;
  return static_cast<int32_t>(std::nearbyint(w));
}

int32_t clamp_pattern_len(double len) {
  // The pattern can never be longer than the screen's coordinate range.
  if (std::isnan(len) || len <= 0) return 0;
  if (len >= 65535.0) return 65535;
  return static_cast<int32_t>(std::nearbyint(len));
}

std::vector<int32_t> pen_dashes_scale(const PenStyle& style, int32_t patternLen) {
  std::vector<int32_t> out;
  double sum = 0;
  for (int32_t d : style.dashes) sum += d;
  if (style.dashes.empty() || !(sum > 0)) return out;
  const double k = std::max(patternLen, 0) / sum;
  double carry = 0;
  out.reserve(style.dashes.size());
  for (int32_t d : style.dashes) {
    const double x = carry + d * k;
    const double r = std::nearbyint(x);
    out.push_back(static_cast<int32_t>(r));
    carry = x - r;
  }
  return out;
}

int32_t pen_logical_width(const platform::DrawDevice& device, int32_t w) {
  const DisplaySettings& s = display_settings();
  if (!s.logical_pen_width) return w;
  double d = 0;
  if (!device.PixelsToLogical(w, d) || !std::isfinite(d)) return 1;
  const int32_t di = clamp_pen_width(std::fabs(d));
  return di > s.logical_pen_adjust ? di - s.logical_pen_adjust : di;
}

void dwg_pen_select(TDwgObjects& o, platform::DrawDevice& device, uint32_t colour, int32_t width,
                    int32_t patternLen, const PenStyle* rec) {
  const int32_t w = std::max(std::min(width, kMaxPenWidth), 0);
  const int32_t len = std::max(std::min(patternLen, 65535), 0);
  const int32_t dw = pen_logical_width(device, w);
  if (rec) {
    device.SetPen(colour, dw, CapOf(rec->flags), pen_dashes_scale(*rec, len));
  } else {
    device.SetPen(colour, dw, platform::PenCap::Round, {});
  }
  o.old_pen = 0;
  o.pen_colour = colour;
  o.pen_width = w;
  o.pen_made = 1;
  o.pen_rec = rec;
  o.pattern_len = len;
  o.rop = static_cast<int32_t>(device.Rop());
}

bool dwg_pen_changed(const TDwgObjects& o, uint32_t colour, int32_t width, int32_t patternLen,
                     const PenStyle* rec) {
  return !o.pen_made || o.pen_colour != colour || o.pen_width != std::max(std::min(width, kMaxPenWidth), 0) ||
         o.pen_rec != rec || o.pattern_len != std::max(std::min(patternLen, 65535), 0);
}

void dwg_brush_select(TDwgObjects& o, platform::DrawDevice& device, uint32_t colour) {
  if (o.brush_made && o.brush_colour == colour) return;
  device.SetBrush(colour);
  o.brush_made = 1;
  o.brush_colour = colour;
  o.old_brush = 0;
}

void dwg_objs_flush(TDwgObjects& o) { o = Released(); }

void window_rop_set(platform::RasterOp rop) {
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  if (dwg_objs_window.rop == static_cast<int32_t>(rop)) return;
  s->WindowDevice().SetRop(rop);
  dwg_objs_window.rop = static_cast<int32_t>(rop);
}

}  // namespace krvn
