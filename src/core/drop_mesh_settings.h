// The drop mesh's settings in the drawing's Sv record, read and written like
// those of core/drawing_state.h. No accessor held these bytes; the rows of
// the new-drawing defaults that name them (20, 20, off, off, on, ten feet,
// 50, 1) fit their defaults, so they take those offsets. Part of the drawing
// file from here on; they never move.
//
//   record   offset  type    name
//   Sv       1028    int32   MeshDivX: divisions along x
//   Sv       1032    int32   MeshDivY: divisions along y
//   Sv       1036    byte    MeshSmooth: densify break lines along profiles first
//   Sv       1037    byte    MeshShowDiag: cell diagonals and skirt joints visible
//   Sv       1038    byte    MeshDropEdge: build the skirt
//   Sv       1039    double  MeshEdgeHeight: skirt base below the lowest point
//   Sv       1047    byte    MeshStiffness: 1 to 10 (50 in a new drawing, 5 when the command starts)
//   Sv       1048    byte    MeshPasses: 1 grid profiles, above 1 diagonal ones too
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_VALUE(Sv, MeshDivX, int32_t, 1028)
KRVN_RECORD_VALUE(Sv, MeshDivY, int32_t, 1032)
KRVN_RECORD_FLAG(Sv, MeshSmooth, 1036)
KRVN_RECORD_FLAG(Sv, MeshShowDiag, 1037)
KRVN_RECORD_FLAG(Sv, MeshDropEdge, 1038)
KRVN_RECORD_VALUE(Sv, MeshEdgeHeight, double, 1039)
KRVN_RECORD_VALUE(Sv, MeshStiffness, uint8_t, 1047)
KRVN_RECORD_VALUE(Sv, MeshPasses, uint8_t, 1048)

}  // namespace krvn
