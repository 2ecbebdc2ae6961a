#include "lumbrix/sunstudy/sun_calculator.h"

#include <cmath>

namespace lumbrix {
namespace {

// The step of each frequency in hours, and the instances of a day.
struct FrequencyRow {
  int perDay;
  double stepHours;
};

FrequencyRow frequencyRow(int32_t frequency) {
  switch (frequency) {
    case 0: return {288, 5.0 / 60.0};
    case 2: return {48, 0.5};
    case 3: return {24, 1.0};
    case 4: return {8, 3.0};
    default: return {96, 0.25};  // 1, the specific time 5, and anything else
  }
}

// Clock hours of a sun event brought into one day.
double withinOneDay(double hours) {
  double h = std::fmod(hours, 24.0);
  if (h < 0) h += 24.0;
  return h;
}

}  // namespace

int SunStudySettings::instancesPerDay() const { return frequencyRow(frequency_).perDay; }

bool SunStudySettings::isTimeWindowValid() const {
  return endTime_.decimalHours() >= startTime_.decimalHours() + frequencyRow(frequency_).stepHours - 1.0 / 36000.0;
}

int SunPositionCalculator::dayOfYear() {
  const int32_t y = settings_.year();
  monthLengths_[1] = (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 29 : 28;
  int n = settings_.day();
  // A month outside 1..12 counts no more months than the table holds.
  for (int m = 1; m < settings_.month() && m <= 12; ++m) n += monthLengths_[static_cast<size_t>(m - 1)];
  return n;
}

double SunPositionCalculator::equationOfTime() {
  const double b = (dayOfYear() - 81) * 2.0 * kPi / 364.0;
  return 9.87 * std::sin(2.0 * b) - 7.53 * std::cos(b) - 1.5 * std::sin(b);
}

void SunPositionCalculator::computeSunriseSunset(double declination) {
  const double phi = degToRad(settings_.latitude());
  const double delta = degToRad(declination);
  const double h0 = degToRad(-0.83);
  double x = 0.0;
  if (phi != 0.0 && delta != 0.0) {
    x = settings_.apparent() == 1 ? (std::sin(h0) - std::sin(phi) * std::sin(delta)) / (std::cos(phi) * std::cos(delta))
                                  : -std::tan(phi) * std::tan(delta);
  }
  // Below -1 the sun never sets: the day runs twelve hours either side of
  // solar noon. Above 1 it never rises.
  double omega = 0.0;
  if (x < -1.0)
    omega = kPi;
  else if (x <= 1.0)
    omega = std::acos(x);
  const double omegaHours = radToDeg(omega) / 15.0;

  double noon = 12.0 + (15.0 * settings_.timeZone() - settings_.longitude()) / 15.0 - equationOfTime() / 60.0;
  double rise = noon - omegaHours;
  double set = noon + omegaHours;
  if (settings_.daylightSaving() == 1) {
    const double dst = settings_.dstHours() + settings_.dstMinutes() / 60.0;
    noon += dst;
    rise += dst;
    set += dst;
  }
  result_.setSolarNoon(noon);
  result_.setSunrise(rise);
  result_.setSunset(set);
}

int64_t SunPositionCalculator::dayCount(int32_t year, int32_t month, int32_t day) {
  // Days from civil (March-based years), then shifted to the epoch of the
  // four-year formula: both agree from 1900-03-01 to 2100-02-28.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t m = month;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t daysFrom1970 = era * 146097 + doe - 719468;
  return daysFrom1970 + 719574;
}

void SunPositionCalculator::computeSunPosition() {
  const ClockTime t = settings_.time();
  double ut = static_cast<double>(t.hour()) + static_cast<double>(t.minute()) / 60.0 +
              static_cast<double>(t.second()) / 3600.0 - settings_.timeZone();
  if (settings_.daylightSaving() == 1) ut -= settings_.dstHours() + settings_.dstMinutes() / 60.0;

  const double d = static_cast<double>(dayCount(settings_.year(), settings_.month(), settings_.day()));
  const double n = d - 730531.5 + ut / 24.0;
  const double centuries = n / 36525.0;

  const double gmst = normalizeDegrees(280.46061837 + 360.98564736629 * n + 0.000388 * centuries * centuries);
  const double lst = gmst + settings_.longitude();

  const double meanLongitude = normalizeDegrees(280.466 + 36000.77 * centuries);
  const double g = degToRad(normalizeDegrees(357.529 + 35999.05 * centuries));
  const double lambda =
      degToRad(meanLongitude + (1.915 - 0.005 * centuries) * std::sin(g) + 0.02 * std::sin(2.0 * g));
  const double epsilon = degToRad(23.439 - 0.013 * centuries);

  const double raY = std::cos(epsilon) * std::sin(lambda);
  const double raX = std::cos(lambda);
  double alpha = radToDeg(std::atan(raY / raX));
  if (raX < 0)
    alpha += 180.0;
  else if (raX > 0 && raY < 0)
    alpha += 360.0;
  alpha = normalizeDegrees(alpha);

  const double delta = std::asin(std::sin(epsilon) * std::sin(lambda));
  computeSunriseSunset(radToDeg(delta));

  const double h = degToRad(lst - alpha);
  const double phi = degToRad(settings_.latitude());
  const double altitude =
      radToDeg(std::asin(std::sin(delta) * std::sin(phi) + std::cos(delta) * std::cos(phi) * std::cos(h)));

  result_.setAltitude(altitude);
  result_.setAzimuth(azimuth(h, delta, phi));
}

double SunPositionCalculator::azimuth(double h, double delta, double phi) {
  const double y = -std::sin(h);
  const double x = std::tan(delta) * std::cos(phi) - std::sin(phi) * std::cos(h);
  // A sun at the zenith has no direction: 0 / 0 would give no number.
  if (std::abs(x) <= 1e-12 && std::abs(y) <= 1e-12) return 0.0;
  double a = radToDeg(std::atan(y / x));
  if (x < 0)
    a += 180.0;
  else if (x > 0 && y < 0)
    a += 360.0;
  return normalizeDegrees(a);
}

ClockTime instanceClockTime(int i, int perDay) {
  switch (perDay) {
    case 8: return ClockTime(static_cast<uint32_t>(3 * i), 0, 0);
    case 24: return ClockTime(static_cast<uint32_t>(i), 0, 0);
    case 48: return ClockTime(static_cast<uint32_t>(i / 2), i % 2 ? 30u : 0u, 0);
    case 288: return ClockTime(static_cast<uint32_t>(i / 12), static_cast<uint32_t>(5 * (i % 12)), 0);
    default: return ClockTime(static_cast<uint32_t>(i / 4), static_cast<uint32_t>(15 * (i % 4)), 0);
  }
}

ClockTime hoursToClockTime(double x) {
  int64_t hour = static_cast<int64_t>(x);
  const float m = static_cast<float>((x - static_cast<double>(hour)) * 60.0);
  int64_t minute = static_cast<int64_t>(m);
  const float s = static_cast<float>((m - static_cast<float>(minute)) * 60.0f);
  int64_t second = static_cast<int64_t>(s);
  if (s - static_cast<float>(second) >= 0.5f) ++second;
  if (second == 60) {
    second = 0;
    ++minute;
  }
  if (minute == 60) {
    minute = 0;
    ++hour;
  }
  return ClockTime(static_cast<uint32_t>(hour), static_cast<uint32_t>(minute), static_cast<uint32_t>(second));
}

bool isClockTimeInWindow(const ClockTime& t, double from, double to) {
  const double h = t.decimalHours();
  return from <= h && h <= to;
}

std::vector<SunPosition> computeDaySunPositions(SunStudySettings settings) {
  SunPositionCalculator calculator;
  calculator.setSettings(settings);
  calculator.computeSunPosition();
  const SunPosition day = calculator.position();
  const double sunrise = day.sunrise(), sunset = day.sunset(), noon = day.solarNoon();

  double from = sunrise, to = sunset;
  if (settings.sunriseToSunset() != 1) {
    from = settings.startTime().decimalHours();
    to = settings.endTime().decimalHours();
  }
  std::vector<SunPosition> list;
  const int perDay = settings.instancesPerDay();
  for (int i = 0; i < perDay; ++i) {
    const ClockTime t = instanceClockTime(i, perDay);
    if (!isClockTimeInWindow(t, from, to)) continue;
    settings.setTime(t);
    calculator.setSettings(settings);
    calculator.computeSunPosition();
    list.push_back(calculator.position());
  }
  // An event past midnight on either side, as a sun that never sets gives,
  // is placed at its clock time of the day.
  for (double event : {sunrise, noon, sunset}) {
    settings.setTime(hoursToClockTime(withinOneDay(event)));
    calculator.setSettings(settings);
    calculator.computeSunPosition();
    list.push_back(calculator.position());
  }
  return list;
}

}  // namespace lumbrix
