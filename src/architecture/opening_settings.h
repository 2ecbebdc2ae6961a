// The door and window commands' switches. No default row names them and the
// stored part of Savevar has no room left: they take stored Sv bytes that no
// row or accessor held. New drawings set them from the Sv defaults table;
// an older drawing reads them as 0. They never move.
//   Sv  1281  byte      PickOpeningByEdges (default 1)
//   Sv  1282  byte      OpeningCentrePoint (default 1)
//   Sv  1283  byte      CutWallWithOpening (default 1)
//   Sv  1284  byte      OpeningWallLayerSearch (default 0)
//   Sv  1285  byte      OpeningSearchAllLayers (default 1)
//   Sv  1286  byte      HingeAtFirstPickEdges (default 0)
//   Sv  1287  byte      HingeAtFirstPickCentre (default 0)
//   Sv  1288  lgl_addr  OpeningWallLayer
// Doors and windows placed by their sill (OpeningZAtSill, WindowZAtSill)
// are bytes 2 and 3 of the object settings' flags (ObjEntDefaults).
#pragma once

#include <cstddef>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Sv, PickOpeningByEdges, 1281)
KRVN_RECORD_FLAG(Sv, OpeningCentrePoint, 1282)
KRVN_RECORD_FLAG(Sv, CutWallWithOpening, 1283)
KRVN_RECORD_FLAG(Sv, OpeningWallLayerSearch, 1284)
KRVN_RECORD_FLAG(Sv, OpeningSearchAllLayers, 1285)
KRVN_RECORD_FLAG(Sv, HingeAtFirstPickEdges, 1286)
KRVN_RECORD_FLAG(Sv, HingeAtFirstPickCentre, 1287)

KRVN_RECORD_VALUE(Sv, OpeningWallLayer, lgl_addr, 1288)

inline bool OpeningZAtSill() { return ObjEntDefaults.flags[2] != 0; }
inline void SetOpeningZAtSill(bool on) { ObjEntDefaults.flags[2] = on ? 1 : 0; }
inline bool WindowZAtSill() { return ObjEntDefaults.flags[3] != 0; }
inline void SetWindowZAtSill(bool on) { ObjEntDefaults.flags[3] = on ? 1 : 0; }

}  // namespace krvn
