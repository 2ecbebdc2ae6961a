// The settings of the circle input of the 3D commands in the drawing's
// settings records, read and written like those of core/drawing_state.h.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

// arc_ccw is the byte the global key 7057 toggles; facets is Facets of
// core/drawing_state.h and facets_min the minimum divisions SegMin (Sv 24),
// the smallest count every 3D division entry accepts. circ_method has no
// row of the new-drawing defaults: it takes the int32 of the curve
// commands' range that no command used, new drawings set it to 4 (circle
// by centre and point), and it never moves.
//   record   offset  type    name
//   Sv       916     byte    arc_ccw: arcs by centre run counter-clockwise (default 1)
//   Sv       1183    int32   circ_method: 0..6 (default 4)
KRVN_RECORD_FLAG(Sv, ArcCcw, 916)
KRVN_RECORD_VALUE(Sv, CircMethod, int32_t, 1183)

inline constexpr int32_t kCircMethodDefault = 4;
inline constexpr int32_t kFacetsDefault = 36;

}  // namespace krvn
