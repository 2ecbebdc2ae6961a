// The ruled surface command's settings: one 22-byte record kept in the
// drawing as the header structure attribute "RuldSurf" and, for a drawing
// without it, taken from section "RuledSurface" of the support settings
// file and stored at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace krvn {

#pragma pack(push, 1)
struct RuledSurfSettings {
  double DivSize;        // spacing of the points along curved parts; never below 1 when entered
  uint8_t EvenTracking;  // 1 even tracking, 0 nearest tracking
  double ArcStep;        // reserved: stored as found
  uint8_t Reserved17;    // reserved: stored as found
  int32_t ApexMode;      // 0 the pick as it comes, 1 base Z, 2 user Z 1, 3 user Z 2, 4 height Z, 6 3D entry
};
#pragma pack(pop)
static_assert(sizeof(RuledSurfSettings) == 22 && std::is_trivially_copyable_v<RuledSurfSettings>);
static_assert(offsetof(RuledSurfSettings, EvenTracking) == 8 && offsetof(RuledSurfSettings, ArcStep) == 9);
static_assert(offsetof(RuledSurfSettings, Reserved17) == 17 && offsetof(RuledSurfSettings, ApexMode) == 18);

inline constexpr char kRuledAttribute[] = "RuldSurf";
inline constexpr char kRuledSection[] = "RuledSurface";

// The apex elevation modes.
enum RuledApexMode : int32_t {
  kApexAsPicked = 0,
  kApexBaseZ = 1,
  kApexUserZ1 = 2,
  kApexUserZ2 = 3,
  kApexHeightZ = 4,
  kApex3DEntry = 6
};

// The record from the support settings file ("DivSize" 5 times the current
// wall width, "EvenTracking" Y); missing keys are written back. The other
// fields are 0.
void LoadRuledDefaults(RuledSurfSettings& s);
// Creates or replaces "RuldSurf" (undoable).
bool SaveRuledSettings(const RuledSurfSettings& s);
// The drawing's record: the attribute when it holds exactly 22 bytes,
// otherwise the file's defaults, stored at once.
void LoadRuledSettings(RuledSurfSettings& s);

}  // namespace krvn
