// The fix-ups every opened drawing passes after its header was read: the
// password, the settings older program versions lack, repairs switched on
// in the INI file, the reference load, and the state of the new window. A
// step marked for versions below v runs only when the drawing's internal
// version is below v; a drawing saved by this program passes none of them,
// and the internal version itself is never written here.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

// The internal version this program writes.
inline constexpr int32_t kCurrentInternalVersion = kDrawingFormatVersion;

// Message numbers.
inline constexpr int32_t kMsgMissingFillImages = 4570;

// Whether the opened drawing holds paper-space entities and views.
struct PaperSpaceFlags {
  bool entities = false;
  bool views = false;
};
PaperSpaceFlags& DrawingPaperSpace();

// False only when the drawing's password was not given.
bool PostOpenFixups(int32_t convertedFrom, bool full, bool isDrawing);

// The version steps of the settings records that an upgrade of older
// drawings runs (Savevar only; every step below its threshold).
void UpgradeSavevarSteps(int32_t version);

}  // namespace krvn
