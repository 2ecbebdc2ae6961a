// The door-swing command's own settings. No default row names them; they
// take stored Sv bytes that no row or accessor held, next to the door and
// window switches and after the hatch pattern name. Three of them found no
// stored room and live in the session part of Savevar: they keep their
// values for the session and are not saved with the drawing, and their
// zero bytes read as the defaults (the jamb depth from the wall faces, a
// fixed jamb depth of the wall width, the pick mode off). They never move.
//   Sv       1296  byte    DoorSwingCurrentColour (default 1)
//   Sv       1297  byte    DoorSwingWallSearch (default 1)
//   Sv       1298  byte    DoorSwingJambs (default 0)
//   Sv       1299  byte    DoorSwingJambsFlip (default 0)
//   Sv       1556  int32   DoorSwingKind (default 0)
//   Sv       1560  double  DoorSwingAngle, radians (default pi/2)
//   Sv       1568  double  DoorSwingThickness (default 48)
//   Sv       1576  double  DoorSwingHeight (default 2560)
//   Sv       1584  int32   DoorSwingArcStyle (default 2)
//   Sv       1588  int32   DoorSwingColour (default 1)
//   Sv       1592  double  DoorSwingJambWidth (no default: a new drawing keeps the last)
//   Savevar  3600  byte    the jamb depth is fixed (DoorSwingJambDepthFromWall off)
//   Savevar  3601  byte    DoorSwingPickMode
//   Savevar  3602  double  DoorSwingJambDepth; 0 or less reads as the wall width
#pragma once

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Sv, DoorSwingCurrentColour, 1296)
KRVN_RECORD_FLAG(Sv, DoorSwingWallSearch, 1297)
KRVN_RECORD_FLAG(Sv, DoorSwingJambs, 1298)
KRVN_RECORD_FLAG(Sv, DoorSwingJambsFlip, 1299)
KRVN_RECORD_VALUE(Sv, DoorSwingKind, int32_t, 1556)
KRVN_RECORD_VALUE(Sv, DoorSwingAngle, double, 1560)
KRVN_RECORD_VALUE(Sv, DoorSwingThickness, double, 1568)
KRVN_RECORD_VALUE(Sv, DoorSwingHeight, double, 1576)
KRVN_RECORD_VALUE(Sv, DoorSwingArcStyle, int32_t, 1584)
KRVN_RECORD_VALUE(Sv, DoorSwingColour, int32_t, 1588)
KRVN_RECORD_VALUE(Sv, DoorSwingJambWidth, double, 1592)
KRVN_RECORD_FLAG(Savevar, DoorSwingJambDepthFixed, 3600)
KRVN_RECORD_FLAG(Savevar, DoorSwingPickMode, 3601)
KRVN_RECORD_VALUE(Savevar, DoorSwingJambDepthStored, double, 3602)

inline bool DoorSwingJambDepthFromWall() { return !SavevarDoorSwingJambDepthFixed(); }
inline void SetDoorSwingJambDepthFromWall(bool on) { SetSavevarDoorSwingJambDepthFixed(!on); }
inline double DoorSwingJambDepth() {
  const double d = SavevarDoorSwingJambDepthStored();
  return d > 0.0 ? d : SavevarWallWidth();
}
inline void SetDoorSwingJambDepth(double d) { SetSavevarDoorSwingJambDepthStored(d); }

}  // namespace krvn
