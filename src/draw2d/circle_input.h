// The circle input of the 3D commands (menu 1037): a circle or an arc in
// plan by one of seven methods, handed back to the state that asked for it
// through its CircleRequest. Function keys the input does not use go back
// to the caller, so the caller keeps its own keys while the circle is
// being defined.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "display/pipeline.h"

namespace krvn {

inline constexpr int32_t kMenuCircleInput = 1037;
inline constexpr int32_t kDragCircleInput = 25;

// Results of the request.
inline constexpr uint8_t kCircleGiven = 0;
inline constexpr uint8_t kCircleKey = 2;

// Errors (second message file).
inline constexpr int32_t kMsgCircleCollinear = -123;
inline constexpr int32_t kMsgCircleNoTangent = -546;

struct CircleDragRecord {
  int32_t kind;       // 1..7, by method and step
  uint8_t direction;  // 0: the arc runs clockwise
  point p1;
  point p2;
  point centre;
  double startang;
  double radius;
  PipeCtx ctx;
};

struct CircleInputState {
  int32_t step;      // 1..19; 0 ends the request
  int32_t previous;  // the step when the last input arrived
  CircleDragRecord drag;
  PointRequest pick;
};
static_assert(std::is_trivially_copyable_v<CircleInputState>);

// The arc of a construction: centre, radius and angles in plan.
struct CircleArc {
  point centre;
  double radius;
  double startang;
  double endang;
};

int32_t circle_input_state(int32_t menu, uint8_t action, void** record, void** args);
void circle_drag(const point& cursor, uint8_t draw);
void arc_chords(point centre, double radius, double endang, double startang);

// The arc tangent to P1-P2 at P2 through P3; the arc tangent to P1-P2 and
// P2-P3 at P1. False when the construction has no intersection.
bool arc_tan_start(point p1, point p2, point p3, CircleArc& out);
bool arc_corner(point p1, point p2, point p3, CircleArc& out);
// A + (B - A) turned by -90 degrees in plan, z of A.
point pnt_perp(point a, point b);
bool pts_collinear(point p1, point p2, point p3, double tolerance);

void RegisterCircleInput();

}  // namespace krvn
