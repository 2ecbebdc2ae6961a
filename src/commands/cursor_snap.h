// The snapped cursor and the rubber-band previews that follow it between
// two inputs. Commands steer the preview through the cursor globals below
// (and the display's drag_mode); the drawing window calls cursor_snap and
// drag_entry on every mouse move; input_wait reloads the snap settings and
// input_cmd snaps before a code is delivered.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "geometry/matrix.h"

namespace krvn {

// The rotated snap that commands set; the pick state and the angle snap
// read it.
struct SnapRotation {
  uint8_t active = 0;
  double angle = 0.0;  // radians
  int32_t count = 0;   // directions
};

// The direction table holds this many directions; larger division counts
// take their directions from the angle directly.
inline constexpr int32_t kSnapDirsMax = 16;

// The angle snap that cursor_settings loads and cursor_snap applies about
// ref_point.
struct AngleSnapState {
  uint8_t active = 0;
  uint8_t ortho = 0;   // only horizontal or vertical, no table
  double base = 0.0;   // radians
  double step = 0.0;   // radians
  int32_t count = 0;   // directions
  double dirs[kSnapDirsMax][2] = {};  // (cos, sin) of base + k * step
};

// Constrains the cursor to the directions dx = +-ratio * dy from ref_point.
struct SlopeLock {
  uint8_t on = 0;
  double ratio = 1.0;
};

// The current layer's snap grid as cursor_settings found it, with the
// grid's transforms made once rather than on every move.
struct GridSnapState {
  uint8_t on = 0;
  point spacing{0.0, 0.0, 0.0};
  point origin{0.0, 0.0, 0.0};
  double angle = 0.0;
  mat4 inverse{};
  mat4 matrix{};
};

// The cross-hair of CursorSetup: arms and angle-indicator points are
// offsets from the cursor, in drawing units; the indicator points' z holds
// the folded angle the indicator shows.
struct CrossHair {
  point arm1{0.0, 0.0, 0.0};
  point arm2{0.0, 0.0, 0.0};
  double aperture_radius = 0.0;  // of the aperture circle
  int32_t aperture_colour = 0;
  point indicator1{0.0, 0.0, 0.0};
  point indicator2{0.0, 0.0, 0.0};
  uint8_t indicator2_on = 0;
  uint8_t skewed = 0;  // CursorSetup's result
};

// The drawing and window settings the cursor and its previews follow.
struct CursorOptions {
  uint8_t crossing_only = 0;       // selection windows always select by crossing
  uint8_t crosshair_full = 0;      // the cross-hair spans the window
  int32_t crosshair_length = 20;   // pixels
  uint8_t indicator_offset_on = 0;
  double indicator_offset = 0.0;   // radians
  int32_t marker_setting = 0;      // 1 and 3 show no normal reference marker
  uint8_t marker_on = 1;
  uint8_t marker_alternative = 0;  // the small marker
  uint8_t markers_suppressed = 0;
  int32_t polygon_corners = 4;
  uint8_t polygon_inscribed = 1;
  uint8_t coord_system = 0;        // the grid origin follows the coordinate system
  point coord_origin{0.0, 0.0, 0.0};
  mat4 coord_matrix{};
  uint8_t typed_input_keeps_grid = 0;  // no grid snap while a value is typed
  int32_t readout_mode = 0;        // the drawing window's readout mode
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

  double preset_direction = 0.0;  // radians; the two directions of drag mode 151
  AngleSnapState angle_snap;
  SlopeLock slope_lock;
  GridSnapState grid_snap;
  CrossHair cross_hair;
  CursorOptions options;
  // The cursor lies inside the view window, and in its second view.
  uint8_t inside_window = 0;
  uint8_t second_view = 0;
  uint8_t marker_shown = 0;  // the reference marker is on the window image
  point marker_at{0.0, 0.0, 0.0};
  // ref_marker_hide: no marker while the reference point stays here.
  uint8_t marker_hidden = 0;
  point marker_hidden_at{0.0, 0.0, 0.0};
  // The preview drawn by the last mouse move, taken off before the next.
  uint8_t preview_shown = 0;
  point preview_at{0.0, 0.0, 0.0};
};

CursorGlobals& Cursor();

// Recomputes cursor_point from cursor_point_raw.
void cursor_snap();
// Reloads the grid, angle-snap and cross-hair settings.
void cursor_settings();
// Builds the cross-hair of the length (pixels) at the angle (radians); true
// when the angle indicator lies off both arms' directions.
bool CursorSetup(double length, double angle);
// Fills the direction table for n directions from the angle snap's base
// and step; at most kSnapDirsMax entries are written.
void snap_dirs_build(int32_t n);
// Direction k (0..n-1) of the angle snap, from the table or computed.
void snap_dir(int32_t k, double& c, double& s);
// Folds modulo 90 degrees into (-45, 45] degrees.
double ang_fold_quarter(double a);
// Modulo 180 degrees, then into -45 to 45 degrees.
double ang_fold45(double a);
// The corners a, (b.x, a.y), b, (a.x, b.y), at a's z.
void box_corners(const point& a, const point& b, point box[4]);
// The line entity of drag mode 117: from pt to ref_point with the current
// properties, line type 1, spacing 16 pixels.
void preview_line_ent(const point& pt, uint8_t draw);
// Draws (draw 1) or erases (draw 0) the rubber line and the preview of the
// current drag mode for the cursor at pt.
void drag_entry(const point& pt, uint8_t draw);
// The preview that follows the mouse: taken off where the last move drew
// it (nothing when none is shown), and drawn at pt.
void drag_preview_hide();
void drag_preview_show(const point& pt);
// Draws the reference-point marker of the current input.
void ref_marker_draw(uint8_t draw);
// Takes the marker off and keeps it off until the reference point moves:
// after an erase the point it marks may lie on nothing left to see.
void ref_marker_hide();

// A preview routine of the drag-mode table.
using DragRoutine = void (*)(const point& pt, uint8_t draw);
// Binds a routine to |mode|; modes without one draw nothing.
void set_drag_routine(int32_t mode, DragRoutine routine);
DragRoutine drag_routine(int32_t mode);
void drag_call(DragRoutine routine, const point& pt, uint8_t draw);

// This window's own previews.
void drag_arrowhead(const point& pt, uint8_t draw);
// Rotated selection window along the cross-hair arms.
void drag_rotbox(const point& pt, uint8_t draw, bool crossing, bool quiet);
void drag_xline(const point& pt, uint8_t draw);

}  // namespace krvn
