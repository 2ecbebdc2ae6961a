// The sun-study sections of the per-drawing settings file, appended after
// the view sections on close and read once after the launch. Dates and
// times are written and parsed in the C locale: "AM" and "PM" whatever the
// user's language, so the host and the next run read them back.
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <numbers>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/settings/settings_values.h"
#include "lumbrix/settings_dialog/settings_dlg.h"
#include "lumbrix/settings_dialog/settings_pages.h"
#include "lumbrix/sunstudy/location_tab.h"
#include "lumbrix/sunstudy/manage_locations_dlg.h"
#include "lumbrix/sunstudy/results_dlg.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/sunstudy/sun_calculator.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

using settings::IniReader;
using settings::IniWriter;

namespace {

const char kDateFormat[] = "M'/'d'/'yyyy";
const char kTimeFormat[] = "hh:mm:ss AP";
const char kDstFormat[] = "hh:mm";

QString formatTime(const ClockTime& t) {
  return QLocale::c().toString(QTime(static_cast<int>(t.hour()), static_cast<int>(t.minute()), static_cast<int>(t.second())),
                               QString::fromLatin1(kTimeFormat));
}

QTime parseTime(const std::string& value, const char* format) {
  return QLocale::c().toTime(settings::text(value), QString::fromLatin1(format));
}

ClockTime clock(const QTime& t) {
  return ClockTime(static_cast<uint32_t>(t.hour()), static_cast<uint32_t>(t.minute()), static_cast<uint32_t>(t.second()));
}

LocationTab* locationTabOf(const SettingsDlg* dlg) {
  if (!dlg || !dlg->shadowStudyPage() || !dlg->shadowStudyPage()->panel()) return nullptr;
  return dlg->shadowStudyPage()->panel()->locationTab();
}

// The stored minimum altitude is radians; older files hold degrees. A value
// too large for either becomes 5 degrees.
float minimumAltitude(double v) {
  const double deg = v * 180.0 / std::numbers::pi;
  if (deg <= 15.0) return static_cast<float>(v);
  if (v <= 15.0 * 180.0 / std::numbers::pi) return static_cast<float>(v * std::numbers::pi / 180.0);
  return 0.0872665f;
}

void log(const std::string& text) {
  if (PluginConfig* c = state().config) c->writeLog(text, false, true);
}

}  // namespace

void MainWindow::writeDrawingStudySettings() {
  IniWriter out(settings::bytes(drawingSettingsFile()));
  GraphicsPanel* v = graphicsPanel_;
  const SunStudySettings& s = v->sunStudySettings();
  using settings::formatFlag;
  using settings::formatInt;
  using settings::formatReal;

  const LocationTab* location = locationTabOf(settingsDlg);
  out.section("LOCATION");
  out.set("LOCATION", "CITY", location ? location->selectedCity() : QString());
  out.set("LOCATION", "COUNTRY", location ? location->selectedCountry() : QString());

  const char* t = "TIME AND FREQUENCY";
  out.section(t);
  out.set(t, "DATE", QLocale::c().toString(QDate(s.year(), s.month(), s.day()), QString::fromLatin1(kDateFormat)));
  out.set(t, "FREQUENCY", formatInt(s.frequency()));
  out.set(t, "TIME", s.frequency() == 5 ? formatTime(s.time()) : QString());
  out.set(t, "START TIME", formatTime(s.startTime()));
  out.set(t, "END TIME", formatTime(s.endTime()));

  const char* d = "DISPLAY SETTINGS";
  out.section(d);
  out.set(d, "DISPLAY SUN TRAJECTORY", formatFlag(v->showSunPath()));
  out.set(d, "SYM SUN RADIUS", formatReal(v->sunPathParameter()));
  out.set(d, "DISTANCE TO SYM SUN", formatReal(v->sunDistance()));
  out.set(d, "DISPLAY COMPASS", formatFlag(v->showNorthIndicator()));
  out.set(d, "USE KRVN NORTH", formatFlag(v->useDrawingNorth()));
  out.set(d, "KRVN NORTH ANG", formatReal(v->drawingNorth()));
  out.set(d, "LMX NORTH ANG", formatReal(v->userNorth()));
  out.set(d, "SUNRISE TO SUNSET", formatFlag(s.sunriseToSunset() != 0));
  out.set(d, "MINIMUM ALTITUDE TO CAST SHADOW", formatReal(v->minSunElevation()));
  out.set(d, "APPARENT", formatFlag(s.apparent() != 0));

  out.section("SHADOW STUDY SETTINGS");
  out.set("SHADOW STUDY SETTINGS", "CAST_SHADOWS", formatFlag(v->shadowsOn()));

  out.section("DAY LIGHT SAVING");
  out.set("DAY LIGHT SAVING", "ON", formatFlag(s.daylightSaving() != 0));
  out.set("DAY LIGHT SAVING", "TIME",
          QLocale::c().toString(QTime(s.dstHours(), s.dstMinutes(), 0), QString::fromLatin1(kDstFormat)));

  out.section("ANIMATION SPEED");
  out.set("ANIMATION SPEED", "CODE", formatInt(v->animationSpeed()));
  out.set("ANIMATION SPEED", "DELAY BETWEEN FRAMES", formatInt(v->animationDelay()));
}

void MainWindow::readDrawingStudySettings() {
  const IniReader in(settings::bytes(drawingSettingsFile()));
  GraphicsPanel* v = graphicsPanel_;
  SunStudySettings copy = v->sunStudySettings();

  LocationTab* location = locationTabOf(settingsDlg);
  if (location && in.has("LOCATION", "COUNTRY") && in.has("LOCATION", "CITY")) {
    location->selectCountry(settings::text(in.value("LOCATION", "COUNTRY")));
    location->selectCity(settings::text(in.value("LOCATION", "CITY")));
    const SunStudySettings& placed = v->sunStudySettings();
    copy.setLongitude(placed.longitude());
    copy.setLatitude(placed.latitude());
    copy.setTimeZone(placed.timeZone());
  }

  const char* t = "TIME AND FREQUENCY";
  if (in.has(t, "DATE") && in.has(t, "FREQUENCY") && in.has(t, "TIME")) {
    QDate date = QLocale::c().toDate(settings::text(in.value(t, "DATE")), QString::fromLatin1(kDateFormat));
    if (!date.isValid()) date = QDate::currentDate();
    copy.setYear(date.year());
    copy.setMonth(date.month());
    copy.setDay(date.day());
    copy.setFrequency(settings::parseInt(in.value(t, "FREQUENCY")));
    const QTime specific = parseTime(in.value(t, "TIME"), kTimeFormat);
    copy.setTime(clock(specific.isValid() && copy.frequency() == 5 ? specific : QTime::currentTime()));
    const QTime start = parseTime(in.value(t, "START TIME"), kTimeFormat);
    const QTime end = parseTime(in.value(t, "END TIME"), kTimeFormat);
    copy.setStartTime(clock(start.isValid() ? start : QTime(8, 0, 0)));
    copy.setEndTime(clock(end.isValid() ? end : QTime(16, 0, 0)));
    if (!copy.isTimeWindowValid()) {
      log("Invalid Time Window parameters: ");
      log("\tStart Time: " + settings::bytes(formatTime(copy.startTime())));
      log("\tEnd Time: " + settings::bytes(formatTime(copy.endTime())));
      log("End Time must be >= Start Time + Frequency. Default values will be used.");
      copy.setStartTime(ClockTime(8, 0, 0));
      copy.setEndTime(ClockTime(16, 0, 0));
    }
  }

  const char* d = "DISPLAY SETTINGS";
  const auto all = [&](std::initializer_list<const char*> keys) {
    for (const char* k : keys)
      if (!in.has(d, k)) return false;
    return true;
  };
  if (all({"SUNRISE TO SUNSET", "MINIMUM ALTITUDE TO CAST SHADOW", "APPARENT"})) {
    copy.setSunriseToSunset(settings::parseFlag(in.value(d, "SUNRISE TO SUNSET")) ? 1 : 0);
    v->setMinSunElevation(minimumAltitude(settings::parseReal(in.value(d, "MINIMUM ALTITUDE TO CAST SHADOW"))));
    copy.setApparent(settings::parseFlag(in.value(d, "APPARENT")) ? 1 : 0);
  }
  if (all({"DISPLAY SUN TRAJECTORY", "SYM SUN RADIUS", "DISTANCE TO SYM SUN"})) {
    v->setShowSunPath(settings::parseFlag(in.value(d, "DISPLAY SUN TRAJECTORY")));
    v->setSunPathParameter(static_cast<float>(settings::parseReal(in.value(d, "SYM SUN RADIUS"))));
    v->setSunDistance(static_cast<float>(settings::parseReal(in.value(d, "DISTANCE TO SYM SUN"))));
  }
  if (all({"DISPLAY COMPASS", "USE KRVN NORTH", "KRVN NORTH ANG", "LMX NORTH ANG"})) {
    v->setShowNorthIndicator(settings::parseFlag(in.value(d, "DISPLAY COMPASS")));
    v->setUseDrawingNorth(settings::parseFlag(in.value(d, "USE KRVN NORTH")));
    v->setDrawingNorth(static_cast<float>(settings::parseReal(in.value(d, "KRVN NORTH ANG"))));
    v->setUserNorth(static_cast<float>(settings::parseReal(in.value(d, "LMX NORTH ANG"))));
  }

  v->setShadowsOn(!in.has("SHADOW STUDY SETTINGS", "CAST_SHADOWS") ||
                  settings::parseFlag(in.value("SHADOW STUDY SETTINGS", "CAST_SHADOWS")));

  if (in.has("DAY LIGHT SAVING", "ON") && in.has("DAY LIGHT SAVING", "TIME")) {
    copy.setDaylightSaving(settings::parseFlag(in.value("DAY LIGHT SAVING", "ON")) ? 1 : 0);
    const QTime dst = parseTime(in.value("DAY LIGHT SAVING", "TIME"), kDstFormat);
    copy.setDstHours(dst.isValid() ? dst.hour() : 0);
    copy.setDstMinutes(dst.isValid() ? dst.minute() : 0);
  }

  if (in.has("ANIMATION SPEED", "CODE") && in.has("ANIMATION SPEED", "DELAY BETWEEN FRAMES")) {
    v->setAnimationSpeed(settings::parseInt(in.value("ANIMATION SPEED", "CODE")));
    v->setAnimationDelay(settings::parseInt(in.value("ANIMATION SPEED", "DELAY BETWEEN FRAMES")));
  } else {
    v->setAnimationSpeed(0);
    v->setAnimationDelay(100);
  }

  v->setSunStudySettings(copy);
  if (settingsDlg && settingsDlg->shadowStudyPage() && settingsDlg->shadowStudyPage()->panel())
    settingsDlg->shadowStudyPage()->panel()->loadSettings(copy);
  if (shadowStudyResultsDlg) shadowStudyResultsDlg->syncWithView();
}

}  // namespace lumbrix
