// The 3D curve (menu 1041, kind 18, a curve through 4 to 256 points) and
// the mesh surface (menu 1022, kind 21, a 4 x 4 net of points picked one
// by one, as a box or above four base points).
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuCurve3D = 1041;
inline constexpr int32_t kMenuMesh = 1022;
inline constexpr int32_t kMsgCurveFull = 582;
inline constexpr int32_t kMsgCurveRepeat = 583;

struct Curve3DRecord {
  int32_t state;
  int32_t saved;
  uint8_t entry3d;   // points come from the 3D point entry
  uint8_t extraSet;  // the first extra point is taken
  int32_t count;
  point pts[kSplineMaxPoints];
  point extra1;
  point extra2;
  PointRequest pick;
  IntRequest intreq;
  DisRequest dis;
  int32_t ivalue;
  double value;
};

struct MeshRecord {
  int32_t state;
  int32_t saved;
  int32_t number;  // the next point, 1..16
  point pts[16];
  point corner1;
  point corner2;
  point base[4];
  int32_t baseCount;
  PointRequest pick;
  IntRequest intreq;
  DisRequest dis;
  int32_t ivalue;
  double value;
};
static_assert(std::is_trivially_copyable_v<Curve3DRecord> && std::is_trivially_copyable_v<MeshRecord>);

void RegisterCurveMeshStates();

}  // namespace krvn
