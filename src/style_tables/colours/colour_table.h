// The translation between the program's palette colours 1 to 255 and the
// AutoCAD colour indices 1 to 255 that DWG and DXF files carry: a default by
// nearest colour both ways, overridden per palette by a colour table file
// in the support folder named after the palette. The exchange formats read
// it before each import and export; nothing here imports or exports.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace krvn {

inline constexpr int32_t kMsgColourTableExt = 2831;
inline constexpr int32_t kColourTableKeys = 511;

// One colour of a side and the number it maps to on the other side.
struct ColourMapEntry {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  uint32_t colour = 0;  // what a cell shows, 0x00BBGGRR
  int32_t mapped = 1;   // 1..255 of the other side
};
// Entries 1 to 255; entry 0 unused.
using ColourSide = std::array<ColourMapEntry, 256>;

// The RGB of AutoCAD index n (1..255), 0x00BBGGRR; black outside.
uint32_t AciColour(int32_t n);

// Every from-entry maps to the nearest to-entry (the lowest of equals).
void NearestColorMatch(ColourSide& from, const ColourSide& to);
// Both sides from the palette and the index table, nearest-colour defaults,
// then the table file's keys where they hold a number 1..255.
void AcadColorTableLoad(ColourSide& program, ColourSide& autocad);

// The file of the current palette: "" when the palette name may not become
// a file name (a separator, a drive colon, "..").
std::string ColourTableFilePath();
// The file's text: "D_Custom_Color", then the 255 "D_Color_" and 255
// "A_Color_" keys.
std::string ColourTableText(const ColourSide& program, const ColourSide& autocad);
// Written through a temporary file renamed over the old one; 0 or an error
// code (2 for no usable file name).
int ColourTableSave(const ColourSide& program, const ColourSide& autocad);

}  // namespace krvn
