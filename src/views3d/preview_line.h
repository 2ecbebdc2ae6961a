// A temporary line shown over the drawing while a command runs (the 3D
// mirror's mirror line): dashed, in colour 8, drawn by XOR onto the window
// image and never into the display list, so that drawing it a second time
// takes it away again.
#pragma once

#include <cstdint>

#include "database/entity_record.h"

namespace krvn {

// Shows (mode -1) or removes (mode 0) the line of a line record (kinds 1
// and 8). Nothing happens for a record that is not valid or whose ends
// coincide in plan.
void preview_line_draw(int32_t mode, const EntRecord& line);

}  // namespace krvn
