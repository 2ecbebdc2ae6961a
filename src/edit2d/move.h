// The move command (menu 500): a displacement given by two points or taken
// from the last one, then selections moved by it (or, with and-copy, moved
// copies made), and five sub-commands that change the place of one entity
// in its layer's chain, which decides what is drawn over what.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "edit2d/copy.h"

namespace krvn {

inline constexpr int32_t kMenuMove = 500;

// Drawing-order sub-commands.
enum : uint8_t {
  kOrderFirst = 0,   // P first in its layer
  kOrderAfter = 1,   // P directly after R
  kOrderBefore = 2,  // P directly before R
  kOrderLast = 3,    // P last in its layer
  kOrderSwap = 4,    // P and R exchange places
};

struct MoveState {
  int32_t step;
  uint8_t first;      // no displacement given yet
  ModeRecord mode;
  point fence[kFenceRoom];
  point disp;
  point base;
  point target;
  uint8_t is3D;
  EntRecord picked;   // P of the drawing-order sub-commands
  uint8_t orderMode;
  uint8_t excluding;
  int32_t returnStep;
  EditRequest request;
};

// Moves (or with and-copy copies) what the mode walks by disp; returns the
// number of entities walked.
int32_t MoveSelection(ModeRecord& mode, point disp, bool excluding);
void move_show_vector(point disp);

int32_t move_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
