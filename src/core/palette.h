// The program's palette of 256 named colours, true colours (colour numbers
// from 1000), the nearest palette entry of a colour, and the RGB push that
// keeps colours visible against the drawing background and white paper.
// Colour values are 0x00BBGGRR.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace krvn {

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteNameMax = 81;
inline constexpr int32_t kTrueColorBase = 1000;
inline constexpr int32_t kMsgFirstColorName = 601;  // entry n (1..15): message 601 + n

#pragma pack(push, 1)
struct TPaletteEntry {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t name[85];        // length byte and at most 81 characters
  uint32_t displayColor;   // the colour shown on screen after the push
};
#pragma pack(pop)
static_assert(sizeof(TPaletteEntry) == 92 && std::is_trivially_copyable_v<TPaletteEntry>);
static_assert(offsetof(TPaletteEntry, name) == 3 && offsetof(TPaletteEntry, displayColor) == 88);

using PaletteTable = std::array<TPaletteEntry, kPaletteEntries>;
extern PaletteTable Palette;

// The push settings, read once at program start (INI PaletteFile).
struct RgbPushSettings {
  double displayFraction = 0.15;
  bool displayPush = false;
  int32_t displayThreshold = 56;
  double plotterFraction = 0.15;
  bool plotterPush = false;
  int32_t plotterThreshold = 56;
};
extern RgbPushSettings RgbPush;
void LoadRgbPushSettings();

std::string PaletteEntryName(const TPaletteEntry& e);
void SetPaletteEntryName(TPaletteEntry& e, std::string_view name);

void PaletteInit(PaletteTable& palette);
void PaletteFixNames();
std::string PaletteDefaultName(int32_t n);
void PaletteSetRGB(int32_t n, uint32_t color);
void PaletteSetName(int32_t n, std::string_view name);
void GetPaletteColorName(std::string& dest, int32_t n);
std::string PaletteColorNameStr(int32_t n);
void ClrNameTrim(int32_t n, bool trim, std::string& dest);

void KRVNPenToRGB(int32_t color, uint8_t& red, uint8_t& green, uint8_t& blue);
int32_t RGBtoKRVNRGB(uint32_t color);
uint32_t KRVNRGBtoRGB(int32_t color);
uint32_t ClrDisplayRGB(int32_t color);
int32_t ColorToPaletteIndex(uint32_t color, bool avoidBackground);
void PaletteAdjustToBackground(uint32_t background);
// The background the drawing windows are painted in: the session's colour,
// or white while none is set (the canvas is white then too).
uint32_t PaletteCanvasBackground();
// PaletteAdjustToBackground for that background. Every load and background
// change goes through it: skipping the adjustment while no colour is set
// left the white entries (pen 7) white on the white canvas.
void PaletteAdjustToCanvas();
uint32_t PushDisplayRGB(uint32_t color);
uint32_t PushPlotterRGB(uint32_t color);
uint32_t PaletteContrastColor(int32_t n);
uint32_t InvertRGB(uint32_t color);
bool IsInverseRGB(uint32_t a, uint32_t b);
void SplitRGB(uint32_t color, uint8_t& red, uint8_t& green, uint8_t& blue);

}  // namespace krvn
