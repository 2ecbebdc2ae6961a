// Characters of vector fonts as pipeline segments: the glyph frame that
// maps a font's glyph units onto the text's size, aspect, slant and angle,
// one SHX shape laid through it, the weight passes of bold characters and
// whole strings. The shape codes themselves are run by the font cache's
// interpreter (fonts/shx_shapes.h), which bounds what a damaged font
// can make it do; this layer only places and forwards its segments.
//
// Fonts that are not vector fonts (TrueType cache entries) are drawn with
// the default vector font until outlines are drawn, so what is drawn keeps
// the width that txt_width measures for the text box.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/point.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// Glyph units to the text's plane: a glyph point (u, v) lies at
// u x_axis + v y_axis from the character's point.
struct GlyphFrame {
  point x_axis;   // (cos angle, sin angle) x scale / aspect
  point y_axis;   // (-sin(angle - slant), cos(angle - slant)) x scale
  double scale;   // height / the font's height units
  double slant;
  double angle;
  double aspect;  // 0 is taken as 1
  // Scales the y axis of a line feed (code 10) only: the line spacing.
  double line_factor;
  mat4 matrix;    // rows x_axis and y_axis, no translation
};

// Where a glyph's segments go: the line callback with its pen, the
// matrix from the text's plane onward, the drawing mode and the drawing.
struct GlyphOutput {
  PipeLineFn line;
  PipePen pen;
  mat4 matrix;
  int32_t mode;
  TKVAddrSpace* space;
};

// The font whose shapes draw the font: itself for a vector font, the
// default vector font (entry 0) for any other entry.
int32_t GlyphDrawingFont(int32_t font);

void BuildGlyphFrame(int32_t font, GlyphFrame& frame, double aspect, double slant, double height, double angle);

// One SHX shape at point, through the frame; the point moves by the shape's
// advance. A font without shapes, or a code without a shape, draws nothing
// and leaves the point. Without draw only the point moves.
void DrawShxChar(PipeCtx& c, uint8_t code, point& pt, const GlyphFrame& frame, const GlyphOutput& out,
                 int32_t font, bool draw = true);

// One character with its weight passes: on plots and on the clipboard a
// weight of n draws n passes, each one pass spacing (the context's stroke
// step, in output units) further along the 45 degree diagonal of the
// baseline; the clipboard draws one pass with a pen of 2n - 1 instead. On
// the screen one pass. The point moves by the first pass's advance.
void DrawCharPasses(PipeCtx& c, uint8_t code, point& pt, const GlyphFrame& frame, const GlyphOutput& out,
                    int32_t font, int32_t passes);

// A string from start (the text box's first corner) at elevation z: each
// character in order with its passes (the weight when the context shows
// weights, else one), in the caller's pen made solid and thin. A break
// polled on the first characters stops the string.
void DrawVectorString(PipeCtx& c, std::string_view text, int32_t font, int32_t weight, const GlyphOutput& out,
                      double aspect, double slant, double height, double angle, double elevation, point start);

// One character at pt (z given); with update pt becomes the next
// character's point.
void DrawVectorChar(PipeCtx& c, uint8_t code, point& pt, const GlyphOutput& out, bool update, int32_t font,
                    double aspect, double slant, int32_t passes, double angle, double height, double z);

// DrawVectorChar for any font kind: TrueType characters (kind 1) are drawn
// with the default vector font.
void DrawChar(PipeCtx& c, uint8_t code, point& pt, uint8_t fontKind, const GlyphOutput& out, bool update,
              int32_t font, double aspect, double slant, int32_t passes, double angle, double height, double z);

}  // namespace krvn
