// Polygons (kind 14) and slabs (kind 23) turned into closed polylines lying
// in the polygon's plane: the polygon's voids become the polyline's voids
// and a slab's thickness its elevation range. The polygon edit command
// converts a selection; the drawing window's context menu one entity.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "geometry/matrix.h"

namespace krvn {

// The polyline record of one polygon, slab or void: each vertex turned by B
// (which lays the plane horizontal) into a straight segment, the record's
// matrix A (B's inverse, written here) turning it back; its elevations from
// the first vertex and, for a slab, its top point. False when a vertex
// cannot be stored (the chain built so far is freed).
bool PolyToPolylineRec(const EntRecord& src, mat4& A, const mat4& B, EntRecord& out);
// Adds the polyline of a polygon or slab (and its voids) on the entity's
// layer with its properties and draws it; the source stays. False when the
// polyline cannot be added.
bool PolyToPolyline(const EntRecord& e);
// Converts every entity of the mode on unlocked layers, deleting each
// source that converted, and reports the count (slabs or polygons by the
// flag). Returns the count.
int32_t PolyToPolylineAll(ModeRecord& mode, bool slabs);

inline constexpr int32_t kMsgConvertedCount = -1835;

}  // namespace krvn
