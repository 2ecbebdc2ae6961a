// Text with inline format codes (a backslash, a code letter and mostly an
// argument closed by ";", braces grouping formatting) cut into runs of one
// formatting each, every run with the glyph metrics of its font, so that a
// caller can measure, wrap and place them. Nothing here draws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace krvn {

// Glyph metrics of one font, shared by the runs in it.
struct TFontGlyphInfo {
  std::array<int16_t, 256> advances{};  // font units; 0 = not yet measured
  std::string fontName;
  uint8_t kind = 0;          // 1 TrueType, 0 vector
  double unitsFactor = 1;    // font units x this x height = drawing units
  double lineFactor = 0;     // one line feed at height 1

  // A vector font measures the codes of text it has not measured yet.
  void MeasureText(std::string_view text);
};

struct TFontGlyphInfoList {
  std::vector<std::unique_ptr<TFontGlyphInfo>> items;
  // Each name asked for, with what it resolved to: resolving reads the fonts
  // folder, and a long text asks for its font once per run.
  std::vector<std::pair<std::string, TFontGlyphInfo*>> asked;
};

// The name loses its extension and blanks; the kind: 0 for ".shx" or, with
// no extension, for a name of the fonts folder's SHX fonts; else 1.
uint8_t ClassifyFontName(std::string& name);
// The list's metrics of the font (an unknown name takes the default font of
// its kind), made and added when missing.
TFontGlyphInfo* FindGlyphInfo(TFontGlyphInfoList& list, std::string fontName);
void GlyphWidths(const TFontGlyphInfo& info, std::array<double, 256>& widths, double divisor);

// One level of formatting.
struct TTextFormat {
  uint8_t flags = 0;  // bit 0 bold, 1 italic, 2 underline, 3 overline
  double height = 1;
  double slant = 0;
  double aspect = 1;  // 1 / width factor
  double tracking = 1;
  int32_t weight = 1;  // 1 normal, 3 bold, 0 after an explicit bold-off
  uint8_t colour = 1;
  uint8_t alignment = 0;
  uint8_t stacked = 0;
};

// One run: a paragraph break is a run whose text is one CR.
struct TMTextObject {
  TFontGlyphInfo* glyphs = nullptr;
  std::string text;
  TTextFormat format;
  std::string FontName() const { return glyphs ? glyphs->fontName : std::string(); }
};

class TRTFText {
 public:
  // Levels of the format stack, the base included.
  static constexpr int32_t kMaxLevels = 10;

  TRTFText(uint8_t colour, bool trueType, std::string_view text, std::string fontName, double baseHeight);
  // Colour 0 stands for the owner's own colour, one that no palette number
  // names (a true colour): the runs that keep it come back with colour 0,
  // which no colour code gives.
  static TRTFText InOwnersColour(bool trueType, std::string_view text, std::string fontName, double baseHeight);

  int32_t RunCount() const { return static_cast<int32_t>(runs_.size()); }
  // Run index; false outside the list.
  bool GetRun(int32_t index, TMTextObject& run) const;
  // "\Q ", "\S ", "\T " and "\W " for each of those codes met.
  const std::string& Codes() const { return codes_; }

 private:
  TRTFText() = default;
  void Parse(uint8_t colour, bool trueType, std::string_view text, std::string fontName, double baseHeight,
             bool ownersColour = false);

  std::vector<TMTextObject> runs_;
  TFontGlyphInfoList glyphs_;
  std::string codes_;
};

}  // namespace krvn
