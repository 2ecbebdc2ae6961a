// Undo of a layout view made by the layout mode: taking it back deletes
// the view with its attributes and layer list; making it again adds it
// anew with the same record, attributes and layers.
#pragma once

#include "core/lgl_addr.h"

namespace krvn {

// Offers the record for the view just made to the active undo buffer.
void RecordLayoutViewAdded(lgl_addr view);

}  // namespace krvn
