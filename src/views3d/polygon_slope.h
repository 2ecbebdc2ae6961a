// The slope of a 3D polygon or slab: a new rise per unit of run while its
// lowest (or highest) horizontal edge stays where it is. The object
// properties window, the polygon edit command and the inclined polygons set
// slopes through it.
#pragma once

#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

// Polygons (14) and slabs (23): two consecutive vertices, the last and the
// first included, lie at one height (within half a unit).
bool ent_hashorizedge(const EntRecord& e);

// False, the entity unchanged, without a horizontal edge. Otherwise true:
// a sloped entity (slope above 1e-5 and below 1000) gets the slope, every
// vertex keeping its plan position and moving in proportion to its height
// above the lowest vertex (below the highest with keepHigh); a slab's top
// point follows at its thickness. With redraw the entity is erased,
// written back and drawn again; without it the caller stores the record.
bool PolySetSlope(EntRecord& e, bool keepHigh, bool redraw, double slope);

// The re-slope alone, without the horizontal-edge test and the redraw:
// every vertex off the reference height (the lowest, or the highest with
// keepHigh) moves in proportion, and a slab's top point follows. An
// entity whose slope is not above 1e-5 and below 1000 (a flat or vertical
// one, or one without a plane) keeps its heights: false then.
bool PolyResloped(EntRecord& e, bool keepHigh, double slope);

// PolySetSlope with redraw on every entity of the mode with more than two
// vertices; one that has no horizontal edge is highlighted and message
// -1867 shown for it.
void PolySlopeAll(ModeRecord& mode, bool keepHigh, double slope);

inline constexpr int32_t kMsgNoHorizontalEdge = -1867;

}  // namespace krvn
