// Light markers through the drawing pipeline's line output.
#include "display/light_markers.h"

#include <cmath>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"

namespace krvn {

namespace {

constexpr LightMarkerStroke kGlyph1[] = {{0, 5, 0, -5}, {-1, 3, 0, 4}, {-1, -5, 1, -5}};
constexpr LightMarkerStroke kGlyph2[] = {{-3, 4, -2, 5}, {-2, 5, 2, 5},   {3, 4, 3, 1},
                                         {-2, 0, 2, 0},  {-3, -1, -3, -5}, {-3, -5, 3, -5}};
constexpr LightMarkerStroke kGlyph3[] = {{-3, 4, -2, 5},  {3, -1, 3, -4}, {-2, 5, 2, 5}, {-2, -5, 2, -5},
                                         {3, 4, 3, 1},    {-3, -4, -2, -5}, {0, 0, 2, 0}};
constexpr LightMarkerStroke kGlyph4[] = {{-4, -1, 3, -1}, {-4, -1, 2, 5}, {2, 5, 2, -5}};
constexpr LightMarkerStroke kGlyph5[] = {{-3, 5, 3, 5}, {-3, 5, -3, 1},  {-3, 1, 2, 1},
                                         {3, 0, 3, -4}, {-2, -5, 2, -5}, {-3, -4, -2, -5}};
constexpr LightMarkerStroke kGlyph6[] = {{-3, 4, -3, -4}, {-3, 0, 2, 0},  {3, -1, 3, -4},
                                         {-2, -5, 2, -5}, {-2, 5, 2, 5},  {2, 5, 3, 4}};
constexpr LightMarkerStroke kGlyph7[] = {{-3, 5, 3, 5}, {-1, -5, 3, 5}};
constexpr LightMarkerStroke kCross[] = {{-3, 5, 3, -5}, {-3, -5, 3, 5}};

template <size_t N>
int32_t Table(const LightMarkerStroke (&t)[N], const LightMarkerStroke*& out) {
  out = t;
  return static_cast<int32_t>(N);
}

}  // namespace

int32_t LightGlyphStrokes(int32_t number, const LightMarkerStroke*& s) {
  switch (number) {
    case 1: return Table(kGlyph1, s);
    case 2: return Table(kGlyph2, s);
    case 3: return Table(kGlyph3, s);
    case 4: return Table(kGlyph4, s);
    case 5: return Table(kGlyph5, s);
    case 6: return Table(kGlyph6, s);
    case 7: return Table(kGlyph7, s);
    default: return Table(kCross, s);
  }
}

void DrawLightMarkerInView(const GLLightRec& light, int32_t mode, int32_t number, const mat4& m) {
  if (!ActiveAddrSpace()) return;
  point p = light.position;
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  PipeCtx c;
  pipe_draw(c);
  if (!pipe_pt_xform(c, p, m, false, false)) return;
  const KVDispList* list = ActiveDispList();
  if (list && dl_is_on(*list) && !pipe_pt_inclip(c, p)) return;
  const double px = c.pixel > 0 && std::isfinite(c.pixel) ? c.pixel : 1.0;
  auto stroke = [&](double x1, double y1, double x2, double y2) {
    pipe_emit(c, point{p.x + x1 * px, p.y + y1 * px, p.z}, point{p.x + x2 * px, p.y + y2 * px, p.z}, mode, 1,
              kGLMarkerColour);
  };
  const double step = 2.0 * M_PI / 10.0;
  for (int k = 0; k < 10; ++k)
    stroke(10 * std::cos(k * step), 10 * std::sin(k * step), 10 * std::cos((k + 1) * step),
           10 * std::sin((k + 1) * step));
  stroke(10, 0, 15, 0);
  stroke(-10, 0, -15, 0);
  stroke(0, 10, 0, 15);
  stroke(0, -10, 0, -15);
  const LightMarkerStroke* glyph = nullptr;
  const int32_t n = LightGlyphStrokes(number, glyph);
  for (int32_t k = 0; k < n; ++k) stroke(glyph[k].x1, glyph[k].y1, glyph[k].x2, glyph[k].y2);
}

void DrawLightMarkerN(int32_t n, int32_t mode) {
  if (n < 1 || n > kGLLightCount) return;
  GLLights lights;
  mat4 I;
  setident(I);
  ReadGLLightsOf(ActiveAddrSpace(), I, lights);
  const GLLightRec& l = lights[static_cast<size_t>(n - 1)];
  if (!l.on || !ActiveSurface()) return;
  DrawLightMarkerInView(l, mode, n, I);
  // Outside a redraw nothing else shows the change: the window gets it now.
  MyBitBlast();
}

void SetGLLightPos(int32_t n, point p, bool redraw) {
  if (!GLLightPosStored(n)) return;
  DrawLightMarkerN(n, 0);
  StoreGLLightPos(n, p);
  if (redraw) DrawLightMarkerN(n, 1);
}

void SetGLLightOn(int32_t n, bool flag, bool redraw) {
  if (!GLLightOnStored(n)) return;
  DrawLightMarkerN(n, 0);
  StoreGLLightOn(n, flag);
  if (redraw) DrawLightMarkerN(n, 1);
}

}  // namespace krvn
