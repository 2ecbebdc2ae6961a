#include "core/palette.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"

namespace krvn {

PaletteTable Palette{};
RgbPushSettings RgbPush;

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0;

void ResetPalette() {
  std::memset(Palette.data(), 0, sizeof(TPaletteEntry) * Palette.size());
  RgbPush = RgbPushSettings{};
}
KRVN_GLOBAL_RESET(&ResetPalette);

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}
uint8_t R(uint32_t c) { return static_cast<uint8_t>(c & 0xFF); }
uint8_t G(uint32_t c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
uint8_t B(uint32_t c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

uint32_t EntryRgb(const TPaletteEntry& e) { return Rgb(e.red, e.green, e.blue); }

// Entry numbers outside the palette use entry 1.
TPaletteEntry& Entry(int32_t n) { return Palette[n >= 0 && n < kPaletteEntries ? n : 1]; }

double Luminance(uint32_t c) { return 0.299 * R(c) + 0.587 * G(c) + 0.114 * B(c); }

// Each component moves toward the target's red component by the fraction.
uint32_t Blend(uint32_t c, uint32_t target, double f) {
  const double t = R(target);
  auto one = [&](uint8_t v) {
    const int64_t moved = static_cast<int64_t>(v) + static_cast<int64_t>(std::floor((t - v) * f));
    return static_cast<uint8_t>(moved & 0xFF);
  };
  return Rgb(one(R(c)), one(G(c)), one(B(c)));
}

uint32_t Push(uint32_t c, uint32_t background, double f, int32_t threshold, bool nearFlag) {
  const double diff = std::fabs(Luminance(c) - Luminance(background));
  if (diff > threshold) return c;
  if (!nearFlag) return Blend(c, InvertRGB(background), (threshold - diff) / 100.0 * f);
  return Luminance(c) >= 128.0 ? Blend(c, kBlack, f / 5.0) : Blend(c, kWhite, f / 5.0);
}

double PushFraction(int32_t percentage) { return static_cast<double>(std::llabs(static_cast<long long>(percentage))) / 100.0; }

}  // namespace

void LoadRgbPushSettings() {
  RgbPush.displayFraction = std::min(PushFraction(Read_Ini_Integer("PaletteFile", "Display RGB Push Percentage", 15)), 100.0);
  RgbPush.displayPush = Read_Ini_Bool("PaletteFile", "Display RGB Push", false);
  RgbPush.displayThreshold = Read_Ini_Integer("PaletteFile", "Display RGB Push Threshold", 56);
  RgbPush.plotterFraction = PushFraction(Read_Ini_Integer("PaletteFile", "Plotter RGB Push Percentage", 15));
  RgbPush.plotterPush = Read_Ini_Bool("PaletteFile", "Plotter RGB Push", false);
  RgbPush.plotterThreshold = Read_Ini_Integer("PaletteFile", "Plotter RGB Push Threshold", 56);
}

std::string PaletteEntryName(const TPaletteEntry& e) {
  const size_t len = std::min<size_t>(e.name[0], kPaletteNameMax);
  return std::string(reinterpret_cast<const char*>(e.name + 1), len);
}

void SetPaletteEntryName(TPaletteEntry& e, std::string_view name) {
  const size_t len = std::min<size_t>(name.size(), kPaletteNameMax);
  std::memset(e.name, 0, sizeof e.name);
  e.name[0] = static_cast<uint8_t>(len);
  std::memcpy(e.name + 1, name.data(), len);
}

std::string PaletteDefaultName(int32_t n) {
  if (n == 0) return "Black";
  if (n >= 1 && n <= 15) return msg_get(kMsgFirstColorName + n);
  return "Color_" + std::to_string(n);
}

void PaletteInit(PaletteTable& palette) {
  std::memset(palette.data(), 0, sizeof(TPaletteEntry) * palette.size());
  for (int n = 0; n < kPaletteEntries; ++n) SetPaletteEntryName(palette[n], PaletteDefaultName(n));
}

void PaletteFixNames() {
  for (int n = 0; n < kPaletteEntries; ++n) {
    TPaletteEntry& e = Palette[n];
    if (TrimBlanks(PaletteEntryName(e)).empty()) SetPaletteEntryName(e, PaletteDefaultName(n));
    e.displayColor = EntryRgb(e);
  }
}

void PaletteSetRGB(int32_t n, uint32_t color) {
  TPaletteEntry& e = Entry(n);
  e.red = R(color);
  e.green = G(color);
  e.blue = B(color);
  e.displayColor = color;
}

void PaletteSetName(int32_t n, std::string_view name) { SetPaletteEntryName(Entry(n), name); }

void GetPaletteColorName(std::string& dest, int32_t n) {
  dest = PaletteEntryName(Entry(n));
  if (dest.size() < 8) dest.append(8 - dest.size(), ' ');
}

std::string PaletteColorNameStr(int32_t n) {
  std::string s;
  GetPaletteColorName(s, n);
  return s;
}

void ClrNameTrim(int32_t n, bool trim, std::string& dest) {
  GetPaletteColorName(dest, n);
  if (trim)
    while (!dest.empty() && dest.back() == ' ') dest.pop_back();
  strcut(dest, kPaletteNameMax);
}

void KRVNPenToRGB(int32_t color, uint8_t& red, uint8_t& green, uint8_t& blue) {
  if (color >= kTrueColorBase) {
    SplitRGB(static_cast<uint32_t>(color - kTrueColorBase), red, green, blue);
    return;
  }
  const TPaletteEntry& e = Entry(color);
  red = e.red;
  green = e.green;
  blue = e.blue;
}

int32_t RGBtoKRVNRGB(uint32_t color) { return static_cast<int32_t>(color & kWhite) + kTrueColorBase; }

uint32_t KRVNRGBtoRGB(int32_t color) {
  if (color >= kTrueColorBase) return static_cast<uint32_t>(color - kTrueColorBase);
  return Entry(color).displayColor;
}

uint32_t ClrDisplayRGB(int32_t color) {
  if (color >= kTrueColorBase) return static_cast<uint32_t>(color - kTrueColorBase);
  if (color >= 0 && color < kPaletteEntries) return Palette[color].displayColor;
  return kWhite;
}

int32_t ColorToPaletteIndex(uint32_t color, bool avoidBackground) {
  uint32_t c = color & kWhite;
  const int32_t background = SessionBackgroundColor();
  if (avoidBackground && background >= 0 && c == (static_cast<uint32_t>(background) & kWhite)) c = InvertRGB(c);
  int64_t best = 195076;
  int32_t result = 1;
  for (int n = 1; n < kPaletteEntries; ++n) {
    const TPaletteEntry& e = Palette[n];
    const int64_t dr = static_cast<int64_t>(e.red) - R(c);
    const int64_t dg = static_cast<int64_t>(e.green) - G(c);
    const int64_t db = static_cast<int64_t>(e.blue) - B(c);
    const int64_t d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      result = n;
      if (d == 0) break;
    }
  }
  return result;
}

void PaletteAdjustToBackground(uint32_t background) {
  for (int n = 1; n < kPaletteEntries; ++n) {
    TPaletteEntry& e = Palette[n];
    e.displayColor = EntryRgb(e);
    if (e.displayColor == background) {
      e.red = static_cast<uint8_t>(255 - e.red);
      e.green = static_cast<uint8_t>(255 - e.green);
      e.blue = static_cast<uint8_t>(255 - e.blue);
      e.displayColor = EntryRgb(e);
    }
    if (RgbPush.displayPush) {
      const int32_t closeness = std::abs(e.red - R(background)) + std::abs(e.green - G(background)) +
                                std::abs(e.blue - B(background));
      e.displayColor = Push(EntryRgb(e), background, RgbPush.displayFraction, RgbPush.displayThreshold,
                            closeness < 13);
    }
  }
}

uint32_t PaletteCanvasBackground() {
  const int32_t background = SessionBackgroundColor();
  return background >= 0 ? static_cast<uint32_t>(background) & kWhite : kWhite;
}

void PaletteAdjustToCanvas() { PaletteAdjustToBackground(PaletteCanvasBackground()); }

uint32_t PushDisplayRGB(uint32_t color) {
  const int32_t background = SessionBackgroundColor();
  // Without a background there is nothing to keep the colour apart from.
  if (!RgbPush.displayPush || background < 0) return color;
  return Push(color, static_cast<uint32_t>(background), RgbPush.displayFraction, RgbPush.displayThreshold, false);
}

uint32_t PushPlotterRGB(uint32_t color) {
  if (!RgbPush.plotterPush) return color;
  const bool nearWhite = R(color) + G(color) + B(color) >= 753;
  return Push(color, kWhite, RgbPush.plotterFraction, RgbPush.plotterThreshold, nearWhite);
}

uint32_t PaletteContrastColor(int32_t n) {
  const uint32_t c = EntryRgb(Entry(n));
  const uint32_t inv = InvertRGB(c);
  const double x = Luminance(c) - Luminance(inv);
  if (std::fabs(x) > 56.0) return inv;
  return x >= 0.0 ? Blend(inv, kBlack, 0.33) : Blend(inv, kWhite, 0.33);
}

uint32_t InvertRGB(uint32_t color) {
  return Rgb(static_cast<uint8_t>(255 - R(color)), static_cast<uint8_t>(255 - G(color)),
             static_cast<uint8_t>(255 - B(color)));
}

bool IsInverseRGB(uint32_t a, uint32_t b) { return (b & kWhite) == InvertRGB(a); }

void SplitRGB(uint32_t color, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = R(color);
  green = G(color);
  blue = B(color);
}

}  // namespace krvn
