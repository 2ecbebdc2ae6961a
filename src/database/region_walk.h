// A walk told the region its caller looks at: it still yields every entity
// its mode takes, testing none against the region, but passes over the runs
// of the chain that earlier window walks learnt (database/chain_runs.h) when
// their extents lie wholly outside the region, edges included. A run holds
// only lines, circles and arcs without attributes, whose every point lies in
// its extent: a caller whose work on such an entity needs one of its points
// in the region (the stretch) loses nothing by it.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/iteration_modes.h"

namespace krvn {

inline constexpr uint8_t kModeFlagRegion = 4;
static_assert((kModeFlagRegion & (kModeFlagBox | kModeFlagCrossing)) == 0);

// Gives the walk the region with the corners a and b (in any order).
void mode_region(ModeRecord& m, point a, point b);

}  // namespace krvn
