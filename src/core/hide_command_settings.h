// The settings of the hide command in the drawing's settings records, read
// and written like those of core/drawing_state.h. The hidden-line switches
// it shares with the processing are in processing3d/hidden_line/
// hide_settings.h.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

// ---- Fields of the hide command ----
// Which entities a hidden-line run takes and the time the drawing has spent
// in hidden-line runs. No row of the new-drawing defaults names them: they
// take stored bytes no row or accessor held, beside the other hidden-line
// settings; new drawings leave them 0 (every layer that is on, no time
// yet). Part of the drawing file from here on; they never move.
//
//   record   offset  type    name
//   Sv       32      int32   hide_scope: 0 layers that are on, 1 the current layer, 2 a selection set
//   Savevar  1651    int32   hide_seconds: seconds spent in hidden-line runs
KRVN_RECORD_VALUE(Sv, HideScope, int32_t, 32)
KRVN_RECORD_VALUE(Savevar, HideSeconds, int32_t, 1651)
// ---- end of the hide command fields ----

}  // namespace krvn
