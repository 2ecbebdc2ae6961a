// The drawing settings of the view commands that no record layout names:
// the perspective set-up's heights, cone and option bits, the 3D view menu's
// tilt and compass placement, the rotation step. The table of these
// choices is kept with the others in core/drawing_state.h.
#pragma once

#include "core/drawing_state.h"

namespace krvn {

// ---- Fields of the perspective set-up, the 3D view menu and its compass ----
// Settings named without an offset. perscone has a byte of its own with a
// new-drawing default of 1 (byte 538, which it once shared, is the modelling
// commands' ChainLines). Rows of the new-drawing defaults that fit their
// name, default and users:
//
//   record   offset  type    name
//   Sv       899     byte    perscone: the cone angle fixes the perspective distance (default 1)
//   Sv       559     double  eyeheight: the height of a picked eye (default 1920.0)
//   Sv       567     double  centreheight: the height of a picked centre (default 1920.0)
//   Sv       1128    double  conelength: the length of the drawn view cone (default 384.0)
//   Sv       282     double  RotateStepAngle: one step of the view-rotation controls (default 5 degrees)
//
// and stored bytes no row or accessor held (new drawings leave them 0):
//
//   Sv       1200    double  viewtilt: the tilt of the last perspective compass pick
//   Sv       1208    int32   DragCircleSegments: chords of the rubber-band circle (out of 3..720 reads as 16)
//
// These offsets are part of the drawing file and never move.
KRVN_RECORD_FLAG(Sv, PersCone, 899)
KRVN_RECORD_VALUE(Sv, EyeHeight, double, 559)
KRVN_RECORD_VALUE(Sv, CentreHeight, double, 567)
KRVN_RECORD_VALUE(Sv, ConeLength, double, 1128)
KRVN_RECORD_VALUE(Sv, RotateStepAngle, double, 282)
KRVN_RECORD_VALUE(Sv, ViewTilt, double, 1200)
KRVN_RECORD_VALUE(Sv, DragCircleSegments, int32_t, 1208)
// The view compass's centre (fractions of the window's width and height)
// and its radius (a fraction of the width).
KRVN_RECORD_VALUE(Sv, CompassX, double, 306)
KRVN_RECORD_VALUE(Sv, CompassY, double, 314)
KRVN_RECORD_VALUE(Sv, CompassRadius, double, 322)
// The last compass picks as fractions of the dial: parallel, perspective.
KRVN_RECORD_VALUE(Savevar, DialParallelX, double, 1488)
KRVN_RECORD_VALUE(Savevar, DialParallelY, double, 1496)
KRVN_RECORD_VALUE(Savevar, DialPerspX, double, 1512)
KRVN_RECORD_VALUE(Savevar, DialPerspY, double, 1520)
// ---- end of the perspective and compass fields ----

}  // namespace krvn
