// The settings of the ellipse, polygon, freehand, divide and parallel
// commands in the drawing's settings records, beside those of
// core/drawing_state.h and read and written the same way.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

// The ellipse, polygon, freehand, divide and parallel commands. Where a
// row of the new-drawing defaults has the width, default and users of a
// setting, the setting takes that row; the rest take bytes of the Sv range
// kept for the curve commands (stored whole, new drawings leave them 0).
// They never move.
//   record   offset  type    name
//   Savevar  153     byte    poly_inscribed: radius to the vertices (default 1)
//   Savevar  326     int32   freehand_mode: 0 lines, 1 3D lines, 2 polyline (default 2)
//   Savevar  392     int32   poly_sides (default 4)
//   Savevar  1186    byte    poly_drag: the polygon follows the cursor (default 1)
//   Savevar  1187    byte    poly_vertex: vertex 0 on the picked line (default 1)
//   Savevar  1188    byte    poly_diameter: the points span a diameter (default 1)
//   Savevar  1464    int32   ellipse_arc_count: arcs per quarter, 2..128 (default 2)
//   Savevar  1480    double  par_dist: the parallel distance (default 384)
//   Savevar  1536    byte    ellipse_as_arcs (default 0)
//   Savevar  1903    byte    par_through: the copy passes through the side point
//   Sv       1173    int32   ellipse_method: 0 box, 1 centre and axes, 2 axis ends
//   Sv       1177    int32   div_count: divisions, 1..999 when used
//   Sv       1181    byte    div_golden: divide by the golden section
//   Sv       1182    byte    par_typed: the distance is typed, not measured
//   Sv       1183    int32   circ_method of the circle input (core/circle_input_settings.h)
//   Sv       1187    byte    the cut-out option the wall cut-out input reads
//
// poly_centre and poly_wallstyle are PolyCentre and PolyWallstyle of
// core/drawing_state.h, which the rectangle command shares.

KRVN_RECORD_FLAG(Savevar, PolyInscribed, 153)
KRVN_RECORD_VALUE(Savevar, FreehandMode, int32_t, 326)
KRVN_RECORD_VALUE(Savevar, PolySides, int32_t, 392)
KRVN_RECORD_FLAG(Savevar, PolyDrag, 1186)
KRVN_RECORD_FLAG(Savevar, PolyVertex, 1187)
KRVN_RECORD_FLAG(Savevar, PolyDiameter, 1188)
KRVN_RECORD_VALUE(Savevar, EllipseArcCount, int32_t, 1464)
KRVN_RECORD_VALUE(Savevar, ParDist, double, 1480)
KRVN_RECORD_FLAG(Savevar, EllipseAsArcs, 1536)
KRVN_RECORD_FLAG(Savevar, ParThrough, 1903)
KRVN_RECORD_VALUE(Sv, EllipseMethod, int32_t, 1173)
KRVN_RECORD_VALUE(Sv, DivCount, int32_t, 1177)
KRVN_RECORD_FLAG(Sv, DivGolden, 1181)
KRVN_RECORD_FLAG(Sv, ParTyped, 1182)
KRVN_RECORD_VALUE(Sv, CutoutOption, uint8_t, 1187)

}  // namespace krvn
