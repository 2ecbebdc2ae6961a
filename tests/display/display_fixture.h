// A headless drawing surface made the active one, with a view in which one
// drawing unit is one pixel, and a line sink that records every finished
// segment of the pipeline.
#pragma once

#include <memory>
#include <vector>

#include "core/palette.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "support/geometry_expect.h"
#include "support/krvn_test.h"

namespace krvn::test {

inline constexpr uint32_t kWhite = 0xffffff;
inline constexpr uint32_t kRed = 0x0000ff;
inline constexpr uint32_t kBlue = 0xff0000;

// A 200 x 100 headless surface on white, made the active one, with a view
// in which one drawing unit is one pixel; palette colours 1 and 5 are red
// and blue.
inline std::unique_ptr<DrawingSurface> ActivePixelSurface() {
  PaletteSetRGB(1, kRed);
  PaletteSetRGB(5, kBlue);
  auto surface = std::make_unique<DrawingSurface>(200, 100, kWhite);
  SetActiveSurface(surface.get());
  view_window_set(0, 0, 200, 100);
  view_clip_select(1);
  view_setup();
  return surface;
}

struct Emitted {
  point p1;
  point p2;
  int32_t mode;
  int32_t width;
  int32_t colour;
};

class DisplayTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    surface = ActivePixelSurface();
  }
  void TearDown() override {
    SetActiveSurface(nullptr);
    surface.reset();
    KrvnTest::TearDown();
  }

  // A screen context whose segments end in `emitted`.
  PipeCtx Recording() {
    PipeCtx c;
    pipe_ctx_draw(c);
    c.line_out = &Record;
    c.owner = &emitted;
    return c;
  }
  static uint8_t Record(void* owner, point p1, point p2, int32_t mode, int32_t width, int32_t colour) {
    static_cast<std::vector<Emitted>*>(owner)->push_back({p1, p2, mode, width, colour});
    return 1;
  }
  static PipePen Pen(int32_t colour, int32_t ltype = 1, int32_t weight = 1, double spacing = 0) {
    PipePen pen{};
    pen.colour = colour;
    pen.ltype = ltype;
    pen.weight = weight;
    pen.spacing = spacing;
    return pen;
  }
  static mat4 Ident() {
    mat4 m;
    setident(m);
    return m;
  }
  // Pixels of an image that differ from the background.
  static int Inked(const QImage& image, uint32_t background = kWhite) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += platform::DevicePixel(image, x, y) != background;
    return n;
  }

  std::unique_ptr<DrawingSurface> surface;
  std::vector<Emitted> emitted;
};

}  // namespace krvn::test
