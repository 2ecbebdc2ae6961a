#include "geometry/number_checks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace krvn {

bool float_valid(int16_t limit, bool textcheck, double x) {
  if (textcheck && !std::isfinite(x)) return false;
  uint8_t bytes[8];
  std::memcpy(bytes, &x, sizeof bytes);
  const int k = 2 * (bytes[7] & 127) - 127;
  if (k == -127) return bytes[0] == 0;
  return std::abs(k) <= limit;
}

bool pnt_valid(point p) {
  return float_valid(kNumberLimit, false, p.x) && float_valid(kNumberLimit, false, p.y) &&
         float_valid(kNumberLimit, false, p.z);
}

}  // namespace krvn
