// The three circle constructions of the Curves menu: centre and a point on
// the circle (369), the two ends of a diameter (370), three points on the
// circle (371). Each hands its circle to the arc store (362) and starts the
// next one. Circles are closed by nature: their request carries no closed
// flag, so only the filled toggle is offered.
#pragma once

#include "draw2d/curve_records.h"

namespace krvn {

inline constexpr int32_t kMsgCircleDragOn = 1161;
inline constexpr int32_t kMsgCircleDragOff = 1162;

struct CircleState {
  int32_t subState;
  point first;
  point second;
  point third;            // menu 371 only
  EntRecord circle;
  int32_t savedSub;
  int32_t escapeArg;
  CurveOptions options;
  int32_t pickMode;
  PointRequest request;
  ArcStoreRec store;
  ValueRequest escape;
};
static_assert(std::is_trivially_copyable_v<CircleState>);

// Menus 369, 370 and 371 share one procedure and one record.
int32_t circle_state(int32_t menu, uint8_t action, void** record, void** args);
inline constexpr auto* crcrad_state = &circle_state;
inline constexpr auto* crcdia_state = &circle_state;
inline constexpr auto* crc3pt_state = &circle_state;

}  // namespace krvn
