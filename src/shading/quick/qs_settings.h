// The quick shader's drawing settings (kept in the Sv record, saved with
// the drawing) and the driver's two capability flags, which each drawing
// window keeps with its view state.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"
#include "core/record_fields.h"

namespace krvn {

// 0 all layers that are on, 1 the current layer, 2 the selection set.
KRVN_RECORD_VALUE(Sv, QuickShadeScope, int32_t, 661)
// The light selector 0 .. 2.
KRVN_RECORD_VALUE(Sv, QuickShadeLight, int32_t, 966)
// The render style and edge mode 0 .. 3.
KRVN_RECORD_VALUE(Sv, QuickShadeEdges, int32_t, 970)
// The ambient level 1 .. 10.
KRVN_RECORD_VALUE(Sv, QuickShadeAmbient, int32_t, 1016)

inline int32_t QsEdgeMode() { return SvQuickShadeEdges(); }

// Set by QsDriverOpen: the driver takes per-vertex shading (style bit 3)
// and its second flag (style bit 4).
extern uint8_t QsCanSmooth;
extern uint8_t QsCanSmoothB;
inline void SetQsCanSmooth(bool on) { QsCanSmooth = on ? 1 : 0; }
inline void SetQsCanSmoothB(bool on) { QsCanSmoothB = on ? 1 : 0; }

}  // namespace krvn
