// The contour command's settings: one 194-byte record kept in the drawing as
// the header structure attribute "hqMkCntr2" and, for a drawing without it,
// taken from section "MakeContour" of the support settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "database/entity_record.h"

namespace krvn {

#pragma pack(push, 1)
struct ContourSettings {
  double CntourBase;
  double CntourIncrement;
  uint8_t FromPnt;  // 1 point entities (triangulated first), 0 3-vertex polygons
  uint8_t DoHilite;
  double HiliteInterval;
  int32_t HiliteClr;
  uint8_t DoClrSlice;
  double SliceSize;
  int32_t NumSliceClrs;
  uint8_t ColourSlice[16];
  uint8_t LabelContours;
  double LabelTextSize;
  double LabelTextSlant;
  int32_t LabelTextWeight;
  double LabelTextAngle;
  double LabelTextAspect;
  uint8_t FixedTxtAngle;
  int32_t TextColour;  // below 1: the contour's own colour
  uint8_t LabelPosition;  // 0 to 7
  uint8_t TTFont;
  uint8_t TTOutline;
  uint8_t TTFill;
  int32_t TTOutlineClr;
  int32_t TTFillClr;
  PackedShortString<80> TextFont;
};
#pragma pack(pop)
static_assert(sizeof(ContourSettings) == 194 && std::is_trivially_copyable_v<ContourSettings>);
static_assert(offsetof(ContourSettings, CntourIncrement) == 8 && offsetof(ContourSettings, FromPnt) == 16);
static_assert(offsetof(ContourSettings, DoHilite) == 17 && offsetof(ContourSettings, HiliteInterval) == 18);
static_assert(offsetof(ContourSettings, HiliteClr) == 26 && offsetof(ContourSettings, DoClrSlice) == 30);
static_assert(offsetof(ContourSettings, SliceSize) == 31 && offsetof(ContourSettings, NumSliceClrs) == 39);
static_assert(offsetof(ContourSettings, ColourSlice) == 43 && offsetof(ContourSettings, LabelContours) == 59);
static_assert(offsetof(ContourSettings, LabelTextSize) == 60 && offsetof(ContourSettings, LabelTextSlant) == 68);
static_assert(offsetof(ContourSettings, LabelTextWeight) == 76 && offsetof(ContourSettings, LabelTextAngle) == 80);
static_assert(offsetof(ContourSettings, LabelTextAspect) == 88 && offsetof(ContourSettings, FixedTxtAngle) == 96);
static_assert(offsetof(ContourSettings, TextColour) == 97 && offsetof(ContourSettings, LabelPosition) == 101);
static_assert(offsetof(ContourSettings, TTFont) == 102 && offsetof(ContourSettings, TTOutline) == 103);
static_assert(offsetof(ContourSettings, TTFill) == 104 && offsetof(ContourSettings, TTOutlineClr) == 105);
static_assert(offsetof(ContourSettings, TTFillClr) == 109 && offsetof(ContourSettings, TextFont) == 113);

inline constexpr char kContourAttribute[] = "hqMkCntr2";
inline constexpr char kContourSection[] = "MakeContour";

// The band colour count a run may use: the band colour divides by it and
// indexes 16 colours with it.
int32_t ClampContourColours(int32_t n);

// The record from the support settings file; every key but TextFont is
// written back with its default text when missing.
void LoadContourDefaults(ContourSettings& s);
// The drawing's record: the attribute when it holds exactly 194 bytes,
// otherwise the file's defaults, stored at once. The band colour count is
// clamped either way.
void LoadContourSettings(ContourSettings& s);
// Creates or replaces "hqMkCntr2" (undoable), then shows the levels.
bool SaveContourSettings(const ContourSettings& s);
// Base and increment on the error line.
void ShowContourLevels(const ContourSettings& s);

}  // namespace krvn
