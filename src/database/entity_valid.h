// Checks that an entity record describes usable geometry before it is
// stored, after it is read, during the drawing audit and on import: a known
// kind, radii, sizes and point pairs that are not degenerate, counts within
// their arrays, a colour that exists, and numbers that are neither NaN nor
// infinite nor absurdly large or small. The checks only answer; callers
// repair, skip or report.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "geometry/point.h"

namespace krvn {

// The number test. It looks at the real's top byte (sign and the seven
// highest exponent bits): k = 2 (b and 127) - 127 must lie within +-limit; a
// top byte of 0 or 128 (tiny numbers and zero) passes only when the lowest
// byte is 0. With limit 40 that accepts zero and magnitudes from 2^-319 to
// below 2^321. With textcheck, NaN and infinities fail whatever their bytes.
bool float_valid(int16_t limit, bool textcheck, double x);
// x, y and z pass float_valid(40, false, .).
bool pnt_valid(point p);

// A colour number that exists: a palette entry 0..255 or a true colour, the
// RGB value 0x00BBGGRR plus 1000.
bool ent_colorvalid(int32_t color);

// True when the record passes. `geometry` runs the per-kind tests and the
// colour test; `numbers` adds the number tests of the kind's reals. Nothing
// of the record is changed (angle normalisation works on copies).
bool ent_valid(const EntRecord& e, bool geometry, bool numbers);

// The checks of object entities (text objects, walls, doors, windows,
// cut-outs) need the live object and the command loop's state; the
// object-entity code installs them here. The check receives whether the
// record passed so far and gives the result. Kinds 22 and 29..45 reach it
// after the colour test; without `geometry` every kind does. With none
// installed these checks pass.
using EntObjectCheckFn = bool (*)(const EntRecord& e, bool passed, bool numbers);
void SetEntObjectCheck(EntObjectCheckFn fn);

}  // namespace krvn
