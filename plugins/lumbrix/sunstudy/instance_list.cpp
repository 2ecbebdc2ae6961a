#include "lumbrix/sunstudy/instance_list.h"

#include <QComboBox>
#include <QIcon>
#include <QLocale>
#include <QSignalBlocker>

#include "lumbrix/sunstudy/study_texts.h"

namespace lumbrix {
namespace {

const QString kInstanceFormat = QStringLiteral("hh:mm:ss AP");

struct SunEvent {
  int message;
  const char* icon;
};
const SunEvent kSunEvents[] = {{125, "images/sunrise.png"}, {123, "images/noon.png"}, {126, "images/sunset.png"}};

}  // namespace

QString instanceText(const QTime& t) { return QLocale::c().toString(t, kInstanceFormat); }
QTime parseInstanceText(const QString& text) { return QLocale::c().toTime(text, kInstanceFormat); }

std::vector<QTime> studyInstanceTimes(const SunStudySettings& s, double sunrise, double sunset) {
  std::vector<QTime> times;
  if (s.frequency() == 5) {
    const ClockTime t = s.time();
    const QTime q(static_cast<int>(t.hour()), static_cast<int>(t.minute()), static_cast<int>(t.second()));
    if (t.hour() < 24 && t.minute() < 60 && t.second() < 60 && q.isValid()) times.push_back(q);
    return times;
  }
  if (s.frequency() < 0 || s.frequency() > 4) return times;
  double from = s.startTime().decimalHours(), to = s.endTime().decimalHours();
  if (s.sunriseToSunset() == 1) {
    from = sunrise;
    to = sunset;
  }
  const int perDay = s.instancesPerDay();
  for (int i = 0; i < perDay; ++i) {
    const ClockTime t = instanceClockTime(i, perDay);
    if (isClockTimeInWindow(t, from, to))
      times.emplace_back(static_cast<int>(t.hour()), static_cast<int>(t.minute()), 0);
  }
  return times;
}

void fillStudyInstanceCombo(QComboBox* combo, const SunStudySettings& s, SunPositionCalculator& calculator) {
  const QSignalBlocker blocker(combo);
  const QString previous = combo->currentIndex() >= 0 ? combo->currentText() : combo->itemText(0);
  combo->clear();
  calculator.setSettings(s);
  calculator.computeSunPosition();
  const SunPosition day = calculator.position();
  for (const QTime& t : studyInstanceTimes(s, day.sunrise(), day.sunset())) combo->addItem(instanceText(t));
  for (const SunEvent& e : kSunEvents)
    combo->addItem(QIcon(study::supportPath(QString::fromLatin1(e.icon))), study::text(e.message));
  constexpr auto kExact = Qt::MatchExactly | Qt::MatchCaseSensitive;
  // An empty text (before the first fill, or a message file without the
  // sun events' texts) names no entry; the solar-noon entry is always the
  // last but one.
  int index = previous.isEmpty() ? -1 : combo->findText(previous, kExact);
  if (index < 0) index = combo->findText(QStringLiteral("10:00:00 AM"), kExact);
  if (index < 0) index = combo->count() - 2;
  combo->setCurrentIndex(index);
}

}  // namespace lumbrix
