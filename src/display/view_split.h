// The drawing window split by a strip at its right: the drawing keeps its
// scale and place whichever of its rectangles is selected (the drawing part
// left of the strip, or the whole window while input waits), and the view
// set-up reads the box from the selected rectangle's own mapping.
#pragma once

#include <cstdint>

namespace krvn {

// Selects rectangle n with the view window that keeps the current mapping.
void view_clip_select_keep(int32_t n);

}  // namespace krvn
