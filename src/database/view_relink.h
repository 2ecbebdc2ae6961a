// Moving a saved view within the drawing's chain: the view is unlinked and
// linked again just before another view, keeping its blocks, its layer list,
// its attributes and its name, so that everything holding its address or
// its name still finds it.
#pragma once

#include "core/lgl_addr.h"

namespace krvn {

// False (nothing changed) when either view cannot be read or both are the
// same view; first and last are the chain's anchors.
bool view_relink(lgl_addr view, lgl_addr before, lgl_addr& first, lgl_addr& last);

}  // namespace krvn
