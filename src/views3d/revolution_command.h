// The surface of revolution (menu 1072, kind 26): a profile polyline,
// drawn or picked, turned about an axis given by two points. The surface
// takes over the profile's vertex chain; a picked polyline goes once the
// surface is stored, and one undo step brings it back.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuRevolution = 1072;
inline constexpr int32_t kMsgBadRevolution = 725;

struct RevolutionRecord {
  int32_t state;
  int32_t saved;
  uint8_t startNew;
  uint8_t closed;
  uint8_t filled;
  uint8_t inputMode;
  uint8_t inTransaction;  // this command opened the undo transaction of the profile
  uint8_t haveProfile;
  uint8_t picked;         // the profile is an existing polyline
  lgl_addr pickedAddr;
  lgl_addr first;
  lgl_addr last;
  point axisStart;
  point axisEnd;
  PlineRequest pline;
  PointRequest pick;
  DisRequest dis;
  IntRequest intreq;
  double value;
  int32_t count;
};
static_assert(std::is_trivially_copyable_v<RevolutionRecord>);

void RegisterRevolutionState();

}  // namespace krvn
