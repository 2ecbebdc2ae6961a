// The entity filter: which entities a selection takes by kind, colour, line
// type, weight, hatch, image fill and text. Selection commands keep one
// program-wide active filter and a switch that enables it; iteration modes
// (database/iteration_modes.h) apply a filter to every entity they visit.
//
// The record is stored byte for byte by its owners (dialog settings, macro
// data), so it is packed and every offset is fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kFilterKinds = 37;
// Byte 37 of the kind bytes also lets arrow polylines through.
inline constexpr int32_t kFilterArrowKind = 37;

#pragma pack(push, 1)
struct EntFilter {
  uint8_t active;
  uint8_t kinds[kFilterKinds];      // kinds[k - 1] selects kind k
  PackedShortString<81> pattern;    // text to search for
  uint8_t textOn;
  uint8_t kindOn;
  uint8_t weightOn;
  uint8_t ltypeOn;
  uint8_t colorOn;
  uint8_t unused1[3];
  int32_t weight;
  int32_t color;
  int32_t ltype;
  uint32_t colorBits;               // bit c accepts palette colour c (0..15)
  uint8_t hatchOn;
  PackedShortString<255> hatchName;
  uint8_t hatchedOnly;
  uint8_t filledOnly;
  uint8_t unused2;
};
#pragma pack(pop)

static_assert(sizeof(EntFilter) == 404 && std::is_trivially_copyable_v<EntFilter>);
static_assert(offsetof(EntFilter, kinds) == 1 && offsetof(EntFilter, pattern) == 38);
static_assert(offsetof(EntFilter, textOn) == 120 && offsetof(EntFilter, kindOn) == 121);
static_assert(offsetof(EntFilter, weightOn) == 122 && offsetof(EntFilter, ltypeOn) == 123);
static_assert(offsetof(EntFilter, colorOn) == 124 && offsetof(EntFilter, weight) == 128);
static_assert(offsetof(EntFilter, color) == 132 && offsetof(EntFilter, ltype) == 136);
static_assert(offsetof(EntFilter, colorBits) == 140 && offsetof(EntFilter, hatchOn) == 144);
static_assert(offsetof(EntFilter, hatchName) == 145 && offsetof(EntFilter, hatchedOnly) == 401);
static_assert(offsetof(EntFilter, filledOnly) == 402);

// Everything 0 except weight 1, line type 1 and colour -1.
void FilterInit(EntFilter& f);
// Turns off what selects nothing: an active filter equal to the defaults,
// the kind test without any kind, the colour test without colour or colour
// bits, and the whole filter when no property test is left on (a text
// search alone does not keep it active).
void FilterNormalize(EntFilter& f);
// Whether the entity passes the filter (nullptr: no filter). A dimension
// never passes while dimensions are hidden (the drawing's dimension switch),
// whatever the filter.
bool FilterMatch(const EntRecord& e, const EntFilter* f);

// The drawing's switch that shows dimensions.
bool DimensionsShown();

// The program's active filter and the switch that enables it (on at start).
EntFilter& ProgramFilter();
void SetFilterEnabled(bool on);
bool FilterEnabled();
// The active filter when the switch is on, else nullptr.
EntFilter* FilterActive();

// The program-wide mask is the program's active filter; the switch is INI
// Mask "UseGlobalMask" (default on), read once at program start.
inline EntFilter& GlobalMask() { return ProgramFilter(); }
// Clears the program-wide mask's on flag (the root menu does it each time
// it runs).
void MaskOff();

}  // namespace krvn
