#include "core/incline_settings.h"

#include "core/math_constants.h"

namespace krvn {

namespace {

bool ImperialUnits() {
  const int32_t u = SavevarUnitSystem();
  return u == 0 || u == 1 || u == 2 || u == 4 || u == 5;
}

}  // namespace

double SlopePercentValue() {
  const double v = SavevarSlopePercent();
  return v == 0.0 ? 8.0 : v;
}

double SlopeAngleValue() {
  const double v = SavevarSlopeAngle();
  return v == 0.0 ? 25.0 * kPi / 180.0 : v;
}

double SlopeRiseValue() {
  const double v = SavevarSlopeRise();
  return v == 0.0 ? 6.0 : v;
}

double SlopeRunValue() {
  const double v = SavevarSlopeRun();
  if (v != 0.0) return v;
  return ImperialUnits() ? 12.0 : 10.0;
}

}  // namespace krvn
