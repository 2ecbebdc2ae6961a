// The layout of paragraph text: the code string cut into runs of one
// formatting, measured with their fonts' metrics, wrapped at the width,
// fractions stacked, lines spaced and aligned, and the frame around them.
// The result is in the paragraph's own frame: x along the text from the
// origin, y up, before the rotation by its angle; the object turns it into
// entities (para_text.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"
#include "geometry/matrix.h"
#include "text/paragraph/para_text.h"

namespace krvn {

// One laid-out piece: one text entity of at most 255 characters.
struct ParaPiece {
  std::string text;
  double x = 0;  // start, from the origin
  double y = 0;  // baseline, from the origin
  double width = 0;
  double height = 0;
  double slant = 0;
  double aspect = 1;
  double tracking = 1;
  int32_t weight = 1;
  uint8_t colour = 1;
  std::string fontName;
  uint8_t fontKind = 0;
  uint8_t underline = 0;
  uint8_t overline = 0;
  int32_t line = 0;
};

// A fraction bar.
struct ParaBar {
  point a{0, 0, 0};
  point b{0, 0, 0};
  uint8_t colour = 1;
};

struct ParaLayoutInput {
  ParaBlock1 block1{};
  ParaBlock2 block2{};
  std::string text;
  std::string fontName;
  double wrapWidth = 0;
  uint8_t colour = 1;         // the owner's colour: the runs' first colour; 0 when no palette number names it
  bool paperSize = false;     // sizes are paper sizes
  bool lineFeedIsHeight = true;
  // Laid out from the last run to the first, each run's lines from its last
  // to its first: the paragraph kept readable while its text is turned
  // upside down (ParaReadsReversed).
  bool reversed = false;
};

// Whether a paragraph whose owner keeps rotated text readable is laid out
// reversed, seen through the view matrix at the angle.
bool ParaReadsReversed(bool keepReadable, const mat4& view, double angle);

// Pieces or lines beyond these stop the layout: the object list of the
// generated entities holds no more.
inline constexpr int32_t kParaMaxPieces = 32767;
inline constexpr int32_t kParaMaxLines = 32767;

struct ParaLayout {
  std::vector<ParaPiece> pieces;
  std::vector<ParaBar> bars;
  point frame[4] = {};  // top left, top right, bottom right, bottom left
  double blockWidth = 0;
  int32_t lines = 0;    // laid-out lines, empty ones included
  bool tooLarge = false;
};

// False (tooLarge set, nothing laid out) when the paragraph needs more
// pieces or lines than the limits.
bool ParaLayoutCompute(const ParaLayoutInput& in, ParaLayout& out);

}  // namespace krvn
