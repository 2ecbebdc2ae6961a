// The reference placement settings: the options of the reference placement
// command, stored with the drawing as named fields of Savevar (the record
// and its accessor macros are those of core/drawing_state.h).
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

// ---- Fields of the reference placement command ----
// No Part gives their offsets. Each takes the default row whose default
// and users fit (used by the files subsystem alone, default 0 or bit 0);
// the scale and the flags no such row is left for take stored bytes that no
// row or accessor held. New drawings leave those 0: a stored scale of 0
// reads as 1. Part of the drawing file from here on; they never move.
//
//   record   offset  type    name
//   Savevar  109     byte    xref_dynamic_rotation
//   Savevar  191     byte    xref_centre
//   Savevar  487     byte    xref_clip_on_place
//   Savevar  1000    double  xref_angle (radians)
//   Savevar  1742    int32   xref_z_option: bit 0 Z base, bits 1 and 2 the
//                            two stored values, bit 3 Z height (row default 1)
//   Savevar  1769    byte    xref_open_manager
//   Savevar  1838    byte    xref_text_flag
//   Savevar  2140    double  xref_scale (0 reads as 1)
//   Savevar  2148    byte    xref_repeat
//   Savevar  2149    byte    xref_ask_name
//   Savevar  2150    byte    xref_view_link
//   Savevar  2151    byte    xref_display_flag1
//   Savevar  2152    byte    xref_display_flag2
//   Savevar  2153    double  xref_z_value1: the Z of option bit 1
//   Savevar  2161    double  xref_z_value2: the Z of option bit 2
// Savevar 2169-2199 stay free for the placement.
KRVN_RECORD_FLAG(Savevar, XrefDynamicRotation, 109)
KRVN_RECORD_FLAG(Savevar, XrefCentre, 191)
KRVN_RECORD_FLAG(Savevar, XrefClipOnPlace, 487)
KRVN_RECORD_VALUE(Savevar, XrefAngle, double, 1000)
KRVN_RECORD_VALUE(Savevar, XrefZOption, int32_t, 1742)
KRVN_RECORD_FLAG(Savevar, XrefOpenManager, 1769)
KRVN_RECORD_FLAG(Savevar, XrefTextFlag, 1838)
KRVN_RECORD_VALUE(Savevar, XrefScale, double, 2140)
KRVN_RECORD_FLAG(Savevar, XrefRepeat, 2148)
KRVN_RECORD_FLAG(Savevar, XrefAskName, 2149)
KRVN_RECORD_FLAG(Savevar, XrefViewLink, 2150)
KRVN_RECORD_FLAG(Savevar, XrefDisplayFlag1, 2151)
KRVN_RECORD_FLAG(Savevar, XrefDisplayFlag2, 2152)
KRVN_RECORD_VALUE(Savevar, XrefZValue1, double, 2153)
KRVN_RECORD_VALUE(Savevar, XrefZValue2, double, 2161)
// ---- end of the reference placement fields ----

}  // namespace krvn
