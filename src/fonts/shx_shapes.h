// The SHX shape code interpreter: runs one shape of an SHX image in glyph
// units (y up) and reports every pen-down segment. The glyph frame, weight
// passes and the drawing pipeline are laid over it by the text drawing; the
// font cache uses it bare to measure advances.
#pragma once

#include <cstdint>
#include <functional>

#include "core/point.h"
#include "fonts/shx_image.h"

namespace krvn {

// A pen-down segment in glyph units.
using ShxSegmentFn = std::function<void(const Point2D& from, const Point2D& to)>;

// The position of shape number's definition (its name) in the image; false
// when the image has no such shape.
bool FindShape(const ShxImage& image, int32_t number, uint32_t& position);

// Runs shape number from point with the vector scale (scaleX, scaleY). With
// a segment callback the pen starts down and every drawn segment goes to it;
// without one nothing is drawn and only the point moves. On return point is
// where the shape ended; a missing shape leaves it unchanged and gives false.
//
// Damaged fonts are contained: bytes past the image read as 0 (ending the
// shape), sub-shapes nest at most kShxMaxNesting deep and one call reads at
// most kShxMaxBytes shape bytes, so shapes that call themselves or each
// other cannot hang or overflow the stack.
bool InterpretShape(const ShxImage& image, int32_t number, Point2D& point, double scaleX,
                    double scaleY, const ShxSegmentFn* segment);

// The path of character code in image, interpreted on first use and kept
// in the image (InterpretShape at scale 1 from (0, 0), every segment).
const ShxGlyphPath& ShxGlyph(ShxImage& image, uint8_t code);

inline constexpr int kShxMaxNesting = 16;
inline constexpr int64_t kShxMaxBytes = 100000;
inline constexpr int kShxStackDepth = 11;

// Chords of the arc about centre from angle start to end (radians, end
// above start): 80 chords for a full circle, at least 2.
void ArcSegments(const Point2D& centre, double radiusX, double radiusY, double start,
                 double end, const ShxSegmentFn& segment);

// The advance of one character code: the x coordinate the shape ends at,
// measured from 0 with the given scale, rounded to the nearest integer
// (halves to even). 0 for a code without a shape.
int16_t MeasureShxAdvance(const ShxImage& image, uint8_t code, double scale);

}  // namespace krvn
