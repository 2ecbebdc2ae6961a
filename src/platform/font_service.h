// Installed outline fonts: which families the system has (fontconfig),
// which file holds a family's regular or bold face, and a face's metrics,
// advances and unhinted outlines in font units (FreeType). Everything the
// text code does with glyphs after that (scaling, flattening, caching,
// drawing) is its own business.
//
// Family names cross this interface in Windows-1252, as the drawing stores
// them; characters are asked for by Unicode code point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace krvn::platform {

// What a family's enumeration tells: its cell height (ascender minus
// descender), average character width and design em, in font units, and
// which scripts it covers.
struct FontFamilyMetrics {
  int32_t cellHeight = 0;
  int32_t avgWidth = 0;
  int32_t unitsPerEm = 0;
  bool latin = false;   // has 'A'
  bool hebrew = false;  // has U+05D0
  bool arabic = false;  // has U+0627
  bool symbol = false;  // has a symbol character map only
};

// The scalable families installed, each once, sorted case-insensitively.
std::vector<std::string> InstalledFontFamilies();

// The file and face index of the family's face (bold or regular), when the
// family itself (compared without regard to case) is installed; a
// substitute of another name does not count. synthBold is set when bold was
// asked and only a regular face exists.
bool FindFontFile(std::string_view family, bool bold, std::string& file, int32_t& faceIndex, bool& synthBold);

// Where an outline goes, in font units: contours start with MoveTo and are
// closed by the receiver.
class OutlineSink {
 public:
  virtual ~OutlineSink() = default;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void ConicTo(double cx, double cy, double x, double y) = 0;
  virtual void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
};

// One opened face. Glyph requests never hint and never scale.
class FontFace {
 public:
  // Outlines of more points than this are refused as damaged.
  static constexpr int32_t kMaxOutlinePoints = 100000;

  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The face, or null when FreeType refuses the file or it is no outline font.
  static std::unique_ptr<FontFace> Open(const std::string& file, int32_t faceIndex, bool synthBold);

  FontFamilyMetrics Metrics() const;
  // The glyph of a code point: 0 when the face has none (symbol faces also
  // look in the private area at U+F000 + code). Glyph 0 is the face's own
  // default (missing-glyph) character.
  uint32_t GlyphOf(char32_t cp) const;
  // Horizontal advance of a glyph; false when FreeType cannot load it.
  bool Advance(uint32_t glyph, double& advance) const;
  // The top of the glyph's outline box; false without an outline.
  bool Top(uint32_t glyph, double& yMax) const;
  // The glyph's outline into the sink; false when the glyph cannot be
  // loaded, has no outline or more than kMaxOutlinePoints points.
  bool Outline(uint32_t glyph, OutlineSink& sink) const;
  // How many times an outline was decomposed (the text drawing's cache
  // is measured by it).
  static int64_t OutlineRequests();

 private:
  FontFace() = default;
  struct Impl;
  Impl* impl_ = nullptr;
};

// The Unicode code point of a byte of a Windows code page (1252, 1255 or
// 1256; any other is taken as 1252); 0 for a byte the page leaves undefined.
char32_t CodePageToUnicode(uint8_t code, int32_t codePage);

// Right-to-left text put into display order: text holds codes of the given
// Windows code page (1255 Hebrew, 1256 Arabic); false when the text holds no
// right-to-left character or the code page is not one of these.
bool ReorderForDisplay(std::string& text, int32_t codePage);

}  // namespace krvn::platform
