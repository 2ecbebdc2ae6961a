// The object-snap settings: the fields of the drawing settings the
// object-snap menu switches and the search under the cursor reads, and the
// two switches of the menu's second page, which are not stored.
//
// The aperture is PickBoxHalfSize (568) and the aperture switch PickMarker
// (1190); the layer scope is LayerSearch (108), the selection-set word
// SelSetBits (1274), the hiding of construction lines ConstLinesHidden
// (2045); all of core/drawing_state.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

#define KRVN_SNAP_VALUE(Name, Type, Offset)                                      \
  inline constexpr size_t kSavevar##Name = (Offset);                             \
  static_assert((Offset) + sizeof(Type) <= sizeof(SavevarRecord), "out of range"); \
  inline Type Savevar##Name() { return Savevar.Get<Type>(Offset); }             \
  inline void SetSavevar##Name(Type v) { Savevar.Set<Type>((Offset), v); }
#define KRVN_SNAP_FLAG(Name, Offset)                                 \
  inline constexpr size_t kSavevar##Name = (Offset);                 \
  static_assert((Offset) < sizeof(SavevarRecord), "out of range");   \
  inline bool Savevar##Name() { return Savevar.Flag(Offset); }       \
  inline void SetSavevar##Name(bool on) { Savevar.SetFlag((Offset), on); }

KRVN_SNAP_VALUE(SnapModes, int32_t, 632)    // one bit per snap mode
KRVN_SNAP_VALUE(SnapCount, int32_t, 636)    // division count of bit 11
KRVN_SNAP_FLAG(SnapHatchLines, 350)         // hatch lines offer snap points
KRVN_SNAP_FLAG(SnapSwitch1315, 1315)
KRVN_SNAP_FLAG(SnapOffsetOn, 1846)
KRVN_SNAP_VALUE(SnapOffset, double, 1847)
KRVN_SNAP_FLAG(SnapOnScreen, 1856)          // points outside the window are refused

#undef KRVN_SNAP_VALUE
#undef KRVN_SNAP_FLAG

// The second page's switches: symbols snapped at their insertion points
// only (fast symbol), and fast 3D snap. A new drawing state clears them.
struct SnapSwitchesRecord {
  uint8_t fast_symbol;
  uint8_t fast_3d;
};
extern SnapSwitchesRecord SnapSwitches;

}  // namespace krvn
