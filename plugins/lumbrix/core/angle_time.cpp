#include "angle_time.h"

#include <cmath>

namespace lumbrix {

const double kPi = 4.0 * std::atan(1.0);

double normalizeDegrees(double x) {
  const double k = std::floor(x / 360.0);
  if (k < 0) return std::fmod(x, 360.0) + 360.0;
  if (k > 0) return std::fmod(x, 360.0);
  return x;
}

double degToRad(double x) { return kPi * x / 180.0; }
double radToDeg(double x) { return x * 180.0 / kPi; }

LMX::Vector3Df sphericalToVector(double length, double azimuth, double elevation) {
  const double a = degToRad(azimuth);
  const double e = degToRad(elevation);
  return {static_cast<float>(length * std::cos(e) * std::cos(a)),
          static_cast<float>(length * std::cos(e) * std::sin(a)), static_cast<float>(length * std::sin(e))};
}

}  // namespace lumbrix
