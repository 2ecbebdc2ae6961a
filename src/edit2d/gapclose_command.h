// Wall gap closing (menu 584): the user draws a box across a gap; the wall
// lines that end in the box are joined in collinear pairs across it, or two
// smart walls ending in it are welded into one. Entered with a remove flag
// (the door, window and wall commands: what lies in the box is taken out
// first and comes back when nothing joins) and a smart-wall flag (the
// clean-up menu: smart walls are welded too); callMenu584 of
// commands/menu_entries.h enters it with the two flags.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMsgNothingCollinear = 173;

struct GapcloseArgs {
  uint8_t remove;
  uint8_t smartWalls;
};

struct GapcloseState {
  int32_t step;
  point first;
  point second;
  int32_t savedStep;
  PointRequest request;
  ValueRequest escape;
  uint8_t remove;
  uint8_t smartWalls;
};

// The keys of the box steps under the caption: key 2 (rotated area) only
// at the second corner with a turned cross-hair, key 6 layer search, exit.
void gapclose_labels(int32_t caption, bool secondCorner);
// F2 at the second corner with a turned cross-hair flips the rotated area,
// F6 the layer search, the exit key sets exitStep; any other key (F2
// elsewhere too) keeps the step in savedStep and sets escapeStep.
void gapclose_keys(int32_t key, int32_t& step, int32_t& savedStep, int32_t exitStep, int32_t escapeStep);
// T's end nearest S moves to S's far end (x and y), so that T spans both.
void line_bridge(EntRecord& t, const EntRecord& s);
void gapclose_run(point p1, point p2, bool remove, bool smartWalls);
int32_t gapclose_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
