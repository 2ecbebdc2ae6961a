// The pens a drawing prints through and what each colour's pen prints:
// every colour 1..255 goes to a pen (0 the non-printing pen, the colour
// assignments in force are ColorPens), each of the 15 pens has a thickness
// and a density as the pen-table files write them. The display reads it to
// leave out what a print does not show; the plotting's pen table
// (plotting/setup/pen_table.h) reads and writes the files and edits it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace krvn {

inline constexpr int32_t kPenCount = 15;
inline constexpr int32_t kColourCount = 255;

struct PenSettings {
  std::string thickness = "0.25";  // millimetres, normalised text
  std::string density = "100";     // percent, normalised text
  bool mapped = false;
  uint32_t colour = 0;             // 0x00BBGGRR when mapped
};

struct PenTableState {
  std::array<PenSettings, kPenCount> pens;        // pens 1..15
  std::array<std::string, kColourCount> lines;    // FormatAssignment of colours 1..255
  int32_t order = 0;                              // bitmaps and fills: 0 first, 1 last, 2 in order
  bool mapFillColors = false;
  std::string currentFile;                        // no folder
  bool loading = false;
  std::array<PenSettings, kPenCount> backup;
  std::string backupFile;                         // the drawing's pen table when the editor opened
  bool backupColourPrinting = true;
};
extern PenTableState PenTable;

// Pen 1..15 of the live table; null for any other number.
PenSettings* PenAt(int32_t pen);
// The pen of colour 1..255 in the assignments in force; 1 for any other.
int32_t PenOf(int32_t colour);
// A pen's density in percent (100 without a pen; empty counts as 0, text
// that is no number as 100) and thickness in millimetres (0.25 without a
// pen or for text that is no number; empty counts as 0).
int32_t PenDensity(const PenSettings* p);
double PenThickness(const PenSettings* p);
// Whether a colour prints: any colour outside 1..255 does; one of pen 0 or
// of a pen without thickness or density does not.
bool IsPrintableColor(int32_t colour);

// The texts of the pen files: trimmed of blanks and tabs (and line ends at
// the end), and a real written with "." or "," or an integer; false for
// anything else.
std::string PenTextTrimmed(std::string s);
bool ParsePenReal(std::string text, double& value);
bool ParsePenInteger(const std::string& text, int32_t& value);

}  // namespace krvn
