#include "display/line_output.h"

#include <cmath>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "display/display_list.h"
#include "display/display_list_port.h"
#include "display/drawing_surface.h"
#include "display/pen_styles.h"
#include "display/surface_list_port.h"
#include "display/view_window.h"
#include "geometry/clipping.h"

namespace krvn {

int32_t drag_mode = 0;
bool point_output = false;
bool macro_drew = false;

namespace {

struct WindowOverlay {
  std::vector<std::array<point, 2>> segments;
  int32_t colour = 0;
};
WindowOverlay g_overlay;

KRVN_GLOBAL_RESET([] {
  drag_mode = 0;
  point_output = false;
  macro_drew = false;
  g_overlay = WindowOverlay{};
});

// A device dot: one pixel for the thin pen, else a filled disc.
void DevDot(platform::DrawDevice& dev, TDwgObjects& o, platform::DevPoint p, uint32_t rgb, int32_t w) {
  if (w <= 1) {
    dev.SetPixel(p, rgb);
    return;
  }
  dwg_brush_select(o, dev, rgb);
  dev.FillCircle(p, (w + 1) / 2);
}

// A device segment. The device's lines include their last pixel, so no end
// pixel needs to be added afterwards.
void DevSegment(platform::DrawDevice& dev, TDwgObjects& o, platform::DevPoint p0, platform::DevPoint p1, uint32_t rgb,
                int32_t w) {
  if (p0.x == p1.x && p0.y == p1.y) {
    DevDot(dev, o, p0, rgb, w);
    return;
  }
  if (dwg_pen_changed(o, rgb, w, 0, nullptr)) dwg_pen_select(o, dev, rgb, w, 0, nullptr);
  dev.MoveTo(p0);
  dev.PolylineTo(&p1, 1);
}

void DevRop(platform::DrawDevice& dev, TDwgObjects& o, platform::RasterOp rop) {
  if (o.rop == static_cast<int32_t>(rop) && dev.Rop() == rop) return;
  dev.SetRop(rop);
  o.rop = static_cast<int32_t>(rop);
}

// The overlay once more in XOR on the window image, whatever drag or
// preview runs: a second pass takes it off again.
void OverlayXor() {
  DrawingSurface* s = ActiveSurface();
  if (!s || g_overlay.segments.empty()) return;
  const uint32_t rgb = (ClrDisplayRGB(g_overlay.colour) ^ window_background()) & 0xffffff;
  window_rop_set(platform::RasterOp::Xor);
  for (const std::array<point, 2>& seg : g_overlay.segments) {
    point p1 = seg[0], p2 = seg[1];
    if (!clip(p1, p2, view_window.min.x, view_window.min.y, 0, view_window.max.x, view_window.max.y, 0, false)) continue;
    double x1, y1, x2, y2;
    view_dwg_to_dev(x1, y1, p1.x, p1.y);
    view_dwg_to_dev(x2, y2, p2.x, p2.y);
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) continue;
    DevSegment(s->WindowDevice(), dwg_objs_window, platform::DevPoint{round_dev16(x1), round_dev16(y1)},
               platform::DevPoint{round_dev16(x2), round_dev16(y2)}, rgb, 1);
  }
}

}  // namespace

void window_overlay_set(const std::vector<std::array<point, 2>>& segments, int32_t colour) {
  window_overlay_clear();
  g_overlay.segments = segments;
  g_overlay.colour = colour;
  OverlayXor();
}

void window_overlay_clear() {
  OverlayXor();
  g_overlay = WindowOverlay{};
}

bool window_overlay_shown() { return !g_overlay.segments.empty(); }

void window_overlay_redraw() { OverlayXor(); }

platform::RasterOp mode_colour(int32_t mode, int32_t c, uint32_t& rgb) {
  const uint32_t bg = window_background() & 0xffffff;
  if (mode == 1) {
    rgb = ClrDisplayRGB(c) & 0xffffff;
    return platform::RasterOp::Copy;
  }
  if (mode == 0) {
    rgb = bg;
    return platform::RasterOp::Copy;
  }
  if (drag_mode > 1000 || drag_mode < -1000) {
    rgb = ClrDisplayRGB(c) & 0xffffff;
    return platform::RasterOp::Copy;
  }
  rgb = (ClrDisplayRGB(c) ^ bg) & 0xffffff;
  return platform::RasterOp::Xor;
}

void dev_line_out(double x1, double y1, double x2, double y2, int32_t colour, int32_t mode, int32_t width) {
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  point p1{x1, y1, 0};
  point p2{x2, y2, 0};
  if (!s->preview_drawing || point_output) {
    if (!clip(p1, p2, view_window.min.x, view_window.min.y, 0, view_window.max.x, view_window.max.y, 0, false))
      return;
  }
  double dx1, dy1, dx2, dy2;
  view_dwg_to_dev(dx1, dy1, p1.x, p1.y);
  view_dwg_to_dev(dx2, dy2, p2.x, p2.y);
  if (std::isnan(dx1) || std::isnan(dy1) || std::isnan(dx2) || std::isnan(dy2)) return;
  const platform::DevPoint P0{round_dev16(dx1), round_dev16(dy1)};
  const platform::DevPoint P1{round_dev16(dx2), round_dev16(dy2)};
  const int32_t w = std::max(std::min(width, kMaxPenWidth), 0);
  uint32_t rgb = 0;
  const platform::RasterOp rop = mode_colour(mode, colour, rgb);

  if (s->preview_drawing) {
    if (platform::DrawDevice* prev = s->PreviewDevice()) {
      DevRop(*prev, dwg_objs_preview, rop);
      DevSegment(*prev, dwg_objs_preview, P0, P1, rgb, w);
    }
    return;
  }
  // Highlights and rubber bands (every mode but draw and erase) go on the
  // window image only: the back buffer keeps the clean drawing that erases
  // them again.
  const bool clean = mode == 0 || mode == 1;
  if (clean && (s->has_back_buffer || s->drag_pan)) {
    platform::DrawDevice& back = s->BackDevice();
    DevRop(back, dwg_objs_back, platform::RasterOp::Copy);
    DevSegment(back, dwg_objs_back, P0, P1, rgb, w);
    if (!s->mirror) {
      vectors_drawn(*s, 1, Prefs.MaxVectors);
      return;
    }
    ++s->vector_count;
  }
  window_rop_set(rop);
  DevSegment(s->WindowDevice(), dwg_objs_window, P0, P1, rgb, w);
}

bool ent_pipe_line(int32_t colour, int32_t width, int32_t mode, double x1, double y1, double x2, double y2) {
  const DrawingSurface* s = ActiveSurface();
  const bool preview = s && s->preview_drawing;
  if (!preview && DisplayList().AddLine(colour, width, mode, x1, y1, x2, y2) && !(s && s->mirror)) return true;
  dev_line_out(x1, y1, x2, y2, colour, mode, width);
  return true;
}

KVDispList* ent_pipe_line_list() {
  const DrawingSurface* s = ActiveSurface();
  if ((s && (s->preview_drawing || s->mirror)) || !DisplayListPortIsList()) return nullptr;
  KVDispList* l = ActiveDispList();
  return l && dl_takes_lines(*l) ? l : nullptr;
}

void pipe_line_w(int32_t colour, int32_t mode, double x1, double y1, double x2, double y2) {
  // Quick drawing of the drawing window: until the window keeps the flag,
  // it is off.
  const bool quick = false;
  int32_t w = 1;
  if (SavevarLineWidthOn() && !quick) w = std::max(std::min(SavevarLineWidth(), kMaxPenWidth), 0);
  dev_line_out(x1, y1, x2, y2, colour, mode, w);
}

void drawline(double x1, double y1, double x2, double y2, int32_t colour, int32_t mode) {
  ent_pipe_line(colour, 1, mode, x1, y1, x2, y2);
}

void drawline2(double x1, double y1, double x2, double y2, int32_t colour, int32_t width, int32_t mode) {
  ent_pipe_line(colour, width, mode, x1, y1, x2, y2);
}

void draw_clip_rect() {
  macro_drew = false;
  const DrawingSurface* s = ActiveSurface();
  const DrawRects& d = draw_rects;
  const int32_t right = (s && s->split) ? d.rect[3].left : d.rect[2].right + 1;
  FillViewRect(d.rect[2].left, d.rect[2].top, right, d.rect[2].bottom);
}

}  // namespace krvn
