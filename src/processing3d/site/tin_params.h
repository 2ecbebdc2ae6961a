// The triangulation's settings: one 76-byte record kept in the drawing as
// the header structure attribute "hqTINprm" and, for a drawing without it,
// taken from section "TIN" of the support settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace krvn {

#pragma pack(push, 1)
struct TinParams {
  uint8_t ColourSliceOn;
  double DupMissDist;
  double DivSize;
  int32_t EdgeFactor;
  uint8_t reserved21[4];
  uint8_t DivFlag;
  int32_t NumDivs;
  uint8_t ElimDups;
  double SliceBase;
  double SliceSize;
  int32_t NumSliceClrs;
  uint8_t SliceColours[16];
  uint8_t reserved67[8];
  uint8_t AutoCalc;
};
#pragma pack(pop)
static_assert(sizeof(TinParams) == 76 && std::is_trivially_copyable_v<TinParams>);
static_assert(offsetof(TinParams, DupMissDist) == 1 && offsetof(TinParams, DivSize) == 9);
static_assert(offsetof(TinParams, EdgeFactor) == 17 && offsetof(TinParams, DivFlag) == 25);
static_assert(offsetof(TinParams, NumDivs) == 26 && offsetof(TinParams, ElimDups) == 30);
static_assert(offsetof(TinParams, SliceBase) == 31 && offsetof(TinParams, SliceSize) == 39);
static_assert(offsetof(TinParams, NumSliceClrs) == 47 && offsetof(TinParams, SliceColours) == 51);
static_assert(offsetof(TinParams, AutoCalc) == 75);

inline constexpr char kTinAttribute[] = "hqTINprm";
inline constexpr char kTinSection[] = "TIN";
inline constexpr int32_t kMaxSliceColours = 16;

// The band colour count a run may use: the bands index 16 colours and the
// range divides by the count.
int32_t ClampSliceColours(int32_t n);

// The record from the support settings file; every key it reads is written
// back with its default when missing. ColourSliceOn, SliceBase and AutoCalc
// stay zero.
void LoadTinDefaults(TinParams& p);
// Creates or replaces "hqTINprm", then shows the summary.
bool StoreTinParams(const TinParams& p);
// The drawing's record: the attribute when it holds exactly 76 bytes,
// otherwise the file's defaults, stored at once.
void LoadTinParams(TinParams& p);
// The summary on the error line.
void ShowTinStatus(const TinParams& p);
std::string TinStatusText(const TinParams& p);

}  // namespace krvn
