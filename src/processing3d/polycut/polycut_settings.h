// The polygon cut's options: one 74-byte record, kept in the drawing as the
// header structure attribute "hqPlyCut" and, for a drawing without it, taken
// from section "PolyCut" of the support settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace krvn {

enum PlyCutEditType : uint8_t { kCutRemove = 1, kCutEdge = 2, kCutIndent = 3, kCutUplift = 4, kCutLevel = 5 };
enum PlyCutPathType : uint8_t { kPathPerimeter = 1, kPathCenter = 2, kPathSide = 3 };

#pragma pack(push, 1)
struct PlyCutSettings {
  uint8_t CutFromEntity;
  uint8_t EditType;
  uint8_t PathType;
  double PathWidth;
  int32_t CutColour;
  int32_t SideColour;
  double UpliftHeight;
  double IndentDepth;
  int32_t PlineArcDivs;
  double MaxCordLen;
  double ZLevel;
  uint8_t HideEdge;
  char LevelType;  // 'a' Z level, 'c' Max Cut, 'f' Max Fill
  double MaxCut;
  double MaxFill;
  char FillUnits;  // 'm', 'y', 'f'
};
#pragma pack(pop)
static_assert(sizeof(PlyCutSettings) == 74 && std::is_trivially_copyable_v<PlyCutSettings>);
static_assert(offsetof(PlyCutSettings, PathWidth) == 3 && offsetof(PlyCutSettings, CutColour) == 11);
static_assert(offsetof(PlyCutSettings, SideColour) == 15 && offsetof(PlyCutSettings, UpliftHeight) == 19);
static_assert(offsetof(PlyCutSettings, IndentDepth) == 27 && offsetof(PlyCutSettings, PlineArcDivs) == 35);
static_assert(offsetof(PlyCutSettings, MaxCordLen) == 39 && offsetof(PlyCutSettings, ZLevel) == 47);
static_assert(offsetof(PlyCutSettings, HideEdge) == 55 && offsetof(PlyCutSettings, LevelType) == 56);
static_assert(offsetof(PlyCutSettings, MaxCut) == 57 && offsetof(PlyCutSettings, MaxFill) == 65);
static_assert(offsetof(PlyCutSettings, FillUnits) == 73);

inline constexpr char kPlyCutAttribute[] = "hqPlyCut";
inline constexpr char kPlyCutSection[] = "PolyCut";
// The range the dialog's hint gives for arc divisions; a run takes values
// within it, so that the arc sampling always ends.
inline constexpr int32_t kArcDivsMin = 4;
inline constexpr int32_t kArcDivsMax = 999;

bool PlyCutIniBool(const char* key, bool def);
int32_t PlyCutIniInt(const char* key, int32_t def);
char PlyCutIniChar(const char* key, char def);
double PlyCutIniReal(const char* key, double def);

// Whether the drawing's unit system is metric (3, 6..9).
bool PlyCutMetricDrawing();
// Fills the keys of the file into the record; ZLevel, MaxCut and MaxFill
// keep their values.
void PlyCutLoadDefaults(PlyCutSettings& s);
// Creates or replaces "hqPlyCut" in the drawing header.
bool PlyCutStoreSettings(const PlyCutSettings& s);
// The record of the drawing: the attribute when it holds exactly 74 bytes,
// otherwise the file's defaults, which are stored at once.
void PlyCutLoadSettings(PlyCutSettings& s);

}  // namespace krvn
