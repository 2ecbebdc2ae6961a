// The cone (menu 1036, kind 17), the dome or sphere (menu 1021, kind 20)
// and the torus (menu 1020, kind 19), each from a circle or arc of the
// circle input. The cone asks for its apex unless it stands upright
// (ConeApexAbove), showing its base meanwhile as a temporary 3D arc.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuCone = 1036;
inline constexpr int32_t kMenuDome = 1021;
inline constexpr int32_t kMenuTorus = 1020;

struct ConeRecord {
  int32_t state;
  int32_t saved;
  uint8_t reset;
  uint8_t baseShown;  // the temporary base arc is drawn
  point apex;         // offset from the base centre
  point centre;
  double startang;
  double endang;
  double radius;
  CircleRequest circle;
  PointRequest pick;
  IntRequest intreq;
  int32_t count;
};

// Menus 1021 and 1020.
struct DomeTorusRecord {
  int32_t state;
  int32_t saved;
  uint8_t reset;
  CircleRequest circle;
  IntRequest intreq;
  DisRequest dis;
  EscapeRequest esc;
  int32_t count;
  double value;
};
static_assert(std::is_trivially_copyable_v<ConeRecord> && std::is_trivially_copyable_v<DomeTorusRecord>);

// The latitudes as entered: a start above 3pi/2 less a turn, then within
// [-pi/2, pi/2]; an end above 3pi/2 less a turn, then within [-pi/2, pi].
double LatStartEntered(double v);
double LatEndEntered(double v);

void RegisterConeDomeTorusStates();

}  // namespace krvn
