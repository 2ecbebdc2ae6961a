// The 3D line (menu 1009, kind 8 from two points) and the marker (menu
// 1064, kind 5 from one point). Plan points get their Z from the settings;
// true 3D entry takes the points as typed.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuLine3D = 1009;
inline constexpr int32_t kMenuMarker3D = 1064;

struct Line3DRecord {
  int32_t state;
  int32_t saved;  // the point state a value or the view menu returns to
  point p1;
  point p2;
  uint8_t entered;
  PointRequest pick;
  DisRequest dis;
  double value;
};

struct Marker3DRecord {
  int32_t state;
  int32_t saved;
  point p;
  PointRequest pick;
};
static_assert(std::is_trivially_copyable_v<Line3DRecord> && std::is_trivially_copyable_v<Marker3DRecord>);

void RegisterLineMarkerStates();

}  // namespace krvn
