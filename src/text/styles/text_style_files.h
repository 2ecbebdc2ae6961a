// Named text styles: one INI file per style in the text-styles folder,
// section "Text Style", holding a text attribute record and the TrueType
// fill choice. The style dialog creates, rewrites, reads and deletes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing_state.h"
#include "display/text_attr.h"

namespace krvn {

inline constexpr const char* kTextStyleSection = "Text Style";
inline constexpr int32_t kMsgInvalidStyleName = 4780;
inline constexpr int32_t kMsgStyleExists = 4779;

// The extension of style files (message 4776) and the folder that holds them.
std::string TextStyleExtension();
std::string TextStylesFolder();
// Folder + style + extension.
std::string TextStyleFileName(std::string_view style);
// A style name is a bare file name: not empty, none of " * / < > ? | : \,
// no control characters, and not a name made of dots (".." would leave
// the styles folder).
bool ValidStyleName(std::string_view name);
// The style names of the folder (file names without extension), sorted
// without regard to case.
std::vector<std::string> TextStyleNames();

// The TrueType fill choice as style files keep it: 0 fill, 1 outline, 2 both.
int32_t FillStyleOf(const TTFFillRec& fill);
void ApplyFillStyle(int32_t style, TTFFillRec& fill);

// Writes the style's file: the section erased, then every key, through a
// temporary file renamed over the old one. False (nothing changed) for an
// invalid name or a failed write.
bool WriteTextStyle(const TextAttrRec& r, const TTFFillRec& fill, std::string_view style);

// What a FontName value (or a name played back from keys) names.
struct FontValue {
  enum Kind { kNothing, kStyle, kFont } what = kNothing;
  std::string name;  // trimmed, without extension
  uint8_t kind = 0;  // font kind, for kFont
};
// The font step: an empty name names nothing; the style extension names a
// style only when played back; otherwise the kind comes from the extension
// (message 4790 vector, 4789 TrueType) or, without one, from the known SHX
// fonts and then the TrueType families; kind 0 when nothing matches.
FontValue ParseFontValue(std::string_view value, bool playback);

// Reads a style file into the record and fill record. Missing keys keep
// the record's values (booleans read false); values that do not convert
// or lie outside their range keep the previous value. Text Plot Scale is
// read only with textScaleEnabled; a paper height then becomes a drawing
// height. The font flag says whether the font is known; no other flag
// changes. fontValue receives the font step's answer.
void ReadTextStyle(const std::string& fileName, bool textScaleEnabled, TextAttrRec& r, TTFFillRec& fill,
                   FontValue* fontValue = nullptr);

}  // namespace krvn
