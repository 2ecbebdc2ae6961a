// The segment flags of the polyline input (sub-state 14 of menu 16): a
// flagged segment is a hidden one, left out wherever flagged segments are
// hidden. Flags are flipped one segment at a time by pointing at it, or set
// or cleared on every segment of selected polylines, voids included.
#pragma once

#include <cstdint>

#include "draw2d/polyline_input.h"

namespace krvn {

// Selection modes of the flags.
inline constexpr uint8_t kSegFlagSet = 0;
inline constexpr uint8_t kSegFlagClear = 1;
inline constexpr uint8_t kSegFlagToggle = 2;

// The prompt of the sub-state (the next state) and its input.
int32_t plin_segflags_prompt(GetPlinState& s, const PlineRequest& q);
void plin_segflags_input(GetPlinState& s);

// Every segment of the polyline's outline and voids flagged (on) or not,
// writing only the vertices whose flag changes. False when a chain is
// damaged (error 41 of the second message file).
bool pline_segflags_setall(const EntRecord& pline, bool on);

}  // namespace krvn
