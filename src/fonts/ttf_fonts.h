// TrueType families as the text code sees them: the installed families and
// their enumerated metrics, one measured font per family and boldness
// (scaled so that a capital A is 100 units tall, with the advances of the
// 256 codes and each code's outline flattened once into a polygon set),
// the text matrix that lays those units onto a text's size, aspect, slant
// and angle, string widths, line feeds and the display order of
// right-to-left text.
//
// Codes are bytes of the family's Windows code page: 1252 for Latin
// families, 1255 and 1256 for Hebrew and Arabic ones, the symbol area for
// symbol families.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/point.h"
#include "geometry/matrix.h"
#include "geometry/polygon_set.h"

namespace krvn {

namespace platform {
class FontFace;
}

// What the enumeration of one installed family tells, in font units.
struct TFontLogMetric {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t cellHeight = 0;
  uint8_t lfCharSet = 0;  // 0 ANSI, 2 symbol, 177 Hebrew, 178 Arabic
  uint8_t lfPitchAndFamily = 0;
};

// The installed families, by name as installed, sorted without regard to
// case. Built on first use (or by BuildTrueTypeFamilies, which rebuilds).
void BuildTrueTypeFamilies();
int32_t TrueTypeFamilyCount();
const std::string& TrueTypeFamilyName(int32_t i);
// The family's metric; false when it is not installed.
bool TrueTypeFamilyFind(std::string_view family, TFontLogMetric& m, std::string* installedName = nullptr);

// The family's metric; a family that is not installed is replaced by the
// default TrueType family. False when neither is installed.
bool TTFFamilyMetric(std::string& family, TFontLogMetric& metric);

// One family at one boldness, measured once and kept for the run.
struct TTFFontInfo {
  std::string key;      // "%s B=%d"
  int32_t height = 0;   // the cell height at which capital A is 100 units
  double width = 0;     // height x lfWidth / lfHeight
  std::array<int16_t, 256> advances{};
  std::array<std::unique_ptr<Tgpc_polygon>, 256> glyphs;
  std::array<uint8_t, 256> glyphTried{};  // 1 once the outline was asked for
  int32_t codePage = 1252;
  uint8_t charSet = 0;
  double unitScale = 1;  // info units per font unit
  std::unique_ptr<platform::FontFace> face;

  TTFFontInfo();
  ~TTFFontInfo();
};

// The matrix and the measured font of one text.
struct TTFTransform {
  mat4 m;
  TTFFontInfo* info = nullptr;
};

// M = scale (scale / aspect, scale, 1), then rotation by angle about z; a
// slant adds tan(slant) x row 0 to row 1 (shear first).
void TextMatrix(mat4& M, double scale, double aspect, double angle, double slant);

// The measured font and the text's transform; null (message 3768, the
// family, 3769 on the error line) when the family cannot be measured.
// Weights of 3 and more are bold. Any slant shears by 15 degrees.
TTFFontInfo* TTFPrepareFont(std::string family, int32_t weight, TTFTransform& t, double angle, double slant,
                            double aspect, double size);

// The code's glyph polygons in info units (y up, baseline at 0): the cached
// set, or for an outline over 32,768 bytes a set made for this one use and
// held by once. Null when the code has no outline.
const Tgpc_polygon* TTFGlyphPolygons(TTFFontInfo& info, uint8_t code, std::unique_ptr<Tgpc_polygon>& once);

// The spacing added to each advance, in info units along the baseline, of
// a character spacing factor (1 adds nothing).
double TTFSpacingUnits(const TTFFontInfo& info, double factor);

// Width in drawing units (weight 0, no angle, no slant): the advances plus
// one spacing per character, through the text matrix. 0 without a font.
double TTFTextWidth(std::string_view family, std::string_view text, double spacing, double aspect, double size);

// The text measurer's form: width of text at height in drawing units.
double ttf_text_width(std::string_view fontName, std::string_view text, double height, double aspect,
                      double spacing);

// The pen moves to the next line: the height of "A"'s cell through the
// transform's scale, times factor, perpendicular to angle.
void TTFLineFeed(point& pen, const TTFTransform& t, double factor, double angle);

// Text in display order for a right-to-left family (Hebrew or Arabic
// character set); false, text unchanged, for any other family or text.
bool TTFReorderText(std::string& text, std::string_view family);

// Extent of text in info units: the sum of the advances and the cell height.
void TTFTextExtent(const TTFFontInfo& info, std::string_view text, Point2D& size);

// Frees every measured font (the test reset; the program keeps them).
void ClearTTFFonts();
// How many measured fonts exist.
int32_t TTFFontInfoCount();

}  // namespace krvn
