// The settings of the windows command for line walls and of its wall cut.
// No default row names them; they take the stored Savevar bytes just before
// the wall clean-up mode that no row or accessor held. An older drawing
// reads them as zeros: windows given by their centre, no marker, no frame,
// the wall not searched, sills and glass of no depth. They never move.
//   Savevar  2530  byte    CutWall (on in a new drawing)
//   Savevar  2531  byte    WindowByEnds
//   Savevar  2532  byte    WindowMarker
//   Savevar  2533  byte    WindowFrameOn
//   Savevar  2534  byte    WindowOffsetInside
//   Savevar  2535  byte    WindowFrameAuto
//   Savevar  2536  double  WindowOffset
//   Savevar  2544  double  WindowFrameDepth
//   Savevar  2552  double  WindowSillOut
//   Savevar  2560  double  WindowSillIn
//   Savevar  2568  double  WindowGlass
//   Savevar  2576  double  WindowSillHeight (3'-4" in a new drawing)
//   Savevar  2584  double  WindowHeadHeight (6'-8" in a new drawing)
// The settings the wall-cut commands share with the door commands:
// CutCloseEnds is CutWallWithOpening, WallLayerOn, WallLayer and
// WallAllLayers are OpeningWallLayerSearch, OpeningWallLayer and
// OpeningSearchAllLayers (architecture/opening_settings.h),
// OpeningPickMarkers is the door-swing command's pick mode
// (architecture/door_swing_settings.h) and PickMarkers the pick state's
// marker switch (PickMarker).
#pragma once

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Savevar, CutWall, 2530)
KRVN_RECORD_FLAG(Savevar, WindowByEnds, 2531)
KRVN_RECORD_FLAG(Savevar, WindowMarker, 2532)
KRVN_RECORD_FLAG(Savevar, WindowFrameOn, 2533)
KRVN_RECORD_FLAG(Savevar, WindowOffsetInside, 2534)
KRVN_RECORD_FLAG(Savevar, WindowFrameAuto, 2535)
KRVN_RECORD_VALUE(Savevar, WindowOffset, double, 2536)
KRVN_RECORD_VALUE(Savevar, WindowFrameDepth, double, 2544)
KRVN_RECORD_VALUE(Savevar, WindowSillOut, double, 2552)
KRVN_RECORD_VALUE(Savevar, WindowSillIn, double, 2560)
KRVN_RECORD_VALUE(Savevar, WindowGlass, double, 2568)
KRVN_RECORD_VALUE(Savevar, WindowSillHeight, double, 2576)
KRVN_RECORD_VALUE(Savevar, WindowHeadHeight, double, 2584)

}  // namespace krvn
