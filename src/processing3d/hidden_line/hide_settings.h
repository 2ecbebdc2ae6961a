// The drawing settings the hidden-line engine reads and writes: switches,
// tolerances, the hidden style, the run counters and the two chain heads of
// the temporary store. They live in the drawing's Sv record (saved with the
// drawing header) at fixed offsets; the defaults come from the drawing
// state's defaults table.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "core/record_fields.h"

namespace krvn {

KRVN_RECORD_FLAG(Sv, HideClipToView, 0)
KRVN_RECORD_FLAG(Sv, HideRunning, 14)
KRVN_RECORD_VALUE(Sv, HideTolerance, double, 36)
KRVN_RECORD_VALUE(Sv, HideTolDivisor, double, 44)
KRVN_RECORD_VALUE(Sv, HideTolSquared, double, 52)
KRVN_RECORD_FLAG(Sv, HideNewLayer, 279)
KRVN_RECORD_VALUE(Sv, HideFaceGroups, lgl_addr, 418)
KRVN_RECORD_FLAG(Sv, HidePierce, 426)
KRVN_RECORD_FLAG(Sv, HideShowHidden, 430)
KRVN_RECORD_VALUE(Sv, HiddenSpacing, double, 431)
KRVN_RECORD_VALUE(Sv, HiddenLineType, int32_t, 439)
KRVN_RECORD_VALUE(Sv, HiddenColour, int32_t, 443)
KRVN_RECORD_VALUE(Sv, HideWriteFailed, uint8_t, 447)
KRVN_RECORD_VALUE(Sv, HideAbort, uint8_t, 448)
KRVN_RECORD_VALUE(Sv, HideEntDone, int32_t, 449)
KRVN_RECORD_VALUE(Sv, HideEntTotal, int32_t, 453)
KRVN_RECORD_VALUE(Sv, HideItemDone, int32_t, 457)
KRVN_RECORD_VALUE(Sv, HideItemTotal, int32_t, 461)
KRVN_RECORD_VALUE(Sv, ViewDepthMin, double, 482)
KRVN_RECORD_VALUE(Sv, ViewDepthMax, double, 506)
KRVN_RECORD_VALUE(Sv, HideEdgeGroups, lgl_addr, 721)
KRVN_RECORD_FLAG(Sv, HideTiles, 952)
KRVN_RECORD_VALUE(Sv, HideTilesX, int32_t, 953)
KRVN_RECORD_VALUE(Sv, HideTilesY, int32_t, 957)
KRVN_RECORD_VALUE(Sv, HideOptions, int32_t, 961)
KRVN_RECORD_VALUE(Sv, HideBreak, int32_t, 1121)

// The configuration dialog's "depth from extents" switch is the byte the
// view display flag already names.
inline bool DepthFromExtents() { return SvViewDisplay(); }
inline void SetDepthFromExtents(bool on) { SetSvViewDisplay(on); }

// Bits of HideOptions.
inline constexpr int32_t kHideMergeLines = 1;
inline constexpr int32_t kHideJoinSeams = 2;
inline constexpr int32_t kHideIgnoreColour = 4;

// Whether the clip cube applies to hidden-line removal (not saved; the
// interactive command toggles it).
extern uint8_t HideUseClipCube;

// The grid sizes the interactive command accepts; a value outside comes
// from a damaged drawing or a macro and is clamped.
inline constexpr int32_t kHideTilesMax = 100;

}  // namespace krvn
