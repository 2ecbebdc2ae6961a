// What a user sees of a wall run, generated from its control line, its
// style and its neighbours in the edge network: per style line a plan line
// and a vertical face, caps across capped ends, the end joins with the
// walls it meets, top and bottom covers, cavity outlines, and a marker at
// every edge end with a numbered label at the run's own vertices.
#pragma once

#include <cstdint>

#include "core/bits_dates.h"

namespace krvn {

class TKVWalls;

void GenerateWallEntities(TKVWalls& wall);

// The colour (1 to 14) of a wall's vertex labels: drawn from a generator of
// the wall's own seeded by its join stamp, so that every rebuild gives the
// same colours and no other code's random numbers move.
int32_t WallLabelColour(const TTimeStamp& joinStamp);

}  // namespace krvn
