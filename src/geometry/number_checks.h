// The number tests of stored reals: whether a value read from a drawing or
// an import is one the geometry can work with.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// The limit of pnt_valid and of the number tests of entity records.
inline constexpr int16_t kNumberLimit = 40;

// The number test. It looks at the real's top byte (sign and the seven
// highest exponent bits): k = 2 (b and 127) - 127 must lie within +-limit; a
// top byte of 0 or 128 (tiny numbers and zero) passes only when the lowest
// byte is 0. With limit 40 that accepts zero and magnitudes from 2^-319 to
// below 2^321. With textcheck, NaN and infinities fail whatever their bytes.
bool float_valid(int16_t limit, bool textcheck, double x);
// x, y and z pass float_valid(kNumberLimit, false, .).
bool pnt_valid(point p);

}  // namespace krvn
