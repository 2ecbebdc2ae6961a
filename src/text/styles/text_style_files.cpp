#include "text/styles/text_style_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "platform/paths.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"
#include "database/font_properties.h"

namespace krvn {

namespace {

constexpr int32_t kMsgStyleExt = 4776;
constexpr int32_t kMsgTrueTypeSuffix = 4789;
constexpr int32_t kMsgVectorSuffix = 4790;
constexpr int32_t kMsgOtherSuffix = 1325;

// Bounds of the values a style file may hold; anything beyond keeps the
// record's value.
constexpr double kMaxHeight = 1e9;
constexpr double kMaxAspect = 1e3;
constexpr double kMaxSlant = 1.5;  // radians, short of a right angle
constexpr double kMaxLineFactor = 100;
constexpr int32_t kMaxWeight = 255;
constexpr int32_t kMaxColour = 1000 + 0xFFFFFF;

std::string ExtOf(std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(name.substr(dot));
}

std::string WithoutExt(std::string_view name) {
  const std::string ext = ExtOf(name);
  return std::string(name.substr(0, name.size() - ext.size()));
}

void ReadReal(const TKVIniFile& ini, const char* key, double lo, double hi, double& v) {
  const std::string text = TrimBlanks(ini.ReadString(kTextStyleSection, key, ""));
  if (text.empty()) return;
  const double d = cvstrlldef(text, v);
  if (std::isfinite(d) && d >= lo && d <= hi) v = d;
}

void ReadInt(const TKVIniFile& ini, const char* key, int32_t lo, int32_t hi, int32_t& v) {
  const std::string text = TrimBlanks(ini.ReadString(kTextStyleSection, key, ""));
  if (text.empty()) return;
  const int32_t i = cvstintdef(text, v);
  if (i >= lo && i <= hi) v = i;
}

}  // namespace

std::string TextStyleExtension() { return msg_get(kMsgStyleExt); }

std::string TextStylesFolder() { return GetPathFolderDef(PATH_TXTSTYLES, "Text Styles\\"); }

std::string TextStyleFileName(std::string_view style) {
  return TextStylesFolder() + std::string(style) + TextStyleExtension();
}

bool ValidStyleName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || std::string_view("\"*/<>?|:\\").find(c) != std::string_view::npos) return false;
  }
  return name.find_first_not_of('.') != std::string_view::npos;
}

std::vector<std::string> TextStyleNames() {
  std::vector<std::string> names;
  const std::string ext = TextStyleExtension();
  if (ext.empty()) return names;
  std::error_code ec;
  std::filesystem::directory_iterator it(platform::ToNativePath(TextStylesFolder()), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_directory(ec2)) continue;
    const std::string name = platform::FromNativePath(it->path().filename().string());
    if (name.size() > ext.size() && SameTextIgnoringCase(std::string_view(name).substr(name.size() - ext.size()), ext))
      names.push_back(name.substr(0, name.size() - ext.size()));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); });
  return names;
}

int32_t FillStyleOf(const TTFFillRec& fill) {
  if (TTFOutlineFlag(fill) && TTFFillFlag(fill)) return 2;
  return TTFOutlineFlag(fill) ? 1 : 0;
}

void ApplyFillStyle(int32_t style, TTFFillRec& fill) {
  if (style < 0 || style > 2) style = 0;
  SetTTFFill(fill, style >= 1 ? 1 : 0, style != 1 ? 1 : 0, TTFOutlineColour(fill), TTFFillColour(fill));
}

bool WriteTextStyle(const TextAttrRec& r, const TTFFillRec& fill, std::string_view style) {
  if (!ValidStyleName(style)) return false;
  const std::string target = TextStyleFileName(style);
  const std::string temp = target + "$";
  platform::DeleteFile(temp);
  if (platform::FileExists(target) && platform::CopyFile(target, temp) != 0) return false;
  try {
    TKVIniFile ini(temp);
    ini.EraseSection(kTextStyleSection);
    const uint8_t kind = r.fontKind;
    const int32_t suffix = kind == kFontKindVector ? kMsgVectorSuffix
                           : kind == kFontKindTrueType ? kMsgTrueTypeSuffix
                                                        : kMsgOtherSuffix;
    ini.WriteString(kTextStyleSection, "FontName", r.fontName.str() + msg_get(suffix));
    ini.WriteFloat(kTextStyleSection, "Height", r.height);
    ini.WriteFloat(kTextStyleSection, "Aspect", r.aspect);
    ini.WriteFloat(kTextStyleSection, "Slant", r.slant);
    if (r.lineFactorFlag) ini.WriteFloat(kTextStyleSection, "Line Factor", r.lineFactor);
    ini.WriteInteger(kTextStyleSection, "Weight", r.weight);
    ini.WriteBool(kTextStyleSection, "All Caps", r.allCaps != 0);
    if (r.textScaleAvailable) ini.WriteBool(kTextStyleSection, "Text Plot Scale", r.textScale != 0);
    if (kind == kFontKindTrueType) {
      ini.WriteInteger(kTextStyleSection, "TTF Fill Style", FillStyleOf(fill));
      ini.WriteInteger(kTextStyleSection, "TTF Fill Color", TTFFillColour(fill));
      ini.WriteInteger(kTextStyleSection, "TTF Outline Color", TTFOutlineColour(fill));
    }
    ini.WriteBool(kTextStyleSection, "KnockOut", r.knockOut != 0);
    ini.WriteBool(kTextStyleSection, "KnockOut Border", r.knockOutBorder != 0);
    ini.UpdateFile();
  } catch (const EIniFileError&) {
    platform::DeleteFile(temp);
    return false;
  }
  if (platform::RenameFile(temp, target) != 0) {
    platform::DeleteFile(temp);
    return false;
  }
  return true;
}

FontValue ParseFontValue(std::string_view value, bool playback) {
  FontValue out;
  const std::string trimmed = TrimBlanks(value);
  const std::string ext = ExtOf(trimmed);
  std::string name = TrimBlanks(WithoutExt(trimmed));
  if (name.empty()) return out;
  if (!ext.empty() && playback && SameTextIgnoringCase(ext, TextStyleExtension())) {
    out.what = FontValue::kStyle;
    out.name = name;
    return out;
  }
  if (name.size() > kFontNameMax) name.resize(kFontNameMax);
  out.what = FontValue::kFont;
  out.name = name;
  if (ext.empty()) {
    if (FontKnown(LoadableFontNames(kFontKindVector), name))
      out.kind = kFontKindVector;
    else if (FontKnown(LoadableFontNames(kFontKindTrueType), name))
      out.kind = kFontKindTrueType;
  } else if (SameTextIgnoringCase(ext, msg_get(kMsgTrueTypeSuffix))) {
    out.kind = kFontKindTrueType;
  }
  return out;
}

void ReadTextStyle(const std::string& fileName, bool textScaleEnabled, TextAttrRec& r, TTFFillRec& fill,
                   FontValue* fontValue) {
  const TKVIniFile ini(fileName);
  const FontValue fv = ParseFontValue(ini.ReadString(kTextStyleSection, "FontName", ""), false);
  if (fv.what == FontValue::kFont) {
    r.fontName.set(fv.name);
    r.fontKind = fv.kind;
    r.fontFlag = FontKnown(LoadableFontNames(fv.kind), fv.name) ? 1 : 0;
  }
  if (fontValue) *fontValue = fv;

  double height = r.height, aspect = r.aspect, slant = r.slant, factor = r.lineFactor;
  int32_t weight = r.weight;
  ReadReal(ini, "Height", -kMaxHeight, kMaxHeight, height);
  ReadReal(ini, "Aspect", -kMaxAspect, kMaxAspect, aspect);
  ReadReal(ini, "Slant", -kMaxSlant, kMaxSlant, slant);
  ReadReal(ini, "Line Factor", 0, kMaxLineFactor, factor);
  ReadInt(ini, "Weight", 0, kMaxWeight, weight);
  r.aspect = aspect;
  r.slant = slant;
  r.lineFactor = factor;
  r.weight = weight;
  r.allCaps = ini.ReadBool(kTextStyleSection, "All Caps", false) ? 1 : 0;
  if (textScaleEnabled) {
    r.textScale = ini.ReadBool(kTextStyleSection, "Text Plot Scale", false) ? 1 : 0;
    if (r.textScale) height = cvpaperdis(false, false, height);
  }
  r.height = height;
  if (r.fontKind == kFontKindTrueType) {
    int32_t fillColour = TTFFillColour(fill), outlineColour = TTFOutlineColour(fill), style = 0;
    ReadInt(ini, "TTF Fill Color", -kMaxColour, kMaxColour, fillColour);
    ReadInt(ini, "TTF Outline Color", -kMaxColour, kMaxColour, outlineColour);
    ReadInt(ini, "TTF Fill Style", INT32_MIN, INT32_MAX, style);
    SetTTFFill(fill, TTFOutlineFlag(fill), TTFFillFlag(fill), outlineColour, fillColour);
    ApplyFillStyle(style, fill);
  }
  r.knockOut = ini.ReadBool(kTextStyleSection, "KnockOut", false) ? 1 : 0;
  r.knockOutBorder = ini.ReadBool(kTextStyleSection, "KnockOut Border", false) ? 1 : 0;
}

}  // namespace krvn
