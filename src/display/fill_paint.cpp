#include "display/fill_paint.h"

#include <algorithm>
#include <cmath>

#include "display/cached_drawing.h"
#include "display/drawing_surface.h"
#include "display/pen_styles.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

constexpr int32_t kHatchSpacing = 8;

// The bounds of n . p over the polygons.
bool Range(const DevPolygons& polys, double nx, double ny, double& lo, double& hi) {
  if (polys.pts.empty()) return false;
  lo = hi = nx * polys.pts[0].x + ny * polys.pts[0].y;
  for (const platform::DevPoint& p : polys.pts) {
    const double v = nx * p.x + ny * p.y;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  return true;
}

platform::DevPoint At(double nx, double ny, double c, double s) {
  // d = (-ny, nx); |n| = |d|: p = (c n + s d) / |n|^2.
  const double q = nx * nx + ny * ny;
  return platform::DevPoint{static_cast<int32_t>(std::lround((c * nx - s * ny) / q)),
                            static_cast<int32_t>(std::lround((c * ny + s * nx) / q))};
}

void Family(platform::DrawDevice& dev, const DevPolygons& polys, double nx, double ny) {
  double lo = 0, hi = 0;
  if (!Range(polys, nx, ny, lo, hi)) return;
  const double step = kHatchSpacing * std::max(std::fabs(nx), std::fabs(ny));
  std::vector<platform::DevPoint> pts;
  std::vector<int32_t> counts;
  for (double c = std::ceil(lo / step) * step; c <= hi; c += step) {
    for (const auto& [s0, s1] : fill_spans(polys, nx, ny, c)) {
      pts.push_back(At(nx, ny, c, s0));
      pts.push_back(At(nx, ny, c, s1));
      counts.push_back(2);
    }
  }
  if (!counts.empty()) dev.PolyPolyline(pts.data(), counts.data(), static_cast<int32_t>(counts.size()));
}

}  // namespace

std::vector<std::pair<double, double>> fill_spans(const DevPolygons& polys, double nx, double ny, double c) {
  std::vector<double> cuts;
  size_t at = 0;
  for (int32_t n : polys.counts) {
    if (n <= 0 || at + static_cast<size_t>(n) > polys.pts.size()) break;
    for (int32_t i = 0; i < n; ++i) {
      const platform::DevPoint a = polys.pts[at + static_cast<size_t>(i)];
      const platform::DevPoint b = polys.pts[at + static_cast<size_t>((i + 1) % n)];
      const double fa = nx * a.x + ny * a.y - c;
      const double fb = nx * b.x + ny * b.y - c;
      // Half-open: a vertex on the line counts once.
      if ((fa >= 0) == (fb >= 0)) continue;
      const double t = fa / (fa - fb);
      const double sa = -ny * a.x + nx * a.y;
      const double sb = -ny * b.x + nx * b.y;
      cuts.push_back(sa + t * (sb - sa));
    }
    at += static_cast<size_t>(n);
  }
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::pair<double, double>> spans;
  for (size_t i = 0; i + 1 < cuts.size(); i += 2) spans.emplace_back(cuts[i], cuts[i + 1]);
  return spans;
}

void fill_paint_area(platform::DrawDevice& dev, const DevPolygons& polys, uint32_t fillRgb, int32_t hatch,
                     uint32_t patternRgb) {
  if (polys.Empty()) return;
  dev.SetBrush(fillRgb);
  dev.FillPolyPolygon(polys.pts.data(), polys.counts.data(), static_cast<int32_t>(polys.counts.size()), true,
                      false);
  if (hatch >= 0 && hatch <= 5) {
    dev.SetPen(patternRgb, 1, platform::PenCap::Flat, {});
    if (hatch == 0 || hatch == 4) Family(dev, polys, 0, 1);
    if (hatch == 1 || hatch == 4) Family(dev, polys, 1, 0);
    if (hatch == 2 || hatch == 5) Family(dev, polys, 1, 1);   // down to the right on screen
    if (hatch == 3 || hatch == 5) Family(dev, polys, 1, -1);  // up to the right
  }
  fill_forget_objects(dev);
}

void fill_paint_image_rows(platform::DrawDevice& dev, const DevPolygons& polys, const QImage& image, int32_t left,
                           int32_t bottom, int32_t from, int32_t to) {
  if (image.isNull() || polys.Empty()) return;
  const int32_t right = left + image.width() - 1;
  for (int32_t y = std::max(from, bottom); y <= to && y < bottom + image.height(); ++y) {
    for (const auto& [s0, s1] : fill_spans(polys, 0, 1, y)) {
      // Along the row the position is -x.
      const int32_t x0 = std::max(left, static_cast<int32_t>(std::ceil(std::min(-s0, -s1))));
      const int32_t x1 = std::min(right, static_cast<int32_t>(std::floor(std::max(-s0, -s1))));
      if (x1 < x0) continue;
      dev.CopyImage(image, x0 - left, y - bottom, x1 - x0 + 1, 1, x0, y);
    }
  }
}

void fill_forget_objects(platform::DrawDevice& dev) {
  draw_data.pen_hint = 0;
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  TDwgObjects* o = nullptr;
  if (&dev == &s->BackDevice()) o = &dwg_objs_back;
  if (&dev == &s->WindowDevice()) o = &dwg_objs_window;
  if (s->PreviewDevice() && &dev == s->PreviewDevice()) o = &dwg_objs_preview;
  if (!o) return;
  o->pen_made = 0;
  o->brush_made = 0;
}

platform::DrawDevice* fill_device(const PipeCtx& c) {
  if (c.printing) {
    PrintJobPort* job = PrintJob();
    return job ? job->Device() : nullptr;
  }
  DrawingSurface* s = ActiveSurface();
  if (!s) return nullptr;
  if (s->preview_drawing) return s->PreviewDevice();
  if (s->has_back_buffer) return &s->BackDevice();
  return &s->WindowDevice();
}

platform::DevPoint fill_dev_point(const PipeCtx& c, double x, double y) {
  if (c.printing) {
    if (PrintJobPort* job = PrintJob()) {
      point p{x, y, 0};
      const mat4 plot = job->PlotMatrix();
      pnt_xform(p, p, plot);
      return platform::DevPoint{round_dev16(p.y), round_dev16(p.x)};
    }
  }
  double dx = 0, dy = 0;
  view_dwg_to_dev(dx, dy, x, y);
  return platform::DevPoint{round_dev16(dx), round_dev16(dy)};
}

}  // namespace krvn
