#include "display/glyph.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/key_queue.h"
#include "display/display_list.h"
#include "display/line_marker_output.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/shx_shapes.h"

namespace krvn {

namespace {

constexpr uint8_t kLineFeed = 10;
// The program polls the break key after each of a string's first
// characters only: long strings are rare, and polling is not free.
constexpr size_t kPolledCharacters = 4;

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

int32_t GlyphDrawingFont(int32_t font) { return GetFontKind(font) == kFontKindTrueType ? 0 : font; }

void BuildGlyphFrame(int32_t font, GlyphFrame& frame, double aspect, double slant, double height, double angle) {
  int32_t heightUnits = 1;
  int32_t spaceWidth = 1;
  GetFontCellSize(GlyphDrawingFont(font), heightUnits, spaceWidth);
  if (aspect == 0.0) aspect = 1.0;
  const double s = height / std::max(heightUnits, 1);
  frame.scale = s;
  frame.slant = slant;
  frame.angle = angle;
  frame.aspect = aspect;
  frame.line_factor = 1.0;
  frame.x_axis = point{std::cos(angle) * s / aspect, std::sin(angle) * s / aspect, 0};
  frame.y_axis = point{-std::sin(angle - slant) * s, std::cos(angle - slant) * s, 0};
  setident(frame.matrix);
  frame.matrix[0][0] = frame.x_axis.x;
  frame.matrix[0][1] = frame.x_axis.y;
  frame.matrix[1][0] = frame.y_axis.x;
  frame.matrix[1][1] = frame.y_axis.y;
}

void DrawShxChar(PipeCtx& c, uint8_t code, point& pt, const GlyphFrame& frame, const GlyphOutput& out,
                 int32_t font, bool draw) {
  ShxImage* image = nullptr;
  if (!GetShxImage(GlyphDrawingFont(font), image) || image == nullptr) return;
  mat4 glyph = frame.matrix;
  point yAxis = frame.y_axis;
  if (code == kLineFeed && frame.line_factor != 1.0) {
    yAxis = point{yAxis.x * frame.line_factor, yAxis.y * frame.line_factor, 0};
    glyph[1][0] = yAxis.x;
    glyph[1][1] = yAxis.y;
  }
  glyph[3][0] = pt.x;
  glyph[3][1] = pt.y;
  glyph[3][2] = pt.z;
  mat4 m;
  matmmat(glyph, out.matrix, m);

  Point2D end{0, 0};
  if (draw) {
    // The shape as a path kept by the font cache, placed by the matrix:
    // the same segments in the same order as running its codes here.
    const ShxGlyphPath& path = ShxGlyph(*image, code);
    if (!path.found) return;
    const Point2D* s = path.segments.data();
    // Where the line callback would only place a segment and list it, the
    // segments are placed and listed here.
    KVDispList* list = out.line == &pipe_line_cb ? pipe_line_cb_list(c, out.pen) : nullptr;
    for (size_t i = 0; i + 1 < path.segments.size(); i += 2) {
      if (c.break_code != 0) break;
      const Point2D& from = s[i];
      const Point2D& to = s[i + 1];
      // Segments of a shape that scaled itself out of range are dropped,
      // not handed to the clipper.
      if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) continue;
      if (list) {
        point a{from.x, from.y, 0}, b{to.x, to.y, 0};
        pipe_plan_xform(c, a, b, m);
        if (dl_add_line(*list, a, b)) continue;
      }
      out.line(c, point{from.x, from.y, 0}, point{to.x, to.y, 0}, m, out.pen, out.mode, out.space);
    }
    end = path.end;
  } else if (!InterpretShape(*image, code, end, 1.0, 1.0, nullptr)) {
    return;
  }
  const point next{pt.x + end.x * frame.x_axis.x + end.y * yAxis.x, pt.y + end.x * frame.x_axis.y + end.y * yAxis.y,
                   pt.z};
  if (Finite(next)) pt = next;
}

void DrawCharPasses(PipeCtx& c, uint8_t code, point& pt, const GlyphFrame& frame, const GlyphOutput& out,
                    int32_t font, int32_t passes) {
  if (c.to_clipboard) {
    if (c.width_from_strokes) c.clip_pen_width = 2 * std::max(passes, 1) - 1;
    passes = 1;
  } else if (!c.printing) {
    passes = 1;
  }
  passes = std::clamp(passes, 1, 255);
  const double scale = mat_scalefactor(out.matrix, false);
  const double step = scale > 0.0 && std::isfinite(scale) ? c.stroke_step / scale : c.stroke_step;
  const double dir = frame.angle + std::numbers::pi / 4.0;
  const double dx = std::cos(dir) * step, dy = std::sin(dir) * step;
  point next = pt;
  for (int32_t i = 0; i < passes && c.break_code == 0; ++i) {
    point at{pt.x + i * dx, pt.y + i * dy, pt.z};
    DrawShxChar(c, code, at, frame, out, font);
    if (i == 0) next = at;
  }
  pt = next;
}

void DrawVectorString(PipeCtx& c, std::string_view text, int32_t font, int32_t weight, const GlyphOutput& out,
                      double aspect, double slant, double height, double angle, double elevation, point start) {
  if (text.empty()) return;
  GlyphFrame frame;
  BuildGlyphFrame(font, frame, aspect, slant, height, angle);
  const int32_t passes = c.show_weights ? weight : 1;
  GlyphOutput thin = out;
  thin.pen.weight = 0;
  thin.pen.ltype = 1;
  point pt{start.x, start.y, elevation};
  for (size_t i = 0; i < text.size() && c.break_code == 0; ++i) {
    DrawCharPasses(c, static_cast<uint8_t>(text[i]), pt, frame, thin, font, passes);
    if (c.poll_break && i < kPolledCharacters && c.break_code == 0) c.break_code = brkchk();
  }
}

void DrawVectorChar(PipeCtx& c, uint8_t code, point& pt, const GlyphOutput& out, bool update, int32_t font,
                    double aspect, double slant, int32_t passes, double angle, double height, double z) {
  GlyphFrame frame;
  BuildGlyphFrame(font, frame, aspect, slant, height, angle);
  point at{pt.x, pt.y, z};
  DrawCharPasses(c, code, at, frame, out, font, passes);
  if (update) pt = point{at.x, at.y, pt.z};
}

void DrawChar(PipeCtx& c, uint8_t code, point& pt, uint8_t fontKind, const GlyphOutput& out, bool update,
              int32_t font, double aspect, double slant, int32_t passes, double angle, double height, double z) {
  // TrueType outlines are not drawn yet: the default vector font stands in.
  if (fontKind == kFontKindTrueType) font = 0;
  DrawVectorChar(c, code, pt, out, update, font, aspect, slant, passes, angle, height, z);
}

}  // namespace krvn
