#include "geometry/constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace krvn {
namespace {

// Computed from the stored values at run time, as the start-up does.
double Product(double a, double b) {
  volatile double va = a, vb = b;
  return va * vb;
}

TEST(ProgramConstants, ComputedValuesAreTheProducts) {
  EXPECT_EQ(fuzz, 1e-12);
  EXPECT_EQ(fuzz2, Product(fuzz, fuzz));  // the product, bit for bit
  EXPECT_EQ(fuzz2b, fuzz2);
  EXPECT_EQ(fuzz2c, fuzz2);
  EXPECT_EQ(pi, 3.141592653589793);
  EXPECT_EQ(halfpi, Product(pi, 0.5));
  EXPECT_EQ(twopi, Product(2.0, pi));
  EXPECT_EQ(onehalfpi, Product(pi, 1.5));
  EXPECT_EQ(sqrt2, std::sqrt(2.0));
  EXPECT_EQ(sqrt3, std::sqrt(3.0));
  EXPECT_EQ(ln10, std::log(10.0));
  EXPECT_EQ(pi_single, 3.14159274f);
  EXPECT_EQ(zero2, 0.0);
}

TEST(ProgramConstants, StoredValues) {
  const double stored[] = {zero, one,   two,     three,   four,   ten,    inchunits, half,
                           threequarters, hundred, footunits, mmunit, pattern17, pattern06,
                           pattern08, isoangle, fuzz5, bigreal};
  const double expected[] = {0.0,  1.0,   2.0,   3.0,  4.0,  10.0,        32.0, 0.5,
                             0.75, 100.0, 384.0, 0.79375, 1.7, 0.6, 0.8, 0.955316618, 1e-5, 3.4e38};
  for (size_t i = 0; i < std::size(stored); ++i) EXPECT_EQ(stored[i], expected[i]) << i;
  EXPECT_EQ(mmunit, 25.4 / 32.0);
}

TEST(ProgramConstants, OriginIdentityNilAndNullStamp) {
  EXPECT_EQ(origin.x, 0.0);
  EXPECT_EQ(origin.y, 0.0);
  EXPECT_EQ(origin.z, 0.0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(identmat[r][c], r == c ? 1.0 : 0.0) << r << c;
  EXPECT_EQ(nil_addr.page, -1);
  EXPECT_EQ(nil_addr.offset, 0);
  EXPECT_TRUE(isnil(nil_addr));
  const TTimeStamp zeroStamp{0, 0};
  EXPECT_EQ(std::memcmp(&null_stamp, &zeroStamp, sizeof zeroStamp), 0);
}

TEST(ProgramConstants, RepeatedInitialisationChangesNothing) {
  const double before = fuzz2;
  InitProgramConstants();
  EXPECT_EQ(fuzz2, before);
  EXPECT_EQ(identmat[3][3], 1.0);
}

TEST(LogicalAddress, NilForms) {
  lgl_addr a{5, 128};
  EXPECT_EQ(setnil(a), &a);
  EXPECT_EQ(a.page, -1);
  EXPECT_EQ(a.offset, 0);
  EXPECT_TRUE(isnil({-1, 640}));  // page -1 with any offset
  EXPECT_TRUE(isnil({0, 0}));     // the page-0 header block
  EXPECT_FALSE(isnil({0, 64}));
  EXPECT_FALSE(isnil({3, 0}));
  EXPECT_TRUE(eq_lgl_addr({3, 64}, {3, 64}));
  EXPECT_FALSE(eq_lgl_addr({-1, 0}, {0, 0}));  // both nil, still unequal
  EXPECT_FALSE(eq_lgl_addr({3, 64}, {3, 128}));
}

}  // namespace
}  // namespace krvn
