#include "display/glyph.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/key_queue.h"
#include "display/display_list.h"
#include "display/line_marker_output.h"
#include "fonts/font_cache.h"
#include "fonts/shx_shapes.h"

namespace krvn {

namespace {

constexpr uint8_t kLineFeed = 10;
// The program polls the break key after each of a string's first
// characters only: long strings are rare, and polling is not free.
constexpr size_t kPolledCharacters = 4;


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

namespace {

// What every character of a string shares: the font's shapes, the list its
// segments go straight to (null where they go through the line callback)
// and the glyph frame composed with the output matrix. A character's
// matrix differs from the composed one only in its translation row, which
// its point makes: one row of products per character in place of a whole
// matrix product, with the same sums in the same order, so the segments
// land on exactly the same coordinates.
struct GlyphPlan {
  ShxImage* image = nullptr;
  KVDispList* list = nullptr;
  mat4 composed;  // frame.matrix x out.matrix; row 3 is the character's
};

void MakeGlyphPlan(PipeCtx& c, const GlyphFrame& frame, const GlyphOutput& out, int32_t font, GlyphPlan& plan) {
  if (!GetShxImage(GlyphDrawingFont(font), plan.image)) plan.image = nullptr;
  plan.list = out.line == &pipe_line_cb ? pipe_line_cb_list(c, out.pen) : nullptr;
  if (plan.list) matmmat(frame.matrix, out.matrix, plan.composed);
}

// The character's matrix: the glyph frame moved to pt, then the output
// matrix. Row 3 is summed as the full product sums it.
void PlaceGlyph(const GlyphPlan& plan, const GlyphFrame& frame, const mat4& b, const point& pt, mat4& m) {
  m = plan.composed;
  const double a[4] = {pt.x, pt.y, pt.z, frame.matrix.m[3][3]};
  for (int j = 0; j < 4; ++j) {
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) sum += a[k] * b.m[k][j];
    m.m[3][j] = sum;
  }
}

void DrawPlannedChar(PipeCtx& c, uint8_t code, point& pt, const GlyphFrame& frame, const GlyphOutput& out,
                     const GlyphPlan& plan, bool draw) {
  if (plan.image == nullptr) return;
  ShxImage& image = *plan.image;
  mat4 m;
  point yAxis = frame.y_axis;
  const bool lineFeed = code == kLineFeed && frame.line_factor != 1.0;
  if (lineFeed) yAxis = point{yAxis.x * frame.line_factor, yAxis.y * frame.line_factor, 0};
  if (plan.list && !lineFeed) {
    PlaceGlyph(plan, frame, out.matrix, pt, m);
  } else {
    mat4 glyph = frame.matrix;
    if (lineFeed) {
      glyph[1][0] = yAxis.x;
      glyph[1][1] = yAxis.y;
    }
    glyph[3][0] = pt.x;
    glyph[3][1] = pt.y;
    glyph[3][2] = pt.z;
    matmmat(glyph, out.matrix, m);
  }

  Point2D end{0, 0};
  if (draw) {
    // The shape as a path kept by the font cache, placed by the matrix:
    // the same segments in the same order as running its codes here.
    const ShxGlyphPath& path = ShxGlyph(image, code);
    if (!path.found) return;
    const Point2D* s = path.segments.data();
    // Where the line callback would only place a segment and list it, the
    // segments are placed and listed here.
    KVDispList* list = plan.list;
    const bool placed = c.xform_depth != 0;
    for (size_t i = 0; i + 1 < path.segments.size(); i += 2) {
      if (c.break_code != 0) break;
      const Point2D& from = s[i];
      const Point2D& to = s[i + 1];
      // Segments of a shape that scaled itself out of range are dropped,
      // not handed to the clipper.
      if (!path.finite &&
          (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)))
        continue;
      if (list) {
        point a{from.x, from.y, 0}, b{to.x, to.y, 0};
        if (placed) {
          pnt_xform_xy(a, a, m);
          pnt_xform_xy(b, b, m);
        }
        if (dl_add_line(*list, a, b)) continue;
      }
      out.line(c, point{from.x, from.y, 0}, point{to.x, to.y, 0}, m, out.pen, out.mode, out.space);
    }
    end = path.end;
  } else if (!InterpretShape(image, code, end, 1.0, 1.0, nullptr)) {
    return;
  }
  const point next{pt.x + end.x * frame.x_axis.x + end.y * yAxis.x, pt.y + end.x * frame.x_axis.y + end.y * yAxis.y,
                   pt.z};
  if (pnt_finite(next)) pt = next;
}

// The offset of one weight pass from the last, along the 45 degree
// diagonal of the baseline.
void PassStep(const PipeCtx& c, const GlyphFrame& frame, const GlyphOutput& out, double& dx, double& dy) {
  const double scale = mat_scalefactor(out.matrix, false);
  const double step = scale > 0.0 && std::isfinite(scale) ? c.stroke_step / scale : c.stroke_step;
  const double dir = frame.angle + std::numbers::pi / 4.0;
  dx = std::cos(dir) * step;
  dy = std::sin(dir) * step;
}

void PlannedCharPasses(PipeCtx& c, uint8_t code, point& pt, const GlyphFrame& frame, const GlyphOutput& out,
                       const GlyphPlan& plan, int32_t passes, double dx, double dy) {
  if (c.to_clipboard) {
    if (c.width_from_strokes) c.clip_pen_width = 2 * std::max(passes, 1) - 1;
    passes = 1;
  } else if (!c.printing) {
    passes = 1;
  }
  passes = std::clamp(passes, 1, 255);
  point next = pt;
  for (int32_t i = 0; i < passes && c.break_code == 0; ++i) {
    point at{pt.x + i * dx, pt.y + i * dy, pt.z};
    DrawPlannedChar(c, code, at, frame, out, plan, true);
    if (i == 0) next = at;
  }
  pt = next;
}

}  // namespace

void DrawShxChar(PipeCtx& c, uint8_t code, point& pt, const GlyphFrame& frame, const GlyphOutput& out,
                 int32_t font, bool draw) {
  GlyphPlan plan;
  MakeGlyphPlan(c, frame, out, font, plan);
  DrawPlannedChar(c, code, pt, frame, out, plan, draw);
}

void DrawCharPasses(PipeCtx& c, uint8_t code, point& pt, const GlyphFrame& frame, const GlyphOutput& out,
                    int32_t font, int32_t passes) {
  GlyphPlan plan;
  MakeGlyphPlan(c, frame, out, font, plan);
  double dx = 0, dy = 0;
  PassStep(c, frame, out, dx, dy);
  PlannedCharPasses(c, code, pt, frame, out, plan, passes, dx, dy);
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
  // The font, the list, the composed matrix and the pass step stay the
  // same over the string: worked out once, not per character.
  GlyphPlan plan;
  MakeGlyphPlan(c, frame, thin, font, plan);
  double dx = 0, dy = 0;
  PassStep(c, frame, thin, dx, dy);
  point pt{start.x, start.y, elevation};
  for (size_t i = 0; i < text.size() && c.break_code == 0; ++i) {
    PlannedCharPasses(c, static_cast<uint8_t>(text[i]), pt, frame, thin, plan, passes, dx, dy);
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
