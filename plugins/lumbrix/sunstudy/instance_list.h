// The instances of a shadow study as both instance lists show them: the
// clock times of the day at the study's step that lie in its window (or
// the one specific time), then sunrise, solar noon and sunset. The main
// window's combo and the results window's combo are filled by the same
// rules so that one index names the same entry in both.
#pragma once

#include <QString>
#include <QTime>
#include <vector>

#include "lumbrix/sunstudy/sun_calculator.h"

class QComboBox;

namespace lumbrix {

// The texts of instance entries: "hh:mm:ss AP" in the C locale, so "AM"
// and "PM" never follow the system's language.
QString instanceText(const QTime& t);
QTime parseInstanceText(const QString& text);

// The timed entries of the settings' study for the day's sunrise and sunset
// (decimal hours). A specific time that is no time of day lists nothing.
std::vector<QTime> studyInstanceTimes(const SunStudySettings& s, double sunrise, double sunset);

// Rebuilds a combo with the study's entries for the settings, the calculator
// giving the day's sunrise and sunset, and selects the entry whose text was
// selected before, else "10:00:00 AM", else the solar-noon entry, else the
// first. The combo's signals stay blocked throughout.
void fillStudyInstanceCombo(QComboBox* combo, const SunStudySettings& s, SunPositionCalculator& calculator);

}  // namespace lumbrix
