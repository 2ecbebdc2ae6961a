// Where an entity search looks. Every input event carries the cursor point
// after grid and angle snap; a pick of an entity at that point would search
// a grid point instead of where the user pointed, and miss a circle or a
// slanted line between grid points. Input delivery notes each event's point
// with the cursor's own position, and the entity search at that point looks
// at the cursor's position.
#pragma once

#include "core/point.h"

namespace krvn {

// The point the last input event delivered and the cursor's own position
// then.
void pick_cursor_note(point delivered, point cursor);
// The point an entity search at p looks at: the cursor's own position when
// p is the point the last event delivered (x and y), else p.
point pick_cursor_for(point p);

}  // namespace krvn
