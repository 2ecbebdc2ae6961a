// The divide command (menu 553), which places point entities at the equal
// parts or the golden section of a line, arc, circle, polyline segment,
// wall axis or a line between two points, and the intersection command
// (menu 554), which places one at the crossing of two picked lines.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

inline constexpr int32_t kMenuDivide = 553;
inline constexpr int32_t kMenuIntersect = 554;
inline constexpr int32_t kMsgGoldenOnArc = 1888;
inline constexpr int32_t kMsgParallelLines = 516;
inline constexpr int32_t kMsgParallelLinesBox = 5730;
inline constexpr int32_t kDivCountMax = 999;
inline constexpr double kGoldenSection = 0.6180339887498949;

struct DivideState {
  int32_t subState;
  int32_t returnState;
  double step;
  point first;
  uint8_t savedGolden;
  uint8_t measure;
  uint8_t golden;
  PointRequest request;
  int32_t count;
  IntRequest countRequest;
  DisRequest stepRequest;
};
static_assert(std::is_trivially_copyable_v<DivideState>);

struct IntersectState {
  int32_t subState;
  point line1[2];
  point line2[2];
  ModeRecord mode;
  PointRequest request;
};
static_assert(std::is_trivially_copyable_v<IntersectState>);

// The drawing's division count as the commands use it: 1 to 999.
int32_t div_count();
// False when the point could not be stored.
bool point_store(EntRecord& e);
// The number of points stored.
int32_t divide_line(point start, double dx, double dy, bool golden, bool ends);
int32_t divide_arc(point centre, bool end_too, bool golden, double radius, double endAngle, double startAngle);

int32_t divide_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t intersect_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterDivideStates();

}  // namespace krvn
