// The cross-intersection clean-up (menu 582): where two walls cross, every
// side line of one wall is opened between the side lines of the other.
// Outside wall-line mode the user draws a box across the crossing; the
// wall lines that run through the box are opened at their crossings inside
// it, or, for two smart walls, the wall not picked at a third point is cut
// into two walls that meet at the crossing of the axes. In wall-line mode
// one pick on each wall finds the corners through the wall-corner
// candidates.
//
// Every check runs before the first line changes, so a run that ends with
// a message leaves the drawing as it was.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "edit2d/cleanup_common.h"

namespace krvn {

inline constexpr int32_t kMsgXintTooFewCrossings = 1644;
inline constexpr int32_t kMsgXintTooManyCrossings = 1645;
inline constexpr int32_t kMsgXintWallLines = 2165;

struct XintState {
  int32_t step;
  point first;
  point second;
  point third;
  EntRecord work;
  PointRequest request;
};

// The keys of the steps (caption 664): key 2 (rotated area) only at the
// second corner with a turned cross-hair, key 6 layer search, exit.
void xint_labels(bool secondCorner);
// The keys of the T-intersection: F2 at the second corner with a turned
// cross-hair, F6 layer search, the exit key sets exitStep.
bool xint_keys(int32_t key, int32_t& step, int32_t exitStep);
// Both ends outside the box (its border is not outside) and the segment
// crossing the border.
bool xint_crosses_box(const CleanupBox& box, point a, point b);
// The wall classes of the held lines, the first wall's first: m1 and m2
// lines; false (message 2480) when the count does not fit them.
bool xint_classes(const EntRecord* lines, int32_t counted, int32_t& m1, int32_t& m2);
// Opens the four lines at the crossing points found among them: fewer than
// four points give message 1644, more than four 1645.
void xint_open_lines(const EntRecord* const lines[4], int32_t count, const point* pts);

// The box-mode work; false asks for (another) third point.
bool xint_box_run(point p1, point p2, point third, bool thirdGiven);
// The wall-line-mode work.
void xint_wall_lines(const EntRecord& a, const EntRecord& b, point pickA, point pickB);

// The two forms of the command: a box (and a third point for smart walls),
// or in wall-line mode one pick on each wall.
int32_t xint_box_state(XintState& r, uint8_t action);
int32_t xint_wall_line_state(XintState& r, uint8_t action);
int32_t xint_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
