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

#define KRVN_SV_FLAG(Name, Offset)                                       \
  inline constexpr size_t kSv##Name = (Offset);                          \
  static_assert((Offset) < sizeof(SvRecord), "Sv field out of range");   \
  inline bool Sv##Name() { return Sv.Flag(Offset); }                     \
  inline void SetSv##Name(bool on) { Sv.SetFlag((Offset), on); }

KRVN_SV_FLAG(PickOpeningByEdges, 1281)
KRVN_SV_FLAG(OpeningCentrePoint, 1282)
KRVN_SV_FLAG(CutWallWithOpening, 1283)
KRVN_SV_FLAG(OpeningWallLayerSearch, 1284)
KRVN_SV_FLAG(OpeningSearchAllLayers, 1285)
KRVN_SV_FLAG(HingeAtFirstPickEdges, 1286)
KRVN_SV_FLAG(HingeAtFirstPickCentre, 1287)

#undef KRVN_SV_FLAG

inline constexpr size_t kSvOpeningWallLayer = 1288;
static_assert(kSvOpeningWallLayer + sizeof(lgl_addr) <= sizeof(SvRecord));
inline lgl_addr SvOpeningWallLayer() { return Sv.Get<lgl_addr>(kSvOpeningWallLayer); }
inline void SetSvOpeningWallLayer(lgl_addr a) { Sv.Set<lgl_addr>(kSvOpeningWallLayer, a); }

inline bool OpeningZAtSill() { return ObjEntDefaults.flags[2] != 0; }
inline void SetOpeningZAtSill(bool on) { ObjEntDefaults.flags[2] = on ? 1 : 0; }
inline bool WindowZAtSill() { return ObjEntDefaults.flags[3] != 0; }
inline void SetWindowZAtSill(bool on) { ObjEntDefaults.flags[3] = on ? 1 : 0; }

}  // namespace krvn
