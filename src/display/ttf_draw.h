// TrueType text on the screen and on paper: each character's cached glyph
// polygons laid through the text matrix at the pen position and the model
// matrix, then filled and outlined on the active drawing's back buffer in
// the colours of the text's fill record, or, in outline mode, handed edge
// by edge to the caller (the conversion of a text into polylines).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

// Outline mode (-2): every edge of a glyph contour, the closing edge
// included, then the end of the contour. Points are in the coordinates the
// model matrix gives (no view, no clipping: a conversion must not depend on
// what the window shows).
struct TTFOutlineSink {
  void (*edge)(void* user, const point& from, const point& to) = nullptr;
  void (*contourEnd)(void* user) = nullptr;
  void* user = nullptr;
};

// The pen and brush of a text: mode 0 erases (background colour), 1 draws,
// -1 combines with the background by exclusive or.
struct TTFTools {
  bool fill = false;
  bool outline = false;
  uint32_t brushRgb = 0;
  uint32_t penRgb = 0;
  bool xorMode = false;
};
void TTFSelectTools(int32_t mode, int32_t entityColour, const TTFFillRec& fill, TTFTools& tools);

// One glyph at pen; pen moves by the code's advance plus spacing (info
// units along the baseline) through the text matrix. A code without an
// outline only moves the pen.
void TTFDrawChar(PipeCtx& c, uint8_t code, point& pen, const TTFOutlineSink* sink, int32_t mode, double spacing,
                 const TTFTransform& t, const mat4& model, const TTFTools& tools);

// A text or attribute text of font kind 1 from start (the first corner of
// its box) with the entity's own font, weight, size, angle, slant, aspect,
// character spacing and fill. False when the family cannot be measured
// (nothing drawn; the caller draws the vector font instead). Where no
// drawing window takes the fill (printing, other outputs, no active
// window) the glyph outlines go through line with pen, when given.
bool TTFDrawEntity(PipeCtx& c, const EntRecord& e, std::string_view text, point start, int32_t mode,
                   const TTFOutlineSink* sink, const mat4& model, PipeLineFn line = nullptr,
                   const PipePen* pen = nullptr, TKVAddrSpace* space = nullptr);

// The family can be drawn: it, or the default TrueType family, is installed.
bool TTFDrawable(std::string_view family);

}  // namespace krvn
