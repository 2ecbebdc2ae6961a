// The program's CHR stroke fonts written out as SHX font files beside them,
// so that every vector font of the fonts folder also exists in the form
// the font cache reads. CHR glyph bytes are SHX shape codes already; only
// fractional arcs (code 11) are turned into short vector runs, as a
// displacement or, when longer, a sub-shape of a unifont file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/point.h"
#include "fonts/chr_font.h"

namespace krvn {

// Glyphs translated to more bytes than this are left out of the file.
inline constexpr int32_t kShxMaxShapeBytes = 2000;

// The SHX file of one CHR glyph table; above is the font's height in font
// units (its low byte is written).
std::string ChrFontToShx(const ChrGlyphTable& table, int32_t above);

// At start-up: every CHR font of the fonts folder gets its ".shx" file.
// While INI General/"SHX Conversion" is below 100 every font is converted
// (and the value set to 100); from then on only fonts without one.
void ConvertChrFontsToShx();

// The points of a fractional arc (offsets in 1/256 of an octant, the
// octant byte's bits 4-6 the start octant, 0-2 the count, bit 7 clockwise)
// from pen: chords of the arc to seg when drawing; pen moves to the end.
void FractionalArcSegments(point& pen, uint8_t startOffset, uint8_t endOffset, uint8_t radiusHigh,
                           uint8_t radiusLow, uint8_t octant, bool drawing, std::vector<point>& chordEnds);

// A displacement as two signed bytes (truncated toward zero); nothing and
// false when both are 0 and forced is not set.
bool WriteDisplacement(point v, std::string& out, bool forced);

}  // namespace krvn
