// The polyline editor's corner fillet (Shift+F6) and chamfer (Shift+F7):
// the user picks two adjacent segments of one polyline, and the
// corner between them is rounded with the drawing's FilletRadius or bevelled
// with ChamferDist1 (along the first pick's segment) and ChamferDist2.
//
// The corner is changed in the polyline's own vertex chain: the corner
// vertex moves to the first tangent (or chamfer) point and one vertex is
// inserted at the second. The polyline keeps its address, voids,
// attributes, hatch, solid flag and elevations, and every check runs before
// the chain changes, so a refused corner leaves the drawing exactly as it
// was and a done one is a single undo step.
//
// A fillet may also join a straight segment to an arc segment, or two arc
// segments: an arc is cut back along its own circle. A chamfer needs two
// straight segments (error 5175).
#pragma once

#include <cstdint>

#include "draw2d/polyline_edit.h"

namespace krvn {

// Sub-states of the editor.
inline constexpr int32_t kPeCornerFirst = 20;
inline constexpr int32_t kPeCornerSecond = 21;
inline constexpr int32_t kPeCornerRadius = 22;
inline constexpr int32_t kPeCornerDist1 = 23;
inline constexpr int32_t kPeCornerDist2 = 24;
// The fillet between two arc segments, worked out at once with the polyline
// shown picked.
inline constexpr int32_t kPeCornerArcs = 27;

inline constexpr int32_t kMsgCornerTooLarge = 3590;
inline constexpr int32_t kMsgCornerTooSmall = 3591;
inline constexpr int32_t kMsgCornerVoidFirst = 3608;
inline constexpr int32_t kMsgCornerVoidSecond = 3609;
inline constexpr int32_t kMsgCornerOtherPline = 3610;
inline constexpr int32_t kMsgCornerPromptFillet = 3626;
inline constexpr int32_t kMsgCornerPromptChamfer = 3627;
inline constexpr int32_t kMsgCornerPromptSecond = 3628;
inline constexpr int32_t kMsgCornerNotAdjacent = 5174;
inline constexpr int32_t kMsgCornerNotStraight = 5175;
inline constexpr int32_t kMsgCornerParallel = 451;

// Shift+F6 (fillet) or Shift+F7 (chamfer) in the editor's main sub-state.
void pline_corner_start(PolyEditState& s, bool fillet);
// Labels, prompt and request of the corner sub-states.
int32_t pline_corner_show(PolyEditState& s);
// What the request of a corner sub-state brought back.
void pline_corner_input(PolyEditState& s);
// The corner between the editor's two picked segments (corner1 at pick1,
// corner2 at pick2); false with its error written when refused.
bool pline_corner_run(PolyEditState& s);

}  // namespace krvn
