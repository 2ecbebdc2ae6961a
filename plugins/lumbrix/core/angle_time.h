// Small value types and angle helpers shared by the camera, the navigation
// control, the settings and the sun study.
#pragma once

#include <cstdint>

#include "lumbrix/corelib/values.h"

namespace lumbrix {

extern const double kPi;

// Whole units, minutes and seconds: a time of day or an angle. No range is
// enforced.
class HmsValue {
 public:
  HmsValue() = default;
  HmsValue(uint32_t whole, uint32_t minutes, uint32_t seconds) { set(whole, minutes, seconds); }

  void clear() { set(0, 0, 0); }
  void set(uint32_t whole, uint32_t minutes, uint32_t seconds) {
    whole_ = whole;
    minutes_ = minutes;
    seconds_ = seconds;
  }
  void setWhole(uint32_t v) { whole_ = v; }
  void setMinutes(uint32_t v) { minutes_ = v; }
  void setSeconds(uint32_t v) { seconds_ = v; }
  uint32_t whole() const { return whole_; }
  uint32_t minutes() const { return minutes_; }
  uint32_t seconds() const { return seconds_; }
  // The hour-style names the sun-study windows use.
  void setHour(uint32_t v) { whole_ = v; }
  void setMinute(uint32_t v) { minutes_ = v; }
  void setSecond(uint32_t v) { seconds_ = v; }
  uint32_t hour() const { return whole_; }
  uint32_t minute() const { return minutes_; }
  uint32_t second() const { return seconds_; }

  double value() const {
    return static_cast<double>(whole_) + static_cast<double>(minutes_) / 60.0 +
           static_cast<double>(seconds_) / 3600.0;
  }
  double decimalHours() const { return value(); }

 private:
  uint32_t whole_ = 0;
  uint32_t minutes_ = 0;
  uint32_t seconds_ = 0;
};

using ClockTime = HmsValue;

// Into 0..360; a negative whole multiple of 360 gives 360.
double normalizeDegrees(double x);
double degToRad(double x);
double radToDeg(double x);
// Azimuth and elevation in degrees.
LMX::Vector3Df sphericalToVector(double length, double azimuth, double elevation);

}  // namespace lumbrix
