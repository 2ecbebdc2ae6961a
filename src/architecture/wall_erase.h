// Partial erase of a straight wall: the piece between two break points is
// taken out of the wall's control line, as out of a line. The wall becomes
// shorter, or it keeps the part before the gap and a new wall, linked
// directly after it, takes the part beyond.
#pragma once

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// The erase command's dispatch calls this for kind 34. A curved wall (a
// bulge at its first point) is left as it is.
void perase_wall(EntRecord& e, const point& second, const point& first, const point& side);

}  // namespace krvn
