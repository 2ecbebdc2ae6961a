// Checks that an entity record describes usable geometry before it is
// stored, after it is read, during the drawing audit and on import: a known
// kind, radii, sizes and point pairs that are not degenerate, counts within
// their arrays, a colour that exists, and numbers that are neither NaN nor
// infinite nor absurdly large or small. The checks only answer; callers
// repair, skip or report. The tests of single reals and points are
// geometry/number_checks.h.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/number_checks.h"

namespace krvn {

// A colour number that exists: a palette entry 0..255 or a true colour, the
// RGB value 0x00BBGGRR plus 1000.
bool ent_colorvalid(int32_t color);

// True when the record passes. `geometry` runs the per-kind tests and the
// colour test; `numbers` adds the number tests of the kind's reals. Nothing
// of the record is changed (angle normalisation works on copies). Object
// entities then pass the checks of their live object (objent_check): kinds
// 22 and 29..45 after the colour test, every kind without `geometry`.
bool ent_valid(const EntRecord& e, bool geometry, bool numbers);

}  // namespace krvn
