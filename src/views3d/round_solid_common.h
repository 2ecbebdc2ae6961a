// What the commands of arcs, cylinders, cones, domes and tori share: their
// base circle comes from the circle input (menu 1037) with a reset byte of
// their own record, set on entry and after every circle so that each base
// starts at the first step of the current method; their entity is placed by
// a translation to its centre, converted from a parallel view's system.
#pragma once

#include <cstdint>
#include <string>

#include "commands/menu_entries.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

// Curve options (prompts of the circle input, second message file).
inline constexpr int32_t kPromptArc3D = 91;
inline constexpr int32_t kPromptCylinder = 92;
inline constexpr int32_t kPromptCone = 211;
inline constexpr int32_t kPromptDome = 212;
inline constexpr int32_t kPromptTorus = 95;
inline constexpr int32_t kPromptTruncCone = 213;

// Errors of invalid shapes.
inline constexpr int32_t kMsgBadArc3D = 546;
inline constexpr int32_t kMsgBadCylinder = 547;
inline constexpr int32_t kMsgBadCone = 563;
inline constexpr int32_t kMsgBadDome = 564;
inline constexpr int32_t kMsgBadTorus = 565;

// Asks the circle input for the next base (prompt as above, no text).
int32_t AskCircle(uint8_t& reset, int32_t prompt, CircleRequest& circle);

// The Z of a base by ObjZMode: 2 height Z, otherwise base Z.
double ObjBaseZ();

// A translation to p; in a parallel view followed by the view's inverse.
mat4 PlacedAt(point p);
void SetMatrix(EntRecord& e, const mat4& m);

// A finite value above zero; a finite nonzero span.
inline bool Positive(double v) { return v > 0 && v < 1e300; }
inline bool NonZeroSpan(double a, double b) {
  const double d = b - a;
  return d == d && d != 0 && d > -1e300 && d < 1e300;
}

}  // namespace krvn
