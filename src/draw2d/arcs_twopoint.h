// The arcs that fix their two ends first: by a radius (375), by the
// included angle (376), by the tangent direction at the first end (377);
// each hands its arc to the arc store (362). And the vertical arc (378),
// which a 3D command enters: a kind-13 arc standing on the line between two
// points.
#pragma once

#include "draw2d/curve_records.h"

namespace krvn {

inline constexpr double kArc2ptDefaultRadius = 384.0;
inline constexpr int32_t kMsgVerticalArcEqualAngles = 1528;

struct ArcChordState {
  int32_t subState;
  EntRecord arc;
  point first;
  point second;
  double value;           // the radius (375) or the included angle (376)
  CurveOptions options;
  int32_t pickMode;
  PointRequest request;
  DisRequest typed;
  ArcStoreRec store;
};
static_assert(std::is_trivially_copyable_v<ArcChordState>);

struct ArcVertState {
  int32_t subState;
  double firstAngle;      // 0 on entry
  double secondAngle;     // 2 pi on entry
  point first;
  point second;
  PointRequest request;
  DisRequest typed;
};
static_assert(std::is_trivially_copyable_v<ArcVertState>);

// Menus 375, 376 and 377 share one procedure and one record.
int32_t arcchord_state(int32_t menu, uint8_t action, void** record, void** args);
inline constexpr auto* arc2ptrad_state = &arcchord_state;
inline constexpr auto* arc2ptang_state = &arcchord_state;
inline constexpr auto* arc2pttan_state = &arcchord_state;
int32_t arcvert_state(int32_t menu, uint8_t action, void** record, void** args);

// The kind-13 record of the vertical arc on the line p1-p2 from the second
// typed angle to the first.
void arcvert_build(EntRecord& e, const point& p1, const point& p2, double firstAngle, double secondAngle);

}  // namespace krvn
