// Placing the view compass, menu 1062: the first pick gives its centre, the
// second a point on its circle, F1 puts back the default place and size.
// The place and size are kept as fractions of the window.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuCompassPlacement = 1062;
inline constexpr int32_t kDragCompassCircle = 35;
inline constexpr int32_t kLabelCompassLevel = -34;
inline constexpr int32_t kMsgCompassCentre = -558;
inline constexpr int32_t kMsgCompassRim = -559;
inline constexpr int32_t kLabelCompassDefault = 582;
// Chords of the rubber-band circle while the rim is picked.
inline constexpr int32_t kDragCircleChords = 16;
// A compass smaller than this share of the window is not set.
inline constexpr double kCompassMinRadius = 0.05;

struct CompassPlacementRecord {
  int32_t state;
  point centre;
  point rim;
  point rimFraction;
  point centreFraction;
  double radius;
  int32_t savedSegments;
  PointRequest request;
};
static_assert(std::is_trivially_copyable_v<CompassPlacementRecord>);

// Drag mode 35: the circle about the rubber-band anchor through the cursor.
void compass_circle_drag(const point& cursor, uint8_t draw);

int32_t CompassPlacementCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterCompassPlacement();

}  // namespace krvn
