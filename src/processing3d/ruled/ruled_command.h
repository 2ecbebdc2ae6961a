// The ruled surface command (menu 1126): the user picks a first curve (a
// polyline or a point-list 3D curve), then a second curve of the same kind
// or, after F1, an apex point whose elevation follows the chosen rule; the
// surface of 3D triangles between them is stored and drawn. F10 toggles
// even tracking, Shift+F3 asks for the division size; both belong to the
// drawing ("RuldSurf").
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "processing3d/ruled/ruled_settings.h"

namespace krvn {

inline constexpr int32_t kMenuRuledSurface = 1126;

enum RuledStep : int32_t {
  kRuledDone = 0,
  kRuledFirst = 1,
  kRuledSecond = 2,
  kRuledSizeFromFirst = 3,
  kRuledSizeFromSecond = 4,
  kRuledApex = 7,
  kRuledUserZ1 = 8,
  kRuledUserZ2 = 9
};

struct RuledSurfaceRecord {
  int32_t state;
  int32_t cleared;
  ModeRecord mode;
  EntRecord first;
  EntRecord second;  // the second curve, or a point entity at the apex
  RuledSurfSettings settings;
  double value;  // the distance input writes here: an aligned double
  union {
    PointRequest point;
    DisRequest dis;
  } request;
};

int32_t RuledSurfaceState(int32_t menu, uint8_t action, void** record, void** args);

void RegisterRuledStates();

}  // namespace krvn
