// Partial erase of a wall: the piece between two break points is taken out
// of the wall's control line. A straight wall is cut as a line, a curved one
// (a bulge at its first point) as the arc of that bulge. The wall becomes
// shorter, or it keeps the part at its first point and a new wall, linked
// directly after it, takes the part beyond the gap.
#pragma once

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// A wall whose first point carries a bulge: its cut needs a side point.
bool wall_is_curved(const EntRecord& e);

// The erase command's dispatch calls this for kind 34; a curved wall goes on
// to perase_wall_curved.
void perase_wall(EntRecord& e, const point& second, const point& first, const point& side);
// The side point chooses which of the two arcs between the break points is
// removed, as for an arc entity.
void perase_wall_curved(EntRecord& e, const point& second, const point& first, const point& side);

}  // namespace krvn
