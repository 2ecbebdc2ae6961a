// Cached fills and polygon sets on the device: the fill of a listed entity
// (a brush, a pattern, an image) clipped to the view, and the clipping and
// drawing of a polygon set, which the fill and the entity walk share.
#include "display/cached_drawing.h"

#include <algorithm>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "display/drawing_surface.h"
#include "display/fill_images.h"
#include "display/fill_paint.h"
#include "display/pen_styles.h"
#include "display/view_window.h"
#include "geometry/polygon_set.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {

using platform::DevPoint;

bool gpc_draw(Tgpc_polygon& set, platform::DrawDevice* device, bool fill, bool outline) {
  const point box[4] = {{view_window.min.x, view_window.min.y, 0},
                        {view_window.max.x, view_window.min.y, 0},
                        {view_window.max.x, view_window.max.y, 0},
                        {view_window.min.x, view_window.max.y, 0}};
  set.ClipToPolygon(4, box);
  const int32_t contours = set.ContourCount();
  if (contours == 0) return false;
  if (!device) return true;
  if (KVDispList* l = ActiveDispList(); l && l->cur_fill && !l->idle) {
    for (int32_t i = 0; i < contours; ++i) {
      const Tgpc_vertex_list& c = set.Contour(i);
      dl_fill_contour(*l, c.num_vertices, c.vertex);
    }
  }
  std::vector<DevPoint> pts;
  std::vector<int32_t> counts;
  pts.reserve(static_cast<size_t>(set.TotalVertices()));
  for (int32_t i = 0; i < contours; ++i) {
    const Tgpc_vertex_list& c = set.Contour(i);
    for (int32_t j = 0; j < c.num_vertices; ++j) {
      double x = 0;
      double y = 0;
      view_dwg_to_dev(x, y, c.vertex[j].x, c.vertex[j].y);
      pts.push_back(DevPoint{round_dev16(x), round_dev16(y)});
    }
    counts.push_back(c.num_vertices);
  }
  device->FillPolyPolygon(pts.data(), counts.data(), static_cast<int32_t>(counts.size()), fill, outline);
  return true;
}

void dl_fill_draw(const TDLRasterFillData& f, bool inside, int32_t m, bool knockOut) {
  if (f.contours.empty()) return;
  if (!inside && dd_box_test(draw_data, f.fill_min, f.fill_max) == 0) return;
  const auto* own = dynamic_cast<const TDLFillInfo*>(f.fill.get());
  const auto* bmp = dynamic_cast<const TDLBmpInfo*>(f.fill.get());
  if (!own && !bmp) return;
  DrawingSurface* surface = ActiveSurface();
  if (!surface) return;
  Tgpc_polygon set;
  for (size_t k = 0; k < f.contours.size(); ++k) {
    set.NewContour();
    const int32_t n = std::min<int32_t>(
        f.contours[k].count,
        static_cast<int32_t>(f.contours[k].vertices.size() / static_cast<size_t>(dl_vertex_format(f.format).size)));
    for (int32_t i = 0; i < n; ++i) {
      const Point2D v = f.Vertex(static_cast<int32_t>(k), i);
      set.AddVertex(v.x, v.y);
    }
    set.CloseContour(false, 3);
  }
  Tgpc_polygon clipped;
  clipped.Assign(&set);
  if (!gpc_draw(clipped, nullptr, false, false)) return;
  platform::DrawDevice& back = surface->BackDevice();
  if (bmp && m == 1 && !surface->drag_pan) {
    dd_flush(draw_data);
    PipeCtx c;
    pipe_draw(c);
    img_draw_clipped(&back, bmp->file_name, bmp->first_image != 0, bmp->rotation, bmp->axis, c, bmp->corners,
                     clipped);
    surface->vector_count += 2 * set.TotalVertices();
    return;
  }
  // An image without its pixels (erased, or while the view is dragged) is
  // a solid area.
  TDLFillInfo image;
  image.solid = 1;
  image.outline = 0;
  image.bitmap_brush = surface->drag_pan ? 1 : 0;
  const TDLFillInfo* info = own ? own : &image;
  if (m != 0 && m != 1) return;
  const uint32_t bg = window_background() & 0xffffff;
  const bool brush = info->solid != 0;
  uint32_t outlineRgb = bg;
  uint32_t fillRgb = bg;
  uint32_t patternRgb = bg;
  int32_t hatch = -1;
  if (m == 1) {
    int32_t colour = info->colour;
    int32_t pattern = info->hatch_colour;
    MakeFillBrush(false, info->hatch_style, colour, pattern, false, info->bitmap_brush != 0, knockOut);
    fillRgb = static_cast<uint32_t>(colour) & 0xffffff;
    patternRgb = static_cast<uint32_t>(pattern) & 0xffffff;
    hatch = PatternHatchStyle(info->hatch_style);
    outlineRgb = ClrDisplayRGB(info->outline_colour) & 0xffffff;
  }
  dd_flush(draw_data);
  draw_data.pen_hint = 0;  // the outline pen replaces the entity's
  if (brush) {
    DevPolygons polys;
    for (int32_t i = 0; i < clipped.ContourCount(); ++i) {
      const Tgpc_vertex_list& cl = clipped.Contour(i);
      for (int32_t j = 0; j < cl.num_vertices; ++j) {
        double x = 0, y = 0;
        view_dwg_to_dev(x, y, cl.vertex[j].x, cl.vertex[j].y);
        polys.pts.push_back(DevPoint{round_dev16(x), round_dev16(y)});
      }
      polys.counts.push_back(cl.num_vertices);
    }
    fill_paint_area(back, polys, fillRgb, hatch, patternRgb);
  }
  if (info->outline != 0) {
    dwg_pen_select(dwg_objs_back, back, outlineRgb, 1, 0, nullptr);
    gpc_draw(set, &back, false, true);
  }
  surface->vector_count += 2 * set.TotalVertices();
}

}  // namespace krvn
