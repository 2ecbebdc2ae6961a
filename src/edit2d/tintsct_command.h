// The T-intersection clean-up (menu 547): where one wall (the stem) runs
// into the side of another (the through wall). Outside wall-line mode the
// user draws a box around the stem's ends and picks the through wall: the
// stem's lines are trimmed or extended to the through wall's near side,
// which opens between them; a smart wall's end is moved onto the other
// wall's axis. In wall-line mode one pick on each wall does the same
// through the wall-corner candidates.
//
// Every check runs before the first line changes, so a run that ends with
// a message leaves the drawing as it was.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMsgTintTooFew = 989;
inline constexpr int32_t kMsgTintTooMany = 990;
inline constexpr int32_t kMsgTintNoCorner = 992;
inline constexpr int32_t kMsgTintNoThrough = 1242;
inline constexpr int32_t kMsgTintNoWall = 4732;
inline constexpr int32_t kMsgTintWallLines = 2163;

struct TintState {
  int32_t step;
  point first;
  point second;
  EntRecord work;
  PointRequest request;
};

// The box-mode work: the stem's ends in the box p1-p2, the through wall at
// the pick.
void tint_box_run(point p1, point p2, point pick);
// The wall-line-mode work: stem line a picked at p1, through line b at p2.
void tint_wall_lines(const EntRecord& a, const EntRecord& b, point p1, point p2);

// The two forms of the command: a box around the stem's ends and a pick
// on the through wall, or in wall-line mode one pick on each wall. The
// wall-line form shares the state record; its work record holds the stem.
int32_t tint_box_state(TintState& r, uint8_t action);
int32_t tint_wall_line_state(TintState& r, uint8_t action);
int32_t tintsct_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
