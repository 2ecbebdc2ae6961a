// The text cursor of the drag preview. While the text and dimension
// commands ask where a text goes, the preview also draws a character cell
// at the mouse: drag_text_mode 1 with the drawing's justification, 2 with
// the default one, 0 off. The text subsystem binds the routine of row
// kDragTextCursor of the drag table (set_drag_routine).
#pragma once

#include <cstdint>

namespace krvn {

extern uint8_t drag_text_mode;
inline constexpr int32_t kDragTextCursor = 250;

}  // namespace krvn
