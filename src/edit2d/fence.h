// The fence polygon input (menu 1058): an input state in which the user
// gives a closed polygon of up to 256 points, side by side, with a rubber
// band from the last point. A point that repeats an earlier one or whose
// side would cross an earlier side is refused; the polygon closes on point 1
// clicked again, on the exit key or at the 256th point. The polygon, or the
// function key that ended the input, goes back in the caller's request; the
// points stay there, so a caller continues its polygon unless it asks for a
// new one.
#pragma once

#include <cstdint>
#include <string>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuFence = 1058;
inline constexpr int32_t kFenceMaxPoints = 256;

struct FencePolyState {
  int32_t step;
  int32_t savedStep;
  PointRequest request;
  ValueRequest escape;
};

// Draws (1) or erases (0) the side from point i to point j (1-based).
void fencepoly_side(const Fence1058Request& r, int32_t i, int32_t j, int32_t mode);
// Whether point n (1-based) differs in plan from each of the points before.
bool fencepoly_fresh(const Fence1058Request& r, int32_t n);
// Whether the newest point equals point 1 in plan.
bool fencepoly_closes(const Fence1058Request& r);
// Whether the newest side (or, closing, the side from the last point back to
// point 1) crosses no other side; sides that meet count as crossing.
bool fencepoly_nocross(const Fence1058Request& r, bool closing);
// Draws (1) or erases (0) the outline, closed or open.
void fencepoly_outline(const Fence1058Request& r, int32_t mode, bool closed);
// A key in the request: Shift+F7 backs up a point, Shift+F8 starts again,
// the exit key closes (or starts again, or ends the input with no points),
// another function key ends the input; any other key goes to the global
// escape state.
void fencepoly_key(Fence1058Request& r, FencePolyState& s, int32_t key);
// Keys 17, 18 and 20 by the count; the caller's other labels stay.
void fencepoly_labels(const Fence1058Request& r);
// "Pick the 3rd point" or "Point 3", by the message file's wording, then the
// caller's part: message -prompt, or the text when prompt is 0.
void fencepoly_prompt(int32_t n, int32_t prompt, const std::string& text);

int32_t fence_poly_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterFenceStates();

}  // namespace krvn
