// A drawing in memory with a headless drawing surface made the active one
// (one drawing unit per pixel, 200 x 100), the display hooks installed, and
// helpers that draw an entity the way the entity dispatcher does: open it
// in the display list, send its segments through the pipeline's line
// callback, close it.
#pragma once

#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_settings.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "support/drawing_test.h"
#include "display/display_fixture.h"

namespace krvn::test {

class DisplayListTest : public DrawingTest {
 protected:

  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    // Every colour prints with pen 1, as in a new drawing.
    for (int32_t c = 0; c < 255; ++c) ColorPens.pens[c] = 1;
    layer = UseLayer().addr;
    display_settings().marker_factor = 1.0;
    InstallDisplayHooks();
    surface = ActivePixelSurface();
  }
  void TearDown() override {
    SetActiveSurface(nullptr);
    surface.reset();
    DrawingTest::TearDown();
  }

  KVDispList& List() { return *surface->display_list; }

  // A stored 2D line.
  EntRecord Line(double x1, double y1, double x2, double y2, int32_t colour = 1) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    AddEntity(e, layer);
    e.color = colour;
    return e;
  }

  PipeCtx Context() {
    PipeCtx c;
    pipe_ctx_draw(c);
    return c;
  }

  // Draws the entity as the dispatcher does, its segments given.
  void Draw(const EntRecord& e, const std::vector<std::pair<point, point>>& segs, int32_t mode = 1) {
    PipeCtx c = Context();
    mat4 m;
    setident(m);
    const bool open = dl_ent_begin(List(), e, m, c, true);
    PipePen pen;
    pipe_pen_set(c, pen, e);
    for (const auto& s : segs) pipe_line_cb(c, s.first, s.second, m, pen, mode, &space);
    if (open) dl_ent_end(List(), c, mode);
  }
  void DrawLine(const EntRecord& e, int32_t mode = 1) {
    const point p1 = e.line.p1;
    const point p2 = e.line.p2;
    Draw(e, {{p1, p2}}, mode);
  }

  void ClearBackBuffer() {
    surface->BackDevice().FillRect(0, 0, surface->Width() - 1, surface->Height() - 1, kWhite);
  }

  static int Inked(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += platform::DevicePixel(image, x, y) != kWhite;
    return n;
  }

  // Everything the list keeps of an entity's record, in order: extents,
  // the main object's kind, runs and vertices, the children's kinds and
  // the vertices of a text box.
  static std::vector<double> Listed(const DLEntity& d) {
    std::vector<double> v{d.ext_min.x, d.ext_min.y, d.ext_max.x, d.ext_max.y, static_cast<double>(d.ChildCount())};
    auto vertices = [&](const TDLObject* o) {
      v.push_back(static_cast<double>(o->Tag()));
      if (o->Tag() == DLTag::PolyPolygon || o->Tag() == DLTag::Hatch) {
        const auto* pp = static_cast<const TDLPolyPolygon*>(o);
        for (int32_t k = 0; k < pp->run_count; ++k) v.push_back(pp->RunLength(k));
        for (int32_t i = 0; i < pp->vertex_count; ++i) {
          v.push_back(pp->Vertex(i).x);
          v.push_back(pp->Vertex(i).y);
        }
      } else if (o->Tag() == DLTag::TextBox) {
        const auto* box = static_cast<const TDLTxtBoxInfo*>(o);
        for (int32_t i = 0; i < box->VertexCount(); ++i) {
          v.push_back(box->Vertex(i).x);
          v.push_back(box->Vertex(i).y);
        }
      } else if (o->Tag() == DLTag::Line) {
        const auto* line = static_cast<const TDLLine*>(o);
        v.push_back(line->VertexCount());
        Point2D a, b;
        line->Ends(a, b);
        v.insert(v.end(), {a.x, a.y, b.x, b.y});
      } else if (o->Tag() == DLTag::Point) {
        const Point2D at = static_cast<const TDLPoint*>(o)->At();
        v.insert(v.end(), {at.x, at.y});
      }
    };
    if (d.main) vertices(d.main);
    if (dl_lean_line(d)) {
      const TDLDoubleLine line = dl_plain_line_of(d);
      vertices(&line);
    }
    for (int32_t i = 0; i < d.ChildCount(); ++i) vertices(d.Child(i));
    return v;
  }

  // The default line sink reached through another function: the pipeline
  // then takes its general path for every segment.
  static uint8_t ForwardingSink(void* owner, point p1, point p2, int32_t mode, int32_t width, int32_t colour) {
    return pipe_default_sink(owner, p1, p2, mode, width, colour);
  }

  lgl_addr layer{-1, 0};
  std::unique_ptr<DrawingSurface> surface;
};

}  // namespace krvn::test
