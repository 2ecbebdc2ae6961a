// The control-point curves of the Curves menu: menu 372 (Bezier curve) and
// menu 373 (B-spline) are thin wrappers around the one curve command, menu
// 374, which macro libraries also start through callBezbsp. The user picks
// up to twenty control points; the curve follows the cursor or is drawn
// through the points given so far, and is stored on the current layer when
// finished (Shift+F10, or at once with the twentieth point). Each stored
// curve starts the next one.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "draw2d/curve_records.h"

namespace krvn {


// Menu 374's state record.
struct CtlCurveState {
  int32_t state;       // 0 leave, 1 ask for a point, 2 global escape
  int32_t esc_key;     // the key handed to the global escape
  EntRecord curve;     // under construction; its count is the points given
  uint8_t saved_flag;  // the per-drawing input flag on entry
  PointRequest req;
  // The mode as it was on entry: the caller's byte may be gone (a macro's
  // record) while the command runs.
  uint8_t bezier;
  ValueRequest esc;
};

// The record of menus 372 and 373: a sub-state and the mode byte they hand
// to menu 374 (callBezbsp).
struct BezBspWrapState {
  int32_t state;
  uint8_t mode;
};

int32_t CtlCurveCommand(int32_t menu, uint8_t action, void** record, void** args);
int32_t bezier_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t bspline_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterBezierSplineStates();

}  // namespace krvn
