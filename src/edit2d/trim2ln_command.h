// The two-line trim (menu 543): two picked lines, arcs or circles are cut
// back, or extended, to their crossing, each keeping the side it was
// picked on; a circle becomes the arc that holds its pick. The command asks
// for the next pair until the exit key. The exit key at the second pick
// marks the first entity skipped, so that a pick at the same place finds
// the one below it. Two smart walls meet at the crossing of their picked
// end segments.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kSetSkipped = 13;

struct Trim2lnState {
  int32_t step;
  EntRecord first;
  point pick1;
  point pick2;
  uint8_t wall;
  EditRequest request;
};

// The pick of the step: unlocked layers only, skipped entities passed by;
// a miss clears the skip marks and shows 4725 or 4726.
bool trim2ln_pick(Trim2lnState& r, point p, EntRecord& e);
// Both entities cut to their crossing.
void trim2ln_pair(EntRecord& e1, EntRecord& e2, point k1, point k2);

int32_t trim2ln_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterTrim2lnStates();

}  // namespace krvn
