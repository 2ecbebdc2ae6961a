// The sun study's arithmetic: the settings record, the solar position of
// one instant against the published NREL example, the day's instances and
// the view's list of them.
#include "lumbrix/sunstudy/sun_calculator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumbrix {
namespace sunstudy_calculator_test {

double Hours(int h, int m, int s) { return h + m / 60.0 + s / 3600.0; }

TEST(SunStudySettingsTest, DefaultsFrequencyAndTimeWindow) {
  SunStudySettings s;
  EXPECT_EQ(s.time().decimalHours(), 0.0);
  EXPECT_EQ(s.day(), 1);
  EXPECT_EQ(s.month(), 1);
  EXPECT_EQ(s.year(), 2009);
  EXPECT_EQ(s.frequency(), 1);
  EXPECT_EQ(s.longitude(), -72.0);
  EXPECT_EQ(s.latitude(), 41.0);
  EXPECT_EQ(s.timeZone(), -5.0f);
  EXPECT_EQ(s.apparent(), 1);
  EXPECT_EQ(s.sunriseToSunset(), 1);
  EXPECT_EQ(s.daylightSaving(), 0);
  EXPECT_EQ(s.dstHours(), 1);
  EXPECT_EQ(s.dstMinutes(), 0);
  EXPECT_EQ(s.startTime().decimalHours(), 8.0);
  EXPECT_EQ(s.endTime().decimalHours(), 17.0);

  const struct {
    int32_t given, stored, perDay;
  } frequencies[] = {{0, 0, 288}, {1, 1, 96}, {2, 2, 48}, {3, 3, 24}, {4, 4, 8}, {5, 5, 96}, {6, 1, 96}, {-1, 1, 96}};
  for (const auto& f : frequencies) {
    s.setFrequency(f.given);
    EXPECT_EQ(s.frequency(), f.stored) << f.given;
    EXPECT_EQ(s.instancesPerDay(), f.perDay) << f.given;
  }

  const struct {
    int32_t frequency;
    ClockTime start, end;
    bool valid;
  } windows[] = {{1, {8, 0, 0}, {8, 15, 0}, true},  {1, {8, 0, 0}, {8, 10, 0}, false},
                 {4, {8, 0, 0}, {11, 0, 0}, true},  {4, {8, 0, 0}, {10, 59, 59}, false},
                 {0, {8, 0, 0}, {8, 5, 0}, true},   {5, {8, 0, 0}, {8, 14, 59}, false}};
  for (const auto& w : windows) {
    s.setFrequency(w.frequency);
    s.setStartTime(w.start);
    s.setEndTime(w.end);
    EXPECT_EQ(s.isTimeWindowValid(), w.valid) << w.frequency << " " << w.end.decimalHours();
  }
}

TEST(SunPositionCalculatorTest, DayOfYearEquationOfTimeAndTheDayCount) {
  const struct {
    int y, m, d, n;
  } days[] = {{2000, 3, 1, 61}, {1900, 3, 1, 60}, {2000, 12, 31, 366}, {2009, 1, 1, 1}, {2100, 12, 31, 365}};
  SunPositionCalculator c;
  for (const auto& d : days) {
    SunStudySettings s;
    s.setYear(d.y);
    s.setMonth(d.m);
    s.setDay(d.d);
    c.setSettings(s);
    EXPECT_EQ(c.dayOfYear(), d.n) << d.y << "-" << d.m << "-" << d.d;
  }
  SunStudySettings s;
  s.setMonth(3);
  s.setDay(22);  // day 81 of 2009
  c.setSettings(s);
  EXPECT_NEAR(c.equationOfTime(), -7.53, 1e-12);

  // The four-year formula where it holds; the Gregorian calendar beyond it.
  auto fourYear = [](int y, int m, int d) {
    return 367 * y - 7 * (y + (m + 9) / 12) / 4 + 275 * m / 9 + d;
  };
  EXPECT_EQ(SunPositionCalculator::dayCount(2000, 1, 1), 730531);
  for (int y : {1900, 1901, 1950, 1999, 2000, 2004, 2050, 2099, 2100})
    for (int m : {1, 2, 3, 7, 12})
      for (int d : {1, 28}) {
        if ((y == 1900 && m < 3) || (y == 2100 && m > 2)) continue;
        EXPECT_EQ(SunPositionCalculator::dayCount(y, m, d), fourYear(y, m, d)) << y << "-" << m << "-" << d;
      }
  EXPECT_EQ(SunPositionCalculator::dayCount(2100, 3, 1) - SunPositionCalculator::dayCount(2100, 2, 28), 1);
  EXPECT_EQ(SunPositionCalculator::dayCount(1900, 3, 1) - SunPositionCalculator::dayCount(1900, 2, 28), 1);
  EXPECT_EQ(SunPositionCalculator::dayCount(3000, 1, 1) - SunPositionCalculator::dayCount(2000, 1, 1),
            1000 * 365 + 250 - 7);  // 2100, 2200, 2300, 2500, 2600, 2700, 2900 are common years
}

TEST(SunPositionCalculatorTest, MeetsTheNrelExampleWithinTheLowPrecisionOfItsSun) {
  SunStudySettings s;
  s.setYear(2003);
  s.setMonth(10);
  s.setDay(17);
  s.setTime(ClockTime(12, 30, 30));
  s.setTimeZone(-7);
  s.setLatitude(39.742476);
  s.setLongitude(-105.1786);
  SunPositionCalculator c;
  EXPECT_EQ(c.position().altitude(), 100.0);
  EXPECT_EQ(c.position().azimuth(), 100.0);
  c.setSettings(s);
  c.computeSunPosition();
  const SunPosition p = c.position();
  EXPECT_NEAR(90.0 - p.altitude(), 50.111622, 0.02);
  EXPECT_NEAR(p.azimuth(), 194.340241, 0.02);
  const double twoMinutes = 2.0 / 60.0;
  EXPECT_NEAR(p.sunrise(), Hours(6, 12, 43), twoMinutes);
  EXPECT_NEAR(p.solarNoon(), Hours(11, 46, 4), twoMinutes);
  EXPECT_NEAR(p.sunset(), Hours(17, 20, 19), twoMinutes);
}

TEST(SunPositionCalculatorTest, EquinoxEquatorDaylightSavingAndDirections) {
  SunPositionCalculator c;
  // The true sun on a day of declination 0 (the result's own declination
  // is near, not at, 0): six hours either side of solar noon.
  SunStudySettings s;
  s.setApparent(0);
  s.setLatitude(0);
  s.setMonth(6);
  s.setDay(21);
  c.setSettings(s);
  c.computeSunriseSunset(23.4);
  EXPECT_NEAR(c.position().solarNoon() - c.position().sunrise(), 6.0, 1e-12);
  EXPECT_NEAR(c.position().sunset() - c.position().solarNoon(), 6.0, 1e-12);
  s.setApparent(1);
  c.setSettings(s);
  c.computeSunriseSunset(23.4);
  EXPECT_NEAR(c.position().sunset() - c.position().sunrise(), 12.0, 1e-12);
  s.setLatitude(41);
  s.setApparent(0);
  c.setSettings(s);
  c.computeSunriseSunset(0.0);
  EXPECT_NEAR(c.position().solarNoon(), 11.8 - c.equationOfTime() / 60.0, 1e-12);
  EXPECT_NEAR(c.position().sunset() - c.position().solarNoon(), 6.0, 1e-12);

  // Daylight saving of 1:00: the clock reads one hour later for the same sun.
  SunStudySettings plain;
  plain.setMonth(7);
  plain.setDay(4);
  plain.setTime(ClockTime(10, 0, 0));
  SunStudySettings dst = plain;
  dst.setDaylightSaving(1);
  dst.setTime(ClockTime(11, 0, 0));
  c.setSettings(plain);
  c.computeSunPosition();
  const SunPosition a = c.position();
  c.setSettings(dst);
  c.computeSunPosition();
  const SunPosition b = c.position();
  EXPECT_NEAR(a.altitude(), b.altitude(), 1e-9);
  EXPECT_NEAR(a.azimuth(), b.azimuth(), 1e-9);
  EXPECT_NEAR(b.sunrise() - a.sunrise(), 1.0, 1e-9);
  EXPECT_NEAR(b.solarNoon() - a.solarNoon(), 1.0, 1e-9);
  // Shortly after midnight with daylight saving: the previous evening's sun.
  dst.setTime(ClockTime(0, 30, 0));
  c.setSettings(dst);
  c.computeSunPosition();
  EXPECT_LT(c.position().altitude(), 0.0);

  // Morning east of south, noon south, afternoon west.
  c.setSettings(plain);
  c.computeSunPosition();
  EXPECT_GT(c.position().azimuth(), 90.0);
  EXPECT_LT(c.position().azimuth(), 180.0);
  plain.setTime(hoursToClockTime(a.solarNoon()));
  c.setSettings(plain);
  c.computeSunPosition();
  EXPECT_NEAR(c.position().azimuth(), 180.0, 0.5);
  plain.setTime(ClockTime(16, 0, 0));
  c.setSettings(plain);
  c.computeSunPosition();
  EXPECT_GT(c.position().azimuth(), 180.0);
  EXPECT_LT(c.position().azimuth(), 300.0);
}

TEST(SunPositionCalculatorTest, AzimuthsFromNorthThroughEastAndZeroAtTheZenith) {
  const double d = kPi / 180;
  const struct {
    double hourAngle, declination, latitude, azimuth;
  } cases[] = {
      {0, 0, 0, 0},                       // overhead at the equator's equinox noon
      {0, 23.44 * d, 23.44 * d, 0},       // overhead at the tropic in midsummer
      {0, -10 * d, 41 * d, 180},          // noon, north of the sun: due south
      {0, 23 * d, -30 * d, 0},            // noon, south of the sun: due north
      {-90 * d, 0, 41 * d, 90},           // six hours before noon at an equinox: due east
      {90 * d, 0, 41 * d, 270},           // and after: due west
  };
  for (const auto& c : cases)
    EXPECT_NEAR(SunPositionCalculator::azimuth(c.hourAngle, c.declination, c.latitude), c.azimuth, 1e-9)
        << c.hourAngle << " " << c.declination << " " << c.latitude;
}

TEST(SunStudyInstancesTest, InstanceClockTimesAndHourConversion) {
  const struct {
    int i, perDay;
    uint32_t h, m;
  } instances[] = {{37, 96, 9, 15}, {7, 48, 3, 30}, {5, 10, 1, 15}, {3, 8, 9, 0},
                   {23, 24, 23, 0}, {287, 288, 23, 55}, {0, 288, 0, 0}};
  for (const auto& c : instances) {
    const ClockTime t = instanceClockTime(c.i, c.perDay);
    EXPECT_EQ(t.hour(), c.h) << c.i << "/" << c.perDay;
    EXPECT_EQ(t.minute(), c.m) << c.i << "/" << c.perDay;
    EXPECT_EQ(t.second(), 0u);
  }
  const struct {
    double x;
    uint32_t h, m, s;
  } hours[] = {{6.9999, 7, 0, 0}, {12.5, 12, 30, 0}, {Hours(6, 12, 43), 6, 12, 43}, {25.25, 25, 15, 0}, {0, 0, 0, 0}};
  for (const auto& c : hours) {
    const ClockTime t = hoursToClockTime(c.x);
    EXPECT_EQ(t.hour(), c.h) << c.x;
    EXPECT_EQ(t.minute(), c.m) << c.x;
    EXPECT_EQ(t.second(), c.s) << c.x;
  }
  EXPECT_TRUE(isClockTimeInWindow(ClockTime(8, 0, 0), 8.0, 17.0));
  EXPECT_TRUE(isClockTimeInWindow(ClockTime(17, 0, 0), 8.0, 17.0));
  EXPECT_FALSE(isClockTimeInWindow(ClockTime(17, 0, 1), 8.0, 17.0));
}

// The times of a day's list: the instances in order, then sunrise, solar
// noon and sunset, each entry computed at its own clock time.
void ExpectEventsAtTheirTimes(const std::vector<SunPosition>& list, const SunStudySettings& settings) {
  ASSERT_GE(list.size(), 3u);
  SunPositionCalculator c;
  SunStudySettings s = settings;
  const SunPosition& last = list.back();
  const double events[] = {last.sunrise(), last.solarNoon(), last.sunset()};
  for (int k = 0; k < 3; ++k) {
    double h = std::fmod(events[k], 24.0);
    if (h < 0) h += 24.0;
    s.setTime(hoursToClockTime(h));
    c.setSettings(s);
    c.computeSunPosition();
    EXPECT_NEAR(list[list.size() - 3 + static_cast<size_t>(k)].altitude(), c.position().altitude(), 1e-9) << k;
  }
}

TEST(SunStudyInstancesTest, AUserWindowOfHoursGivesTenInstancesAndTheThreeEvents) {
  SunStudySettings s;
  s.setYear(2009);
  s.setMonth(6);
  s.setDay(21);
  s.setFrequency(3);
  s.setSunriseToSunset(0);
  const std::vector<SunPosition> list = computeDaySunPositions(s);
  ASSERT_EQ(list.size(), 13u);
  SunPositionCalculator c;
  for (int i = 0; i < 10; ++i) {
    s.setTime(ClockTime(static_cast<uint32_t>(8 + i), 0, 0));
    c.setSettings(s);
    c.computeSunPosition();
    EXPECT_EQ(list[static_cast<size_t>(i)], c.position()) << i;
  }
  ExpectEventsAtTheirTimes(list, s);
  EXPECT_NEAR(list[10].altitude(), -0.83, 0.3);  // sunrise of the apparent sun
  EXPECT_NEAR(list[12].altitude(), -0.83, 0.3);
  EXPECT_GT(list[11].altitude(), 70.0);
  EXPECT_NEAR(list[11].azimuth(), 180.0, 1.0);

  // From sunrise to sunset every 15 minutes of daylight.
  s.setSunriseToSunset(1);
  s.setFrequency(1);
  const std::vector<SunPosition> day = computeDaySunPositions(s);
  const double length = day.back().sunset() - day.back().sunrise();
  EXPECT_NEAR(static_cast<double>(day.size() - 3), length * 4, 1.0);
}

TEST(SunStudyInstancesTest, AMidsummerDayInsideThePolarCircleListsEveryHour) {
  SunStudySettings s;
  s.setYear(2009);
  s.setMonth(6);
  s.setDay(21);
  s.setLatitude(80);
  s.setFrequency(3);
  const std::vector<SunPosition> list = computeDaySunPositions(s);
  ASSERT_EQ(list.size(), 27u);
  const SunPosition& last = list.back();
  EXPECT_NEAR(last.sunset() - last.sunrise(), 24.0, 1e-9);
  EXPECT_NEAR(last.solarNoon() - last.sunrise(), 12.0, 1e-9);
  for (size_t i = 0; i < 24; ++i) EXPECT_GT(list[i].altitude(), 0.0) << i;
  ExpectEventsAtTheirTimes(list, s);

  // Polar night keeps the three events together.
  s.setMonth(12);
  const std::vector<SunPosition> night = computeDaySunPositions(s);
  ASSERT_EQ(night.size(), 3u);
  EXPECT_EQ(night.back().sunrise(), night.back().sunset());
}

}  // namespace sunstudy_calculator_test
}  // namespace lumbrix
