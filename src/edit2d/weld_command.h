// Welding: two smart walls joined into one at their end segments (the gap
// closing uses it with its collinearity check), and the collinearity test
// the weld and the gap closing share.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// |crossz(p1, p2, p3)| < tol.
bool collinear_tol(point p1, point p2, point p3, double tol);
// Welds wall e2 onto wall e1 at the end segments s1 and s2 (0 or N - 2).
// With check, e2's segment must lie on the line of e1's. Nothing changes
// when a segment is not an end segment, a check fails, a layer is locked,
// or a wall welded to itself would keep two points or fewer. True when the
// walls were welded.
bool walls_weld(const EntRecord& e1, const EntRecord& e2, int32_t s1, int32_t s2, bool check);

}  // namespace krvn
