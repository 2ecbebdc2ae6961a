#include "display/view_window.h"
#include "display/view_split.h"

#include <cmath>
#include <limits>

#include "core/global_state.h"
#include "display/display_list_port.h"
#include "display/display_settings.h"
#include "display/drawing_surface.h"
#include "geometry/view_pixel.h"

namespace krvn {

ViewWindowRec view_window;
PixelWindowRec pixel_window;
ViewTransform view_xform;
DrawRects draw_rects;
ScreenBoxRec ScreenBox;

namespace {

void ResetView() {
  view_window = ViewWindowRec{{0, 0, 0}, {1, 1, 0}};
  pixel_window = PixelWindowRec{0, 0, 1, 1};
  view_xform = ViewTransform{0, 0, 1, 1};
  draw_rects = DrawRects{};
  ScreenBox = ScreenBoxRec{};
  ScreenBox.right = ScreenBox.top = 1;
  ScreenBox.pixel = ScreenBox.stroke_px = 1;
}

KRVN_GLOBAL_RESET(ResetView);

bool Split() {
  const DrawingSurface* s = ActiveSurface();
  return s && s->split;
}

int32_t SplitWidth() {
  const DrawingSurface* s = ActiveSurface();
  return s ? s->split_width : 0;
}

int32_t TruncToInt(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// Half-to-even rounding of a value already known to fit an int32.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

double screen_aspect() {
  const double s = display_settings().aspect;
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

void set_screen_aspect(double s) { display_settings().aspect = s; }

int32_t round_dev16(double v) {
  if (std::isnan(v)) return 0;
  if (v > 32766.99) return 32767;
  if (v < -32767.99) return -32768;
  return RoundEven(v);
}

int32_t round_dev32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483647.0) return -2147483647;
  return RoundEven(v);
}

void view_xform_update() {
  const double s = screen_aspect();
  const double dx = view_window.min.x - view_window.max.x;
  const double dy = view_window.min.y - view_window.max.y;
  // An empty view window has no mapping: the previous one stays rather
  // than every later coordinate turning into NaN.
  if (dx == 0 || dy == 0) return;
  ViewTransform t;
  t.scale_x = (pixel_window.x1 - pixel_window.x2) / dx;
  t.offset_x = pixel_window.x1 - view_window.min.x * t.scale_x;
  t.scale_y = (pixel_window.y1 - pixel_window.y2) / dy * s;
  t.offset_y = pixel_window.y1 * s - view_window.min.y * t.scale_y;
  if (!std::isfinite(t.scale_x) || !std::isfinite(t.scale_y) || !std::isfinite(t.offset_x) ||
      !std::isfinite(t.offset_y))
    return;
  view_xform = t;
  DisplayList().ViewStore(view_xform, draw_rects.active);
}

void view_window_set(double xmin, double ymin, double xmax, double ymax) {
  view_window.min = point{xmin, ymin, 0};
  view_window.max = point{xmax, ymax, 0};
  view_xform_update();
}

void view_pixwin_set2(double left, double top, double right, double bottom, double divisor) {
  if (!std::isfinite(divisor) || divisor == 0) divisor = 1.0;
  pixel_window = PixelWindowRec{left, top / divisor, right, bottom / divisor};
  view_xform_update();
}

void view_pixwin_set(double left, double top, double right, double bottom) {
  view_pixwin_set2(left, top, right, bottom, screen_aspect());
}

void rect_split(DevRect& r, DevRect& strip, int32_t width, int32_t side) {
  switch (side) {
    case 0:
      strip = DevRect{r.left, r.top, r.left + width, r.bottom};
      r.left += width + 1;
      break;
    case 1:
      strip = DevRect{r.left, r.top, r.right, r.top + width};
      r.top += width + 1;
      break;
    case 2:
      strip = DevRect{r.right - width, r.top, r.right, r.bottom};
      r.right -= width + 1;
      break;
    case 3:
      strip = DevRect{r.left, r.bottom - width, r.right, r.bottom};
      r.bottom -= width + 1;
      break;
    default:
      break;
  }
}

void view_clip_select(int32_t n) {
  DrawRects& d = draw_rects;
  d.active = n;
  d.rect[2] = d.rect[1];
  if (Split() || n == 2 || n == 3) {
    rect_split(d.rect[2], d.rect[3], SplitWidth(), 2);
    ScreenBox.split_right = d.rect[3].left - d.rect[2].left;
  }
  // Numbers outside 0..7 keep the previous edges.
  if (n >= 0 && n <= 7) {
    const DevRect& r = (n >= 1 && n <= 3) ? d.rect[n] : d.rect[0];
    d.left = r.left;
    d.right = r.right;
    d.top = r.top;
    d.bottom = r.bottom;
  }
  if (n == 0) return;
  d.width = d.right - d.left;
  d.height = TruncToInt((d.bottom - d.top) / screen_aspect());
  view_pixwin_set(d.left, d.top, d.right, d.bottom);
}

void view_full_window(bool keep) {
  const double s = screen_aspect();
  const DevRect& r1 = draw_rects.rect[1];
  const int32_t bottom = TruncToInt(r1.bottom / s);
  draw_rects.full_window = DevRect{r1.left, r1.top, r1.right, bottom};
  const ViewWindowRec savedView = view_window;
  const PixelWindowRec savedPix = pixel_window;
  view_window.min = point{0, 0, 0};
  view_window.max = point{static_cast<double>(r1.right), static_cast<double>(bottom), 0};
  pixel_window = PixelWindowRec{0, 0, static_cast<double>(r1.right), static_cast<double>(bottom)};
  view_xform_update();
  if (keep) return;
  view_window = savedView;
  pixel_window = savedPix;
  view_xform_update();
}

void view_pix_to_dwg(double& x, double& y, double px, double py) {
  x = (px - view_xform.offset_x) / view_xform.scale_x;
  y = (py - view_xform.offset_y) / view_xform.scale_y;
}

void view_dwg_to_dev(double& px, double& py, double x, double y) {
  px = x * view_xform.scale_x + view_xform.offset_x;
  py = y * view_xform.scale_y + view_xform.offset_y;
}

void view_setup() {
  const int32_t saved = draw_rects.active;
  // Split, the selected rectangle's mapping is the drawing's: selecting
  // rectangle 1 under the drawing part's view window would stretch it over
  // the strip.
  const bool fromSelected = Split() && (saved == 1 || saved == 2);
  if (!fromSelected) view_clip_select(1);
  const DevRect whole = draw_rects.rect[1];
  const int32_t width = fromSelected ? whole.right - whole.left : draw_rects.width;
  const int32_t height = fromSelected ? TruncToInt((whole.bottom - whole.top) / screen_aspect()) : draw_rects.height;
  ScreenBoxRec& b = ScreenBox;
  view_pix_to_dwg(b.left, b.bottom, 0, 0);
  view_pix_to_dwg(b.right, b.top, width, height);
  const double px = std::fabs(1.0 / view_xform.scale_x);
  if (std::isfinite(px) && px > 0) {
    b.pixel = px;
    b.stroke_px = px;
    SetPixSize(px);
  }
  b.centre = point{(b.left + b.right) / 2, (b.bottom + b.top) / 2, 0};
  double y = 0;
  // The drawing part's right edge: its last pixel column keeps the scale.
  const int32_t edge = fromSelected ? draw_rects.rect[2].right : draw_rects.rect[2].right - draw_rects.rect[2].left - 1;
  view_pix_to_dwg(b.split_right, y, edge, 0);
  if (!fromSelected) view_clip_select(saved);
  view_window_set(b.left, b.bottom, Split() && !(fromSelected && saved == 1) ? b.split_right : b.right, b.top);
}

void view_clip_select_keep(int32_t n) {
  const ViewTransform t = view_xform;
  view_clip_select(n);
  if (n == 0 || !(std::fabs(t.scale_x) > 0) || !(std::fabs(t.scale_y) > 0)) return;
  const double s = screen_aspect();
  const PixelWindowRec p = pixel_window;
  view_window_set((p.x1 - t.offset_x) / t.scale_x, (p.y1 * s - t.offset_y) / t.scale_y,
                  (p.x2 - t.offset_x) / t.scale_x, (p.y2 * s - t.offset_y) / t.scale_y);
}

}  // namespace krvn
