// Undo of a layout view made or deleted by the layout mode: taking back a
// new view deletes it with its attributes and layer list; taking back a
// deletion adds the view anew with the same record, attributes and layers.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"

namespace krvn {

// Offers the record for the view just made to the active undo buffer.
void RecordLayoutViewAdded(lgl_addr view);
// Offers the record for the view about to be deleted: undo adds it again.
void RecordLayoutViewRemoval(lgl_addr view);
// Offers the record for a view moved from one sheet to another.
void RecordLayoutViewSheet(lgl_addr view, uint8_t from, uint8_t to);

}  // namespace krvn
