// Planar 3D polygons (kind 14) and slabs (kind 23, a polygon extruded by a
// vector): the polygon and slab menus and the three input commands they
// offer, horizontal (any number of points), rectangular (two corners) and
// vertical (a base line). One setting (PolySlabKind) tells the commands
// which of the two kinds they make.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuPolyRect = 1010;
inline constexpr int32_t kMenuPolyVert = 1011;
inline constexpr int32_t kMenuPolyHoriz = 1012;
inline constexpr int32_t kMenuPolyIncl = 1015;
inline constexpr int32_t kMenuPolyMenu = 1066;
inline constexpr int32_t kMenuSlabMenu = 1067;
inline constexpr int32_t kMenuPolyEntry = 1068;
inline constexpr int32_t kMenuView3dKeys = 1001;

// Errors of the horizontal command.
inline constexpr int32_t kMsgRepeatedPoint = 42;
inline constexpr int32_t kMsgCrossingEdge = 39;
inline constexpr int32_t kMsgPolyFull = 43;
inline constexpr int32_t kMsgClosedOnFirst = 338;
inline constexpr int32_t kMsgZeroSlab = 5713;
inline constexpr const char* kZeroSlabText = "Slabs of Zero thickness will be created as a Polygons.";

// The state records; the arena zero-fills them.
struct PolyMenuRecord {
  int32_t state;
  EscapeRequest request;
  ValueRequest global;
  uint8_t editArg;  // the argument record of the polygon and slab edit
};

struct PolyHorizRecord {
  int32_t state;
  int32_t saved;
  EntRecord ent;  // the polygon under construction
  int32_t count;  // points taken
  PointRequest pick;
  DisRequest dis;
  ValueRequest global;
  double value;
};

struct PolyTwoPointRecord {
  int32_t state;
  int32_t saved;   // the prompt of the value asked
  int32_t resume;  // the point state a value, view or key returns to
  point p1;
  point p2;
  PointRequest pick;
  DisRequest dis;
  ValueRequest global;
  double value;
};
static_assert(std::is_trivially_copyable_v<PolyHorizRecord> && std::is_trivially_copyable_v<PolyTwoPointRecord>);

// The placements, exposed for the commands that share them.
// A slab of the slab settings would have no thickness.
bool ZeroThicknessSlab();
// Sets kind, Z, extrusion point and facing of a polygon of count vertices
// taken in plan, by the polygon or slab settings.
void PlaceHorizontal(EntRecord& e);

void RegisterPolygonCommandStates();

}  // namespace krvn
