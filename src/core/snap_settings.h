// The two switches of the object-snap menu's second page, which are not
// stored; the stored object-snap settings are in core/drawing_state.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

// The second page's switches: symbols snapped at their insertion points
// only (fast symbol), and fast 3D snap. A new drawing state clears them.
struct SnapSwitchesRecord {
  uint8_t fast_symbol;
  uint8_t fast_3d;
};
extern SnapSwitchesRecord SnapSwitches;

}  // namespace krvn
