// The geometry menu (menu 560): one key page entering the construction
// commands divide, intersect, menu 551 and tangents.
// The grid menu (menu 507): the snap grid and the two display grids of the
// current layer. Each layer carries its own snap switch, grid switches,
// spacings, origin, grid angle and snap-angle divisions; the menu always
// works on the current layer's record and writes it back after each change.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuGrids = 507;
inline constexpr int32_t kMenuGeom = 560;
// Divisions of a full turn that the snap-angle prompt takes at most.
inline constexpr int32_t kGridDivisionsMax = 720;
inline constexpr int32_t kMsgGridDivisionsTooMany = 272;
inline constexpr int32_t kMsgGridAngleRefused = 261;

struct GridMenuState {
  int32_t step;
  uint8_t savedInput;
  double savedAngleBase;
  double angle;
  point spacing;
  point oldOrigin;
  int32_t divisions;
  int32_t grid;  // 0 snap, 1 grid 1, 2 grid 2
  int32_t anglePrompt;
  union {
    PointRequest pick;
    IntRequest integer;
    DisRequest dis;
    ValueRequest escape;
  } request;
};

// A grid angle brought into 0 .. pi/2 by whole and quarter turns.
double GridAngleNorm(double a);

int32_t GridMenu(int32_t menu, uint8_t action, void** record, void** args);

struct GeomMenuState {
  int32_t step;
  EscapeRequest request;
};

int32_t GeomMenu(int32_t menu, uint8_t action, void** record, void** args);

void RegisterGridMenuStates();

}  // namespace krvn
