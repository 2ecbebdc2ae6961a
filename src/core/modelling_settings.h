// The settings of the 3D creation commands in the drawing's settings
// records, beside those of core/drawing_state.h and read and written the
// same way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

// ---- Fields of the 3D creation commands ----
// Fields that other subsystems named first keep their accessor; the 3D
// commands use those (the name the commands know them by on the right):
//   Savevar 108  LayerSearch                      layer search
//   Savevar 352  ZBase, 360 ZHeight               base Z, height Z
//   Savevar 1118 CurrentLayer                     current layer
//   Savevar 1315 SnapSwitch1315                   3D display toggle B
//   Sv 6  SegCount, 10 SegCount2                  divisions 1 and 2
//   Sv 15 Switch15, 17 RefPoints, 18 SegOverride  3D display toggles C, D, E
//   Sv 19 ControlNet, 20 ControlPoints            mesh lines 1 and 2
//   Sv 22 ViewMarkerShown                         reset by the 3D edit menu
//   Sv 24 SegMin                                  minimum divisions
//   Sv 174 SymElevation1, 182 SymElevation2       user Z 1 and 2
//   Sv 280 VertexMarkers                          slab display toggle
//   Sv 717 Entry3DActive, 984 DragFeedback
//   Sv 36 PointTolerance                          (text/dimensions/dim_auto.h)
// Sv 113 is the Z step of the 3D commands; Savevar's ZStep (2052) is the
// global keys' own.
KRVN_RECORD_FLAG(Savevar, PolyFillOn, 1994)
KRVN_RECORD_FLAG(Savevar, PolyFillOpt, 1995)
KRVN_RECORD_FLAG(Sv, Toggle3DF, 66)
KRVN_RECORD_VALUE(Sv, SlabThickness, double, 67)
KRVN_RECORD_FLAG(Sv, ClosedEnds, 75)
KRVN_RECORD_VALUE(Sv, CurveTension, double, 77)
KRVN_RECORD_VALUE(Sv, CylRadius, double, 85)
KRVN_RECORD_VALUE(Sv, CylStart, double, 93)
KRVN_RECORD_VALUE(Sv, CylEnd, double, 101)
KRVN_RECORD_VALUE(Sv, PolyZMode, int32_t, 109)
KRVN_RECORD_VALUE(Sv, ZStep, double, 113)
KRVN_RECORD_VALUE(Sv, LatStart, double, 121)
KRVN_RECORD_VALUE(Sv, LatEnd, double, 129)
KRVN_RECORD_VALUE(Sv, TubeRadius, double, 137)
KRVN_RECORD_VALUE(Sv, TubeStart, double, 145)
KRVN_RECORD_VALUE(Sv, TubeEnd, double, 153)
KRVN_RECORD_FLAG(Sv, ConeApexAbove, 161)
KRVN_RECORD_VALUE(Sv, MeshDivs1, int32_t, 190)
KRVN_RECORD_VALUE(Sv, MeshDivs2, int32_t, 194)
KRVN_RECORD_VALUE(Sv, MarkerZMode, int32_t, 290)
KRVN_RECORD_VALUE(Sv, VertZMode, int32_t, 294)
KRVN_RECORD_VALUE(Sv, ObjZMode, int32_t, 346)
KRVN_RECORD_VALUE(Sv, SlabMode, int32_t, 534)
KRVN_RECORD_FLAG(Sv, ChainLines, 538)
KRVN_RECORD_VALUE(Sv, PolySlabKind, int32_t, 547)  // 1 polygons, 2 slabs
KRVN_RECORD_VALUE(Sv, VertSlabSide, int32_t, 551)
KRVN_RECORD_VALUE(Sv, RevType, int32_t, 637)
KRVN_RECORD_VALUE(Sv, RevStart, double, 641)
KRVN_RECORD_VALUE(Sv, RevEnd, double, 649)
KRVN_RECORD_VALUE(Sv, CurveType, int32_t, 671)
KRVN_RECORD_FLAG(Sv, CurveSetZ, 679)
KRVN_RECORD_VALUE(Sv, CurveZMode, int32_t, 749)
KRVN_RECORD_VALUE(Sv, CurveDivs, int32_t, 753)
KRVN_RECORD_VALUE(Sv, LineZMode, int32_t, 942)
KRVN_RECORD_FLAG(Sv, AddArticle, 981)
KRVN_RECORD_FLAG(Sv, ReverseFacing, 1120)
// Settings of the 3D edit commands that the 3D edit menu clears on entry.
inline constexpr size_t kSvEdit3DResets[] = {14, 21, 22, 447, 448};
// The integer parameter of new 3D curves. It was read at Sv 81, inside the
// curve tension (a double at 77, which the new-drawing defaults write), so
// writing one changed the other. It takes four stored bytes no row or
// accessor held; drawings saved before read it as 0. It never moves.
//   record   offset  type    name
//   Sv       1226    int32   CurveParam
KRVN_RECORD_VALUE(Sv, CurveParam, int32_t, 1226)
// ---- end of the 3D creation fields ----

}  // namespace krvn
