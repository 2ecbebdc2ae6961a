// The input style of point entry: how typed coordinates are read (relative
// or absolute, polar or cartesian, direction and distance). The drawing
// keeps one style; while the 3D point entry runs its own style of six is
// set instead. Changing it reports the new style on the error line and
// brings the coordinate fields and the status toolbar's readout in line.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

// The drawing's input style, 0..4; "Default Input Mode" of the INI sets it
// when a drawing is opened or made.
KRVN_RECORD_VALUE(Savevar, InputStyle, int32_t, 192)

inline constexpr int32_t kMsgInputStyleBase = 978;   // + style, below 4
inline constexpr int32_t kMsgInputStyleDirection = 3125;

void SetInputStyle(int32_t style);

// The exported forms for macros and plug-ins.
int32_t get_inpstyl();
void set_inpstyl(int32_t style);
void RegisterInputStyleExports();

}  // namespace krvn
