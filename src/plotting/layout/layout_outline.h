// What the plot layout placement draws besides the drawing: the dashed
// paper outline with the tile divisions of a sheet split into pages, the
// rectangle of the drawing's extents that follows the cursor while the user
// chooses where the drawing goes (drag kind 11), the drawing's extents as
// the current view projects them, and the plot-scale readout.
#pragma once

#include <array>
#include <cstdint>

#include "core/point.h"
#include "geometry/matrix.h"

namespace krvn {

// The drag kind of the layout rectangle.
inline constexpr int32_t kDragLayoutRect = 11;
inline constexpr int32_t kMsgPlotScaleReadout = 2494;

// The layout rectangle's drag record: part of the placement state's
// record, reached through LayoutDragActive while drag kind 11 runs.
struct LayoutDragRecord {
  double left;   // extents from the cursor, drawing units
  double right;
  double above;
  double below;
  double halfWidth;  // of the drawing's extents
  double halfHeight;
  int32_t columns;
  int32_t rows;
  int32_t colour;
  double angle;  // radians
  mat4 rotation;
  int32_t scaleIndex;
};

LayoutDragRecord*& LayoutDragActive();

// One side of the outline: draw mode 1 draws, 0 erases. Dashed sides of
// colour 8 or 2 take line type 3 at 16 pixels; colour 2 is heavy.
void outline_line_draw(int32_t mode, int32_t colour, const mat4& m, bool dashed, bool transform, double x1,
                       double y1, double x2, double y2);
// The paper outline about the centre, with the tile marks of a sheet of
// several pages when dashed.
void layout_outline_draw(const point& centre, int32_t mode, int32_t colour, bool dashed, const mat4& m,
                         double halfHeight, double halfWidth);
// Drag kind 11: the rectangle about the cursor.
void layout_drag_draw(const point& cursor, uint8_t draw);

// Half sizes and centre of the extents of the layers that are on, as the
// current view shows them. The layers' stored extents are recomputed first
// (message 74) when recompute and flag both say so; the flag is cleared.
void dwg_halfext(double& halfWidth, double& halfHeight, point& centre, bool recompute, bool& flag);

// The eight corners of a box: x from the minimum at 0, 1, 5, 4; y from the
// minimum at 0, 3, 7, 4; z from the minimum at 0, 1, 3, 2.
void box_corners(const point& min, const point& max, std::array<point, 8>& corners);
void box_set_coord(std::array<point, 8>& corners, const std::array<int, 4>& which, int coordinate, double value);
// The box as the current view projects it (in perspective, by the
// midpoints of its edges).
void box_view_extents(point& min, point& max);
void box_edgemid_extents(const std::array<point, 8>& corners, point& min, point& max);
void ext_fold_proj(const point& p, point& min, point& max, bool& any);

// Message 2494 and the scale's name in the coordinate bar.
void plotscale_show(int32_t scaleIndex);

void RegisterLayoutDrag();

}  // namespace krvn
