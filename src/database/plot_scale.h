// Changing the drawing's plot scale. Some sizes of the drawing settings are
// meant in paper units; they are converted across the change so that they
// stay the same on paper. Scale-dependent entities are not changed: their
// drawn size follows the scale, so they are only erased and redrawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace krvn {

// Message numbers (error line).
inline constexpr int32_t kMsgScaleIndexOutside = 7993;

// The Savevar doubles held in paper units, in the order they are converted.
inline constexpr std::array<size_t, 8> kPaperSizeOffsets = {508, 1199, 242, 40, 56, 64, 196, 32};

// Makes scale-table entry index (1..18) the plot scale, converting the
// paper sizes when the paper-size switch is on; with redraw the
// scale-dependent entities are erased before and drawn after. False, with
// nothing changed (message kMsgScaleIndexOutside), for an index outside the
// table. The sizes stay as they are when the old or the new scale has no
// paper factor.
bool scale_setcurr(int32_t index, bool redraw);
// The plot scale step entries up or down the table (redrawn).
void plotscale_step(int32_t step);
// Converts the eight paper sizes between paper units (toDrawing clear) and
// drawing units at the current plot scale, and with toDrawing recomputes one
// paper unit in drawing units. Nothing is done while the plot scale has no
// paper factor.
void scale_convsizes(bool toDrawing, bool allow, bool paperSwitch);
// Erases (after clear) or redraws (after set) the scale-dependent entities
// of the layers that are on, undo recording suspended meanwhile.
void scale_redrawdep(bool after);

}  // namespace krvn
