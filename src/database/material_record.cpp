#include "database/material_record.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/main_ini_snapshot.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr const char* kViewerSection = "o2cViewer";

std::string ShortText(const uint8_t (&s)[256]) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void SetShortText(uint8_t (&s)[256], std::string_view text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  std::memset(s, 0, sizeof s);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

MaterialRec BuiltInDefaults() {
  MaterialRec m = MatZero();
  m.ambientPct = 50;
  m.diffusePct = 40;
  m.specularPct = 10;
  m.opacityPct = 100;
  m.refraction = 10;
  m.highlightSize = 2;
  m.bothFaces = 1;
  m.textureScale = 1.0;
  m.smoothing = 1;
  MatOptionsToWord(m);
  return m;
}

MaterialRec& Defaults() {
  static MaterialRec d = BuiltInDefaults();
  return d;
}

uint32_t DisplayColourOf(int32_t colour, bool adjusted) {
  if (adjusted || colour < 0 || colour >= kPaletteEntries) return ClrDisplayRGB(colour);
  const TPaletteEntry e = Palette[static_cast<size_t>(colour)];
  return static_cast<uint32_t>(e.red) | (static_cast<uint32_t>(e.green) << 8) | (static_cast<uint32_t>(e.blue) << 16);
}

void ResetMaterialDefaults() { Defaults() = BuiltInDefaults(); }
KRVN_GLOBAL_RESET(&ResetMaterialDefaults);

}  // namespace

std::string MatName(const MaterialRec& m) { return ShortText(m.name); }
void SetMatName(MaterialRec& m, std::string_view name) { SetShortText(m.name, name); }
std::string MatFolder(const MaterialRec& m) { return ShortText(m.folder); }
void SetMatFolder(MaterialRec& m, std::string_view folder) { SetShortText(m.folder, folder); }
std::string MatTexture(const MaterialRec& m) { return ShortText(m.texture); }
void SetMatTexture(MaterialRec& m, std::string_view texture) { SetShortText(m.texture, texture); }

void MatOptionsToWord(MaterialRec& m) {
  int32_t w = 0;
  if (m.textureOn) w |= 1;
  if (m.textureMask) w |= 2;
  if (m.selfIllum) w |= 4;
  if (m.textureMixed) w |= 8;
  if (m.bothFaces) w |= 16;
  if (m.textureReflect) w |= 32;
  m.options = w;
}

void MatWordToOptions(int32_t word, MaterialRec& m) {
  m.textureOn = (word & 1) ? 1 : 0;
  m.textureMask = (word & 2) ? 1 : 0;
  m.selfIllum = (word & 4) ? 1 : 0;
  m.textureMixed = (word & 8) ? 1 : 0;
  m.bothFaces = (word & 16) ? 1 : 0;
  m.textureReflect = (word & 32) ? 1 : 0;
  MatOptionsToWord(m);
}

MaterialRec MatZero() {
  MaterialRec m;
  std::memset(&m, 0, sizeof m);
  m.own = NilAddr();
  m.next = NilAddr();
  m.prev = NilAddr();
  return m;
}

void MatNoneLoad() {
  const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
  auto flag = [&](const char* key, bool def) -> uint8_t {
    return IniStrToBool(ini->ReadString(kViewerSection, key, ""), def) ? 1 : 0;
  };
  MaterialRec m = BuiltInDefaults();
  m.ambientPct = ini->ReadInteger(kViewerSection, "MatNone Reflection Ambient", 50);
  m.diffusePct = ini->ReadInteger(kViewerSection, "MatNone Reflection Diffuse", 40);
  m.specularPct = ini->ReadInteger(kViewerSection, "MatNone Reflection Specular", 10);
  m.opacityPct = ini->ReadInteger(kViewerSection, "MatNone Opacity", 100);
  m.refraction = ini->ReadInteger(kViewerSection, "MatNone Refraction", 10);
  m.highlightSize = ini->ReadInteger(kViewerSection, "MatNone Highlight Size", 2);
  m.selfIllum = flag("MatNone Self-Illuminate", false);
  m.bothFaces = flag("MatNone Render Backface", true);
  m.textureOn = flag("MatNone Has Texture", false);
  double scale = 1.0;
  if (!MatTextToReal(TrimBlanks(ini->ReadString(kViewerSection, "MatNone Texture Scale", "")), scale)) scale = 1.0;
  m.textureScale = scale;
  SetMatTexture(m, ini->ReadString(kViewerSection, "MatNone Texture Name", ""));
  m.textureMask = flag("MatNone Texture Mask", false);
  m.textureMixed = flag("MatNone Texture Colorize", false);
  m.textureReflect = flag("MatNone Texture Reflection", false);
  m.smoothing = flag("MatNone Smooth Edges", true);
  MatOptionsToWord(m);
  Defaults() = m;
}

const MaterialRec& MatNoneDefaults() { return Defaults(); }

void MatDefaultOfColour(std::string_view prefix, int32_t colour, MaterialRec& m) {
  m = Defaults();
  // Asked for every entity without a material of its own or of its layer
  // (GetEntityMaterial): the settings file is read again only when it
  // changed.
  const std::shared_ptr<const TKVIniFile> ini = MainIniSnapshot();
  const bool xorBackground = IniStrToBool(ini->ReadString(kViewerSection, "Material XOR Background", ""), true);
  const int32_t diffuse = ini->ReadInteger(kViewerSection, "MatNone Color Diffuse", colour);
  const int32_t reflect = ini->ReadInteger(kViewerSection, "MatNone Color Reflect", 1);
  m.diffuseColor = static_cast<int32_t>(DisplayColourOf(diffuse, xorBackground));
  m.reflectColor = static_cast<int32_t>(DisplayColourOf(reflect, xorBackground));
  SetMatName(m, std::string(prefix) + std::to_string(colour));
  if (xorBackground) {
    const uint32_t bg = static_cast<uint32_t>(SessionBackgroundColor()) & 0xFFFFFFu;
    const uint32_t d = static_cast<uint32_t>(m.diffuseColor) & 0xFFFFFFu;
    if (bg != 0 && d == (bg ^ 0xFFFFFFu)) m.diffuseColor = static_cast<int32_t>(d ^ 0xFFFFFFu);
  }
}

bool MatTextToReal(std::string_view text, double& value) {
  std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  for (char& c : t)
    if (c == ',') c = '.';
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string MatRealText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s = buf;
  // snprintf follows the C locale, which the program never changes; a
  // comma would still only come from a foreign locale.
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

bool MatPathAbsolute(const std::string& p) {
  if (p.size() >= 3 && p.compare(1, 2, ":\\") == 0) return true;
  if (p.rfind("\\\\", 0) == 0 || p.rfind("/", 0) == 0) return true;
  if (p.empty() || p[0] != '\\') return false;
  const size_t next = p.find('\\', 1);
  return next != std::string::npos && platform::FolderExists(p.substr(0, next + 1));
}

int32_t MatRound(double value) {
  if (!std::isfinite(value)) return 0;
  const double r = std::nearbyint(value);  // the default rounding mode: halves to even
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(r);
}

}  // namespace krvn
