#include "style_tables/colours/colour_table.h"

#include <cmath>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/palette.h"
#include "platform/paths.h"
#include "style_tables/colours/colour_conversion.h"
#include "style_tables/colours/palette_files.h"

namespace krvn {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

constexpr uint32_t kFirstNine[10] = {0,
                                     Rgb(255, 0, 0),
                                     Rgb(255, 255, 0),
                                     Rgb(0, 255, 0),
                                     Rgb(0, 255, 255),
                                     Rgb(0, 0, 255),
                                     Rgb(255, 0, 255),
                                     Rgb(255, 255, 255),
                                     Rgb(128, 128, 128),
                                     Rgb(192, 192, 192)};
constexpr uint32_t kGreys[6] = {51, 91, 132, 173, 214, 255};

void Fill(ColourMapEntry& e, uint32_t rgb, uint32_t shown) {
  e.red = static_cast<uint16_t>(rgb & 0xFF);
  e.green = static_cast<uint16_t>((rgb >> 8) & 0xFF);
  e.blue = static_cast<uint16_t>((rgb >> 16) & 0xFF);
  e.colour = shown;
}

// A key's value where it is a colour number; the default for anything else.
int32_t KeyValue(const TKVIniFile& ini, const char* section, const std::string& key, int32_t def) {
  const int32_t v = ini.ReadInteger(section, key, def);
  return v >= 1 && v <= 255 ? v : def;
}

}  // namespace

uint32_t AciColour(int32_t n) {
  if (n >= 1 && n <= 9) return kFirstNine[n];
  if (n >= 250 && n <= 255) {
    const uint32_t g = kGreys[n - 250];
    return Rgb(g, g, g);
  }
  if (n < 10 || n > 255) return 0;
  if (n == 172) return Rgb(0, 0, 221);
  const int32_t k = (n - 10) / 10;
  static constexpr int32_t kBright[5] = {255, 204, 153, 127, 76};
  int32_t bright = kBright[((n - 10) % 10) / 2];
  if (bright == 153 && n >= 50) bright = 152;
  const double s = n % 2 == 0 ? 1.0 : 0.5;
  double r = 0, g = 0, b = 0;
  HSVtoRGB(k * 15.0, s, 1.0, r, g, b);
  return Rgb(static_cast<uint32_t>(r * bright), static_cast<uint32_t>(g * bright), static_cast<uint32_t>(b * bright));
}

void NearestColorMatch(ColourSide& from, const ColourSide& to) {
  for (int32_t i = 1; i <= 255; ++i) {
    ColourMapEntry& f = from[size_t(i)];
    int32_t best = i;
    int64_t least = 0x80000;
    for (int32_t j = 1; j <= 255; ++j) {
      const ColourMapEntry& t = to[size_t(j)];
      const int64_t dr = int64_t(f.red) - t.red, dg = int64_t(f.green) - t.green, db = int64_t(f.blue) - t.blue;
      const int64_t d = dr * dr + dg * dg + db * db;
      if (d < least) {
        best = j;
        least = d;
        if (d == 0) break;
      }
    }
    f.mapped = best;
  }
}

std::string ColourTableFilePath() {
  const std::string& palette = CurrentPaletteName();
  if (!PaletteFileNameSafe(palette)) return {};
  const size_t dot = palette.find_last_of('.');
  const std::string stem = dot == std::string::npos ? palette : palette.substr(0, dot);
  const std::string name = stem + msg_get(kMsgColourTableExt);
  if (!PaletteFileNameSafe(name)) return {};
  return PathInFolder(PATH_SUPPORT, name);
}

void AcadColorTableLoad(ColourSide& program, ColourSide& autocad) {
  for (int32_t n = 1; n <= 255; ++n) {
    const TPaletteEntry& p = Palette[size_t(n)];
    Fill(program[size_t(n)], Rgb(p.red, p.green, p.blue), p.displayColor);
    const uint32_t aci = AciColour(n);
    Fill(autocad[size_t(n)], aci, aci);
  }
  NearestColorMatch(program, autocad);
  NearestColorMatch(autocad, program);
  const std::string path = ColourTableFilePath();
  if (path.empty() || !platform::FileExists(path)) return;
  const TKVIniFile ini(path);
  for (int32_t n = 1; n <= 255; ++n) {
    const std::string k = std::to_string(n);
    program[size_t(n)].mapped = KeyValue(ini, "Export", "D_Color_" + k, program[size_t(n)].mapped);
    autocad[size_t(n)].mapped = KeyValue(ini, "Import", "A_Color_" + k, autocad[size_t(n)].mapped);
  }
}

std::string ColourTableText(const ColourSide& program, const ColourSide& autocad) {
  std::string t = "[Export]\r\nD_Custom_Color=7\r\n";
  for (int32_t n = 1; n <= 255; ++n) t += "D_Color_" + std::to_string(n) + "=" + std::to_string(program[size_t(n)].mapped) + "\r\n";
  t += "[Import]\r\n";
  for (int32_t n = 1; n <= 255; ++n) t += "A_Color_" + std::to_string(n) + "=" + std::to_string(autocad[size_t(n)].mapped) + "\r\n";
  return t;
}

int ColourTableSave(const ColourSide& program, const ColourSide& autocad) {
  const std::string path = ColourTableFilePath();
  if (path.empty()) return 2;
  return platform::WriteWholeFile(path, ColourTableText(program, autocad));
}

}  // namespace krvn
