// The switches the selection menu sets in clipboard mode and the copy
// reads: the base point of the next clip, whether the user picks it, and
// whether the selection's centre is taken in its place. The clipboard
// object of the exchange keeps its accessors over this record, so the
// selection menu reaches them without the clipboard.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// The selection set the clipboard works on.
inline constexpr int32_t kClipSelectionSet = 10;
// The clipboard's cut and copy commands, which the selection menu runs.
inline constexpr int32_t kCmdCut = 123;
inline constexpr int32_t kCmdCopy = 124;

struct ClipSwitches {
  point basePoint{0, 0, 0};
  bool pickBasePoint = false;
  bool centreAsBase = false;
};

// The program's one record.
ClipSwitches& GetClipSwitches();
// Back to the start-up values (the clipboard object's end, and tests).
void ResetClipSwitches();

// Whether the clipboard's set holds an entity.
bool ClipHasSelection();
// With both switches on, the base point becomes the centre of the set's
// extents at the current Z base and the pick switch goes off.
void SetClipBaseAtCentre();

}  // namespace krvn
