#include "geometry/number_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace krvn {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

TEST(NumberChecks, FloatValidWindow) {
  struct Case {
    int16_t limit;
    bool textcheck;
    double x;
    bool ok;
  };
  const Case cases[] = {
      {40, false, 0.0, true},
      {40, false, -0.0, true},
      {40, false, 1.0, true},
      {40, false, -2.5e50, true},
      {40, false, 1e-100, false},
      {40, false, 1e96, true},
      {40, false, 1e97, false},
      {40, false, -1e97, false},
      {40, false, std::ldexp(1.0, -319), true},
      {40, false, std::ldexp(1.0, -320), false},
      {40, false, std::ldexp(1.999, 320), true},
      {40, false, std::ldexp(1.0, 321), false},
      {40, false, kNaN, false},
      // NaN and infinity pass a wide enough window unless the text check is on.
      {127, false, kNaN, true},
      {127, true, kNaN, false},
      {127, false, kInf, true},
      {127, true, -kInf, false},
      {127, true, 1.0, true},
      // The smallest numbers: only the lowest byte decides.
      {40, false, FromBits(0x0000000000000100ull), true},
      {40, false, FromBits(0x0000000000000001ull), false},
      {40, false, FromBits(0x8000000000000000ull), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(float_valid(c.limit, c.textcheck, c.x), c.ok) << c.limit << " " << c.textcheck << " " << c.x;
  EXPECT_TRUE(pnt_valid(point{1, -2, 3e90}));
  EXPECT_FALSE(pnt_valid(point{1, 2, kNaN}));
  EXPECT_FALSE(pnt_valid(point{1e-200, 2, 3}));
}

}  // namespace
}  // namespace krvn
