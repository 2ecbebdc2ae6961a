// The 3D arc (menu 1013, kind 13), the vertical cylinder (menu 1016) and
// the horizontal cylinder (menu 1017, kind 16 lying on its side). The arc
// and the vertical cylinder take their base from the circle input; the
// horizontal cylinder takes its two axis points.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuArc3D = 1013;
inline constexpr int32_t kMenuCylVert = 1016;
inline constexpr int32_t kMenuCylHori = 1017;

// Menus 1013 and 1016.
struct CircleSolidRecord {
  int32_t state;
  int32_t saved;
  uint8_t reset;
  CircleRequest circle;
  IntRequest intreq;
  int32_t count;
  DisRequest dis;
  double value;
};

// Menu 1017.
struct HoriCylinderRecord {
  int32_t state;
  int32_t saved;
  point second;
  point first;
  PointRequest pick;
  DisRequest dis;
  IntRequest intreq;
  double value;
  int32_t count;
};
static_assert(std::is_trivially_copyable_v<CircleSolidRecord> && std::is_trivially_copyable_v<HoriCylinderRecord>);

void RegisterArcCylinderStates();

}  // namespace krvn
