// The L-intersection clean-up (menu 548): where two walls meet end to end
// inside a box the user draws. Two smart walls get their end points moved
// to the crossing of their axes (of different styles at a right angle the
// wall picked at a third point runs through and the other butts against
// it); the wall lines of two ordinary walls are mitred: the outer lines
// meet at the corners, the inner and middle lines on the corner's diagonal
// or on each other.
//
// Every check and every corner is worked out before the first line
// changes, so a run that ends with a message leaves the drawing as it was.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMsgLintTooFewLines = 986;
inline constexpr int32_t kMsgLintTooManyLines = 987;
inline constexpr int32_t kMsgLintNoCorner = 993;
inline constexpr int32_t kMsgLintOneWall = -1781;
inline constexpr int32_t kMsgLintManyWalls = -1782;
inline constexpr int32_t kMsgLintSameWall = 4730;
inline constexpr int32_t kMsgLintLocked = 4731;

struct LintState {
  int32_t step;
  point first;
  point second;
  point work;
  EntRecord workEntity;
  PointRequest request;
};

// Below 0 add 2 pi; within sqrt(1e-5) of pi it is pi; from pi on less pi.
double lint_angle_fold(double a);
// Less 2 pi while above 0, then plus pi while below x.
double ang_into_span(double a, double x);
// False only when, with ask, two smart walls need the third point.
bool lint_box_run(point p1, point p2, point p3, bool ask);

int32_t lintsct_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
