// The settings of the inclined polygons and slabs, the 3D blocks and the
// slopes of the polygon edit command, in the drawing's settings records and
// read and written like those of core/drawing_state.h.
//
// The slope settings are one set of stored bytes for every command that
// slopes polygons. The doubles take the rows of the new-drawing defaults
// whose defaults fit them (the rise 6, the angle 25 degrees, the percentage
// 8 and the run 12 or 10 by the unit system); the rise mode takes the byte
// row beside them; the angle and percentage modes and the kept-edge switch
// have no row and take stored bytes no row or accessor held (new drawings
// leave them 0). The block and shape settings take the Sv rows of the 2D
// drawing commands whose defaults fit (the block's Z choice 2, the others 0;
// the shape's row is the one the shell also uses). These offsets are part
// of the drawing file and never move.
//
//   record   offset  type    name
//   Savevar  2072    double  slope_rise (SlopeRise), default 6.0
//   Savevar  2080    double  slope_angle (SlopeAngle), radians, default 25 degrees
//   Savevar  2088    byte    slope_by_rise: the slope is a rise over a run
//   Savevar  2089    byte    slope_by_angle (SlopeByAngle)
//   Savevar  2090    double  slope_pct (SlopePercent), default 8.0
//   Savevar  2098    byte    slope_by_pct (SlopeByPercent)
//   Savevar  2099    byte    SlopeKeepHigh: 0 the lowest edge stays, 1 the highest
//   Savevar  2102    double  slope_run (SlopeRun), default 12.0 or 10.0
//   Sv       162     int32   incl_shape: shape 0..6 of the inclined polygons
//   Sv       539     int32   slab_normal: 0 thickness straight up, 1 along the normal
//   Sv       665     int32   blk_zmode: 0 from Z base, 1 from Z height, 2 Z base to Z height
//   Sv       918     int32   blk_mode: 0 base by two corners, 1 by three points
//
// Other names of settings held elsewhere: polyslab_mode is PolySlabKind
// (Sv 547), poly_clockwise ReverseFacing (Sv 1120), height3d SlabThickness
// (Sv 67), vert3d ConeApexAbove (Sv 161), drag3d DragFeedback (Sv 984) and
// article3d AddArticle (Sv 981).
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_VALUE(Savevar, SlopeRise, double, 2072)
KRVN_RECORD_VALUE(Savevar, SlopeAngle, double, 2080)
KRVN_RECORD_FLAG(Savevar, SlopeByRise, 2088)
KRVN_RECORD_FLAG(Savevar, SlopeByAngle, 2089)
KRVN_RECORD_VALUE(Savevar, SlopePercent, double, 2090)
KRVN_RECORD_FLAG(Savevar, SlopeByPercent, 2098)
KRVN_RECORD_FLAG(Savevar, SlopeKeepHigh, 2099)
KRVN_RECORD_VALUE(Savevar, SlopeRun, double, 2102)
KRVN_RECORD_VALUE(Sv, InclShape, int32_t, 162)
KRVN_RECORD_VALUE(Sv, SlabNormal, int32_t, 539)
KRVN_RECORD_VALUE(Sv, BlockZMode, int32_t, 665)
KRVN_RECORD_VALUE(Sv, BlockMode, int32_t, 918)

// The bounds of typed slope values (magnitudes).
inline constexpr double kSlopePercentMax = 5700.0;
inline constexpr double kSlopeRiseMax = 685.0;
inline constexpr double kSlopeRunMax = 1000.0;

// The stored values with the replacements of a zero: the percentage 8, the
// angle 25 degrees, the rise 6 and the run 12 (10 in the metric systems).
double SlopePercentValue();
double SlopeAngleValue();
double SlopeRiseValue();
double SlopeRunValue();

}  // namespace krvn
