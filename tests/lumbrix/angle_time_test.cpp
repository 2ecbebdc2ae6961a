#include "lumbrix/core/angle_time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumbrix {
namespace {

TEST(AngleTime, NormalizeDegrees) {
  const struct {
    double in, out;
  } cases[] = {{-10, 350}, {725, 5}, {-360, 360}, {360, 0}, {0, 0}, {359.5, 359.5}, {-725, 355}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(normalizeDegrees(c.in), c.out) << c.in;
}

TEST(AngleTime, HmsValueAndConversions) {
  EXPECT_DOUBLE_EQ(HmsValue(12, 30, 0).value(), 12.5);
  EXPECT_DOUBLE_EQ(ClockTime(0, 0, 36).decimalHours(), 0.01);
  HmsValue v(1, 2, 3);
  v.clear();
  EXPECT_EQ(v.value(), 0.0);
  EXPECT_DOUBLE_EQ(degToRad(180), kPi);
  EXPECT_DOUBLE_EQ(radToDeg(kPi / 2), 90);

  const LMX::Vector3Df up = sphericalToVector(1, 0, 90);
  EXPECT_NEAR(up.x, 0, 1e-6);
  EXPECT_NEAR(up.z, 1, 1e-6);
  const LMX::Vector3Df east = sphericalToVector(2, 90, 0);
  EXPECT_NEAR(east.x, 0, 1e-6);
  EXPECT_NEAR(east.y, 2, 1e-6);
  EXPECT_NEAR(east.z, 0, 1e-6);
}

}  // namespace
}  // namespace lumbrix
