// The two display grids of the current layer, the absolute-zero marker,
// snapping a point to a grid, and the mapping of a drawing box onto the
// 15-bit device space of the exporters.
//
// The grid fields of a layer record: settingA the origin, settingB the
// snap spacing, settingC and settingD the spacings of grids 1 and 2 (x and
// y used), sflag1 snap on, sflag2 and sflag3 grids 1 and 2 shown, sint the
// snap-angle divisions, sreal the grid angle in radians.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/layers.h"
#include "geometry/matrix.h"

namespace krvn {

// Draws (1) or erases (0) both grids and the absolute-zero marker.
void grid_draw(int32_t mode);
// Grid 1 (which 0) or grid 2 (which 1); true when a break ended it.
bool grid_draw_one(int32_t mode, int32_t which);
void abs_zero_draw(int32_t mode);

// Snaps p to the grid of the spacing, origin and angle.
void grid_snap_pt(point& p, const point& spacing, const point& origin, double angle);
// matrix: rotation about z by the angle, then translation to the origin.
void gridCalc(const point& origin, double angle, mat4& inverse, mat4& matrix);
// A spacing of 0 (or one that is not finite) leaves that coordinate as it is.
void gridsnapto(point& p, const point& spacing, const mat4& inverse, const mat4& matrix);

// The snap-angle divisions of a layer: the stored value is kept as read,
// and 0 or below means 4 where the snap uses it.
int32_t snap_divisions(const LyrRecord& r);

// The mapping of the box onto the device space of 32767 units.
struct DevCoordScale {
  double scale;
  double x_offset;
  double y_offset;
  int32_t width;
  int32_t height;
};
extern DevCoordScale dev_coord;
void dev_coord_scale(double xmax, double ymax, double xmin, double ymin);

}  // namespace krvn
