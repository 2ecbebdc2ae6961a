// The slope of a 3D polygon or slab: a new rise per unit of run while its
// lowest (or highest) horizontal edge stays where it is. The object
// properties window and the polygon edit tools set slopes through it.
#pragma once

#include "database/entity_record.h"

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
bool SetPolygonSlope(EntRecord& e, bool keepHigh, bool redraw, double slope);

}  // namespace krvn
