// Arcs and circles stored as smart walls: the curve commands hand their
// finished curve here when both walls switches are on. A curve makes one
// wall of one arc segment; a full circle makes two walls of half a circle
// each, since a wall segment is at most a half circle less than a full one.
#pragma once

#include "database/entity_record.h"

namespace krvn {

// Stores the curve (an arc or circle record) as walls on the current layer
// with the current wall style and elevations. side: the wall lies inside
// the curve. False when nothing was stored (a locked layer reports 2468).
bool arc_to_wall(const EntRecord& curve, bool side);

}  // namespace krvn
