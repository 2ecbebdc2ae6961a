// The arithmetic of the sun study: the settings record every tab edits and
// the view keeps, the low-precision solar position of one instant with the
// day's sunrise, solar noon and sunset, and the division of a day into the
// study's instances.
//
// Angles are degrees (longitude east positive, latitude north positive,
// azimuth from north through east); times are decimal clock hours of the
// place, daylight saving included when it is on; the time zone is the
// offset of standard time from UTC in hours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lumbrix/core/angle_time.h"

namespace lumbrix {

// One computed instant. Altitude and azimuth 100 mark a record not
// computed yet.
class SunPosition {
 public:
  double altitude() const { return altitude_; }
  void setAltitude(double v) { altitude_ = v; }
  double elevation() const { return altitude_; }
  void setElevation(double v) { altitude_ = v; }
  double azimuth() const { return azimuth_; }
  void setAzimuth(double v) { azimuth_ = v; }
  double sunrise() const { return sunrise_; }
  void setSunrise(double v) { sunrise_ = v; }
  double sunset() const { return sunset_; }
  void setSunset(double v) { sunset_ = v; }
  double solarNoon() const { return solarNoon_; }
  void setSolarNoon(double v) { solarNoon_ = v; }
  bool operator==(const SunPosition&) const = default;

 private:
  double altitude_ = 100.0;
  double azimuth_ = 100.0;
  double sunrise_ = 0.0;
  double sunset_ = 0.0;
  double solarNoon_ = 0.0;
};

class SunStudySettings {
 public:
  SunStudySettings() : startTime_(8, 0, 0), endTime_(17, 0, 0) {}

  ClockTime time() const { return time_; }
  void setTime(const ClockTime& t) { time_ = t; }
  void setHour(uint32_t v) { time_.setHour(v); }
  void setMinute(uint32_t v) { time_.setMinute(v); }
  void setSecond(uint32_t v) { time_.setSecond(v); }
  int32_t day() const { return day_; }
  void setDay(int32_t v) { day_ = v; }
  int32_t month() const { return month_; }
  void setMonth(int32_t v) { month_ = v; }
  int32_t year() const { return year_; }
  void setYear(int32_t v) { year_ = v; }
  int32_t frequency() const { return frequency_; }
  // 0..5 as given; any other value becomes 1 (every 15 minutes).
  void setFrequency(int32_t v) { frequency_ = v >= 0 && v <= 5 ? v : 1; }
  double longitude() const { return longitude_; }
  void setLongitude(double v) { longitude_ = v; }
  double latitude() const { return latitude_; }
  void setLatitude(double v) { latitude_ = v; }
  float timeZone() const { return timeZone_; }
  void setTimeZone(float v) { timeZone_ = v; }
  uint8_t apparent() const { return apparent_; }
  void setApparent(uint8_t v) { apparent_ = v; }
  uint8_t sunriseToSunset() const { return sunriseToSunset_; }
  void setSunriseToSunset(uint8_t v) { sunriseToSunset_ = v; }
  uint8_t daylightSaving() const { return daylightSaving_; }
  void setDaylightSaving(uint8_t v) { daylightSaving_ = v; }
  int32_t dstHours() const { return dstHours_; }
  void setDstHours(int32_t v) { dstHours_ = v; }
  int32_t dstMinutes() const { return dstMinutes_; }
  void setDstMinutes(int32_t v) { dstMinutes_ = v; }
  ClockTime startTime() const { return startTime_; }
  void setStartTime(const ClockTime& t) { startTime_ = t; }
  ClockTime endTime() const { return endTime_; }
  void setEndTime(const ClockTime& t) { endTime_ = t; }

  int instancesPerDay() const;
  // The end lies at least one step of the frequency after the start
  // (0.1 second allowed for rounding).
  bool isTimeWindowValid() const;

 private:
  ClockTime time_;
  int32_t day_ = 1;
  int32_t month_ = 1;
  int32_t year_ = 2009;
  int32_t frequency_ = 1;
  double longitude_ = -72.0;
  double latitude_ = 41.0;
  float timeZone_ = -5.0f;
  uint8_t apparent_ = 1;
  uint8_t sunriseToSunset_ = 1;
  uint8_t daylightSaving_ = 0;
  int32_t dstHours_ = 1;
  int32_t dstMinutes_ = 0;
  ClockTime startTime_;
  ClockTime endTime_;
};

class SunPositionCalculator {
 public:
  void setSettings(const SunStudySettings& s) { settings_ = s; }
  SunPosition position() const { return result_; }

  int dayOfYear();
  double equationOfTime();
  // Writes sunrise, sunset and solar noon of the result for a declination.
  void computeSunriseSunset(double declination);
  // Altitude and azimuth of the settings' instant, and the day's three
  // events computed with that instant's declination.
  void computeSunPosition();

  // Days since 0000-03-01 shifted so that 2000-01-01 is 730531: the count
  // the sidereal time starts from, by the full Gregorian calendar.
  static int64_t dayCount(int32_t year, int32_t month, int32_t day);
  // Degrees from north through east of a sun at an hour angle and a
  // declination seen from a latitude (all radians); 0 at the zenith.
  static double azimuth(double hourAngle, double declination, double latitude);

 private:
  SunStudySettings settings_;
  SunPosition result_;
  std::array<int, 12> monthLengths_{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
};

std::vector<SunPosition> computeDaySunPositions(SunStudySettings settings);
ClockTime instanceClockTime(int instance, int perDay);
ClockTime hoursToClockTime(double hours);
bool isClockTimeInWindow(const ClockTime& t, double from, double to);

// What the view keeps of the study: its settings and their day's positions.
struct SunStudyState {
  SunStudySettings settings;
  std::vector<SunPosition> positions;
};

}  // namespace lumbrix
