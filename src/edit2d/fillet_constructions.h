// The fillets of the fillet command that the line-circle solver does not
// make: the corner of two lines rounded by an arc whose centre lies on the
// picked sides, and the fillet between a line and a circle or arc that the
// line does not meet. Both store the new arc on the current layer and, with
// FilletTrim on, cut the entities back (or extend them) to the touching
// points. Walls take part once the wall objects are in the drawing store.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMsgWallStylesDiffer = 5173;

// Rounds the corner of two lines picked at pick1 (on line 1) and pick2.
// A radius of exactly 0 only trims both to their corner. Nearly parallel
// lines, which leave no centre, give error 451 and change nothing. False
// when nothing changed.
bool fillet_2lines(EntRecord& e1, EntRecord& e2, point pick1, point pick2);
// The fillet between a line and the arc or circle its endless line misses,
// on the circle's side and on the side of the line pick kl; error 451 when
// no fillet of the radius reaches both. False when nothing changed.
bool fillet_linarc_apart(EntRecord& line, EntRecord& arc, point kl);

}  // namespace krvn
