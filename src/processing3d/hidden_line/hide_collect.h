// The collection pass of one tile: every entity of the mode that can reach
// the tile is tessellated, and every polygon it yields is projected into
// view coordinates, clipped (clip cube, near plane, tile) and stored as a
// face, a cut-out or a segment of its entity's group.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "processing3d/hidden_line/hide_store.h"
#include "display/view_state_matrices.h"

namespace krvn {

// A tile in view coordinates (z 0 at both corners).
struct HideTileRect {
  double minX, minY, maxX, maxY;
};
// Tile (i, j) of the working rectangle: column i along x, row j along y;
// the whole rectangle without tiles.
HideTileRect HideTileOf(const ViewBoxRec& rect, int32_t i, int32_t j);

void hide_collect(const ModeRecord& mode, int32_t i, int32_t j, bool quiet, const ViewBoxRec& rect, int32_t tileNo);

// The tessellation callback of the pass.
void hide_poly_cb(PipeCtx& c, const EntRecord& poly, const EntRecord& normals, uint8_t solid, uint8_t curved,
                  uint8_t normalsPresent, const mat4* transform);
// False when the entity's projected extent lies beside the tile (and not
// across the eye in perspective).
bool hide_ent_inview(const EntRecord& e);
// Projects, orients and measures a face or cut-out into the item; false
// when nothing of it is left (or it would exceed 256 vertices).
bool hide_face_prep(const EntRecord& poly, const mat4& transform, HideItem& out);
// One outline edge clipped and stored as a segment.
void hide_edge_seg(point p, point q, const mat4& transform);

// The tolerance-based plan orientation of a vertex loop: +1 counter-
// clockwise, -1 clockwise, 0 degenerate; convex unless both turns occur.
int32_t HidePlanOrientation(const point* v, int32_t n, double tol, bool& convex);

// Clips a loop (or, with segment, a two-point segment) against the box
// [0, size] on each axis; the points are relative to the box's minimum
// corner. The result may be empty.
void HideCubeClip(std::vector<point>& pts, point size, bool segment);

}  // namespace krvn
