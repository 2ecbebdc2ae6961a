// The in-house conversion of every vector font into pictures: each
// character that draws a stroke becomes an enhanced metafile of its
// strokes at the current text size, in a folder per font below the fonts
// folder's "EMF" folder, named by its character code ("065.emf"). Two
// short ticks on the baseline, left and right of the character's point,
// fix where the glyph sits in its picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"

namespace krvn {

// One character's segments in drawing units with the box of all their end
// points (empty: minimum 2147483647, maximum -2147483647).
struct GlyphStrokes {
  std::vector<std::array<Point2D, 2>> segments;
  double minX = 2147483647.0;
  double minY = 2147483647.0;
  double maxX = -2147483647.0;
  double maxY = -2147483647.0;
  void Add(Point2D a, Point2D b);
};

// The ticks and the strokes of character code of the font (a font-cache
// index) drawn at the origin with the given height.
GlyphStrokes CharacterStrokes(int32_t font, uint8_t code, double height);
// The picture of a character's strokes, y pointing down with a margin of 10
// above and below, in a pen of the given width; "" when the list holds
// only the two ticks.
std::string GlyphMetafile(const GlyphStrokes& strokes, int32_t penWidth);
// Every character of each font that can be loaded, into root + the font's
// name (folders made as needed); the message line shows the progress. The
// number of files written.
int32_t WriteFontMetafiles(const std::vector<std::string>& fonts, const std::string& root, double height,
                           int32_t penWidth);
// The File menu's in-house item: the program's vector fonts at the
// current text size and line weight.
void FontMetafilesCommand();

}  // namespace krvn
