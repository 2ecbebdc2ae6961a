// The drawing's layer-preview settings (Sv, stored with the drawing).
#pragma once

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Sv, LyrPreviewUseFill, 603)
KRVN_RECORD_FLAG(Sv, LyrPreviewZoom, 604)
KRVN_RECORD_FLAG(Sv, LyrPreviewErase, 605)
KRVN_RECORD_VALUE(Sv, LyrPreviewFill, double, 607)  // 1 to 100

}  // namespace krvn
