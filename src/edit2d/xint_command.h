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

// The box-mode work; false asks for (another) third point.
bool xint_box_run(point p1, point p2, point third, bool thirdGiven);
// The wall-line-mode work.
void xint_wall_lines(const EntRecord& a, const EntRecord& b, point pickA, point pickB);

int32_t xint_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
