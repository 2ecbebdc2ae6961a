// The two switches of the symbol insertion height that the template
// settings menu toggles: the 2D-height switch (in a plan view the status
// line names the height rule instead of a height) and its companion (which
// of the two rules it names). No default row names them; they take stored
// bytes no row or accessor held, and never move. An older drawing reads
// them as off.
//
//   record   offset  type    name
//   Savevar  2378    byte    2D-height switch
//   Savevar  2379    byte    its companion
#pragma once

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Savevar, SymHeight2D, 2378)
KRVN_RECORD_FLAG(Savevar, SymHeight2DCompanion, 2379)

}  // namespace krvn
