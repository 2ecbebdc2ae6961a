// The markers that show in the drawing where the shading lights are: a
// circle with four spokes and the light's number around the projected
// position, in palette colour 240, drawn (mode 1) or erased (mode 0).
#pragma once

#include <cstdint>

#include "database/shade_settings.h"
#include "geometry/matrix.h"

namespace krvn {

// One stroke of a marker in pixel offsets from the light's position.
struct LightMarkerStroke {
  int8_t x1, y1, x2, y2;
};
// The strokes of the glyph of light number n (a cross for any number
// outside 1..7), as a count and a pointer into a static table.
int32_t LightGlyphStrokes(int32_t number, const LightMarkerStroke*& strokes);

// Light n of the active drawing, only when it is on.
void DrawLightMarkerN(int32_t n, int32_t mode);
// Light n's position or switch written in the active drawing, its marker
// erased first and, with redraw, drawn again; nothing when the attribute
// is missing.
void SetGLLightPos(int32_t n, point p, bool redraw);
void SetGLLightOn(int32_t n, bool flag, bool redraw);
// One marker through the drawing pipeline of the active window; the matrix
// is the top-level entity transform.
void DrawLightMarkerInView(const GLLightRec& light, int32_t mode, int32_t number, const mat4& m);

}  // namespace krvn
