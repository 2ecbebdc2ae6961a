// SHX vector font files in memory: the shapes files of versions 1.0 and 1.1
// and unifont 1.0 files, read whole and indexed by shape number. Big fonts
// are recognised and refused.
//
// The reader trusts nothing in the file: every count, length and offset is
// checked against the bytes actually present, and a file that does not hold
// what its header promises is refused with a reason.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/point.h"

namespace krvn {

// ShxImage::formatKind.
inline constexpr uint8_t kShxUnrecognised = 0;  // also big fonts
inline constexpr uint8_t kShxShapesExtended = 1;  // a shapes file with shapes 127 and 248
inline constexpr uint8_t kShxShapes10 = 2;
inline constexpr uint8_t kShxShapes11 = 4;
inline constexpr uint8_t kShxNoIndex = 8;  // never produced by the reader
inline constexpr uint8_t kShxUnifont = 16;

struct ShxIndexEntry {
  uint16_t number = 0;
  uint32_t offset = 0;  // of the definition's first byte (its name) in the file image
};

// One character's shape run once: its pen-down segments in glyph units as
// the interpreter gives them from (0, 0) at scale 1, and where it ends.
// The text drawing places these by matrix instead of running the shape
// codes at every draw.
struct ShxGlyphPath {
  bool interpreted = false;
  bool found = false;  // the image has the shape
  // Every coordinate of every segment is a number: a shape that scaled
  // itself out of range leaves some that are not, which drawing drops.
  bool finite = true;
  Point2D end{0, 0};
  std::vector<Point2D> segments;  // from, to of each segment
};

struct ShxImage {
  uint8_t formatKind = kShxUnrecognised;
  int16_t above = 0;
  int16_t below = 0;
  int16_t firstShape = 0;  // kept as stored, not used
  int16_t lastShape = 0;
  int32_t shapeCount = 0;  // as the file states it
  int32_t modes = 0;
  std::vector<ShxIndexEntry> index;  // the entries actually read
  uint16_t entriesRead = 0;
  int32_t fileSize = 0;
  std::vector<uint8_t> file;
  // Advance of each character code in font units; -1 until measured.
  std::array<int16_t, 256> advance{};
  // The shapes of character codes as paths, filled as they are drawn
  // (fonts/shx_shapes.h, ShxGlyph). They belong to the image, which the
  // font cache owns: a font read again starts with none.
  std::vector<ShxGlyphPath> glyphs;

  ShxImage() { advance.fill(-1); }
  // The byte at pos; 0 past the end of the image, so a shape that runs off
  // the end of a damaged file simply ends.
  uint8_t byteAt(uint32_t pos) const { return pos < file.size() ? file[pos] : 0; }
};

enum class ShxReadStatus {
  kOk,
  kUnreadableFile,       // missing, empty or unreadable (set by the font cache)
  kTruncatedSignature,   // the file ends inside the signature
  kUnrecognised,         // no known version in the signature (big fonts too)
  kTruncatedIndex,       // the header or the index runs past the end of the file
  kBadDefinitionLength,  // a negative length in the index
  kNoFontInformation,    // no shape 0, or it lies outside the file
  kTruncatedFontInformation,  // the font name or the five bytes after it run past the end
};

// Reads a whole SHX file into image (which is overwritten). On any status
// but kOk the image must not be used for drawing; the format kind and the
// index read so far are left in it for diagnosis.
ShxReadStatus ReadShxImage(std::string_view bytes, ShxImage& image);

// A readable reason for a status, for logs and test output.
const char* ShxReadStatusText(ShxReadStatus status);

}  // namespace krvn
