// The snapped cursor and the rubber-band previews that follow it between
// two inputs. Commands steer the preview through the cursor globals below
// (and the display's drag_mode); the drawing window calls cursor_snap and
// drag_entry on every mouse move; input_wait reloads the snap settings and
// input_cmd snaps before a code is delivered.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// The rotated snap that commands set; the pick state and the angle snap
// read it.
struct SnapRotation {
  uint8_t active = 0;
  double angle = 0.0;  // radians
  int32_t count = 0;   // directions
};

// The cursor and preview globals of one drawing window. They live in the
// command-state record, so a window saves and restores them with its stack.
struct CursorGlobals {
  point ref_point{0.0, 0.0, 0.0};  // start of rubber lines and previews
  uint8_t rubber_line = 0;         // a rubber line from ref_point follows the cursor
  uint8_t rubber_box = 0;          // drag mode 0 draws a rectangle from ref_point
  // Above 0 (the spacing above 1e-12) they replace the current colour, line
  // type and spacing of the rubber line and of previews drawn by commands.
  int32_t preview_colour = 0;
  int32_t preview_ltype = 0;
  double preview_spacing = 0.0;
  SnapRotation snap_rotation;
  // Set while a value is typed: grid snap may then leave the cursor alone.
  uint8_t keyboard_entry = 0;
};

CursorGlobals& Cursor();

// Recomputes cursor_point from cursor_point_raw.
void cursor_snap();
// Reloads the grid, angle-snap and cross-hair settings.
void cursor_settings();
// Draws (draw 1) or erases (draw 0) the rubber line and the preview of the
// current drag mode for the cursor at pt.
void drag_entry(const point& pt, uint8_t draw);
// Draws the reference-point marker of the current input.
void ref_marker_draw(uint8_t draw);

// A preview routine of the drag-mode table.
using DragRoutine = void (*)(const point& pt, uint8_t draw);
// Binds a routine to |mode|; modes without one draw nothing.
void set_drag_routine(int32_t mode, DragRoutine routine);
DragRoutine drag_routine(int32_t mode);
void drag_call(DragRoutine routine, const point& pt, uint8_t draw);

}  // namespace krvn
