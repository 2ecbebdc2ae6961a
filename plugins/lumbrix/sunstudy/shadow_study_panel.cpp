#include "lumbrix/sunstudy/shadow_study_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/settings_dialog/settings_dlg.h"
#include "lumbrix/settings_dialog/settings_pages.h"
#include "lumbrix/sunstudy/date_time_tab.h"
#include "lumbrix/sunstudy/location_tab.h"
#include "lumbrix/sunstudy/manage_locations_dlg.h"
#include "lumbrix/sunstudy/misc_tab.h"
#include "lumbrix/sunstudy/results_dlg.h"
#include "lumbrix/sunstudy/study_texts.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

constexpr int kMsgWindowTitle = 357;
constexpr int kMsgWindowTooShort = 358;

double angleFactor() {
  const PluginConfig* c = state().config;
  return c ? c->angleFactor() : 1.0;
}
double lengthFactor() {
  const PluginConfig* c = state().config;
  return c ? c->lengthFactor() : 1.0;
}
QString shown(double v) { return QString::number(v, 'g', 6); }

// The step of a frequency code in hours; a quarter hour for the specific
// time and any code outside the list.
double stepHours(int frequency) {
  switch (frequency) {
    case 0: return 5.0 / 60.0;
    case 2: return 0.5;
    case 3: return 1.0;
    case 4: return 3.0;
    default: return 0.25;
  }
}

double decimalHours(const QTime& t) { return t.hour() + t.minute() / 60.0 + t.second() / 3600.0; }

QTime qtime(const ClockTime& c) {
  return QTime(static_cast<int>(c.hour()), static_cast<int>(c.minute()), static_cast<int>(c.second()));
}

// Index of the frequency list for a frequency code.
int frequencyIndex(int frequency) {
  switch (frequency) {
    case 0: return 4;
    case 2: return 2;
    case 3: return 1;
    case 4: return 0;
    default: return 3;
  }
}

}  // namespace

ShadowStudySettingsPanel* shadowStudyPanel() {
  MainWindowInterface* mw = study::mainWindow();
  if (!mw || !mw->settingsDialog()) return nullptr;
  return mw->settingsDialog()->shadowStudyPage()->panel();
}

ShadowStudySettingsPanel::ShadowStudySettingsPanel(QWidget* parent) : QWidget(parent) {
  locationTab_ = new LocationTab(this);
  dateTimeTab_ = new DateAndTimeTab(this);
  miscTab_ = new MiscTab(this);
  tabs_ = new QTabWidget(this);
  tabs_->addTab(locationTab_, study::text(63));
  tabs_->addTab(dateTimeTab_, study::text(158));
  tabs_->addTab(miscTab_, study::text(159));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  setWindowTitle(study::text(161));

  DateAndTimeTab* d = dateTimeTab_;
  connect(locationTab_->cityCombo(), &QComboBox::currentIndexChanged, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->dateField(), &QDateEdit::dateChanged, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->todayButton(), &QToolButton::clicked, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->nowButton(), &QToolButton::clicked, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->specificTimeButton(), &QRadioButton::toggled, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->frequencyButton(), &QRadioButton::toggled, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->clockTimeField(), &QTimeEdit::timeChanged, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->frequencyList(), &QComboBox::currentIndexChanged, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->sunriseToSunsetButton(), &QRadioButton::toggled, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->daylightSavingBox(), &QCheckBox::toggled, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(d->daylightSavingField(), &QTimeEdit::timeChanged, this, &ShadowStudySettingsPanel::settingsChangedSlot);
  connect(miscTab_->minAltitudeField(), &QLineEdit::editingFinished, this,
          &ShadowStudySettingsPanel::settingsChangedSlot);
  setFixedSize(sizeHint());
}

void ShadowStudySettingsPanel::updateAllSlot() {
  applyFieldValues();
  MainWindowInterface* mw = study::mainWindow();
  if (!mw) return;
  if (ShadowStudyResultsDlg* results = mw->shadowStudyResultsDialog()) {
    results->updateInstanceCombo();
    results->refreshResults();
  }
  mw->refreshInstanceList();
  GraphicsPanel* v = mw->graphicsPanel();
  v->setSunInfoDirty(true);
  v->update();
}

void ShadowStudySettingsPanel::okSlot() {
  updateAllSlot();
  close();
}

bool ShadowStudySettingsPanel::validateTimeWindow() {
  GraphicsPanel* v = study::view();
  const double step = stepHours(v ? v->sunStudySettings().frequency() : 1);
  const double start = decimalHours(dateTimeTab_->startField()->time());
  const double end = decimalHours(dateTimeTab_->endField()->time());
  if (end < start + step - 1.0 / 36000.0) {
    study::warn(study::text(kMsgWindowTitle), study::text(kMsgWindowTooShort));
    return false;
  }
  return true;
}

void ShadowStudySettingsPanel::applyFieldValues() {
  GraphicsPanel* v = study::view();
  if (!v) return;
  const SunStudySettings s = v->sunStudySettings();
  if (s.longitude() > 180) {
    study::warn(study::text(226), study::text(234));
    locationTab_->longitudeField()->setText(tr("0000000E"));
  }
  if (s.latitude() > 90) {
    study::warn(study::text(226), study::text(235));
    locationTab_->latitudeField()->setText(tr("000000N"));
  }
  v->setSunStudySettings(s);
  v->setAnimationRunning(false);

  const MiscTab* m = miscTab_;
  v->setMinShadowAltitude(static_cast<float>(m->minAltitudeField()->text().toFloat() * angleFactor()));
  v->setSunSymbolRadius(static_cast<float>(m->sunRadiusField()->text().toDouble() * lengthFactor()));
  v->setSunSymbolDistance(static_cast<float>(m->sunDistanceField()->text().toDouble() * lengthFactor()));
  v->setFrameDelay(m->delayField()->text().toInt());
  const float north = static_cast<float>(m->northField()->text().toDouble() * angleFactor());
  if (m->hostNorthBox()->isChecked())
    v->setHostNorthAngle(north);
  else
    v->setNorthAngle(north);
}

void ShadowStudySettingsPanel::loadSettings(SunStudySettings s) {
  DateAndTimeTab* d = dateTimeTab_;
  d->dateField()->setDate(QDate(s.year(), s.month(), s.day()));
  if (s.frequency() == 5)
    d->specificTimeButton()->setChecked(true);
  else
    d->frequencyButton()->setChecked(true);
  d->clockTimeField()->setTime(qtime(s.time()));
  d->frequencyList()->setCurrentIndex(frequencyIndex(s.frequency()));
  if (s.sunriseToSunset() == 1)
    d->sunriseToSunsetButton()->setChecked(true);
  else
    d->userDefinedButton()->setChecked(true);
  d->startField()->setTime(qtime(s.startTime()));
  d->endField()->setTime(qtime(s.endTime()));
  d->daylightSavingBox()->setChecked(s.daylightSaving() == 1);
  d->daylightSavingField()->setTime(QTime(s.dstHours(), s.dstMinutes(), 0));

  GraphicsPanel* v = study::view();
  if (!v) return;
  // The frequency list shows the quarter hour for the specific time, and
  // its own slot would store that: the record loaded is what the view keeps.
  v->setSunStudySettings(s);
  MiscTab* m = miscTab_;
  m->minAltitudeField()->setText(shown(v->minShadowAltitude() / angleFactor()));
  m->drawSunBox()->setChecked(v->showSunTrajectory());
  m->sunRadiusField()->setText(shown(v->sunSymbolRadius() / lengthFactor()));
  m->sunDistanceField()->setText(shown(v->sunSymbolDistance() / lengthFactor()));
  m->delayField()->setText(QString::number(v->frameDelay()));
  m->compassBox()->setChecked(v->showCompass());
  m->hostNorthBox()->setChecked(v->useHostNorth());
  const float north = m->hostNorthBox()->isChecked() ? v->hostNorthAngle() : v->northAngle();
  m->northField()->setText(shown(north / angleFactor()));
}

void ShadowStudySettingsPanel::resetToNow() {
  GraphicsPanel* v = study::view();
  DateAndTimeTab* d = dateTimeTab_;
  const QDate today = QDate::currentDate();
  const QTime now = QTime::currentTime();
  d->dateField()->setDate(today);
  d->selectedDateChangedSlot(d->dateField()->date());
  d->clockTimeField()->setTime(now);
  d->timeChangedSlot(d->clockTimeField()->time());
  // Every 15 minutes: the list's entry and the view's code agree.
  d->frequencyButton()->setChecked(true);
  d->frequencyList()->setCurrentIndex(frequencyIndex(1));
  d->frq_SpTimeToggleSlot();
  if (v) {
    const SunStudySettings& s = v->sunStudySettings();
    d->daylightSavingBox()->setChecked(s.daylightSaving() == 1);
    d->daylightSavingField()->setTime(QTime(s.dstHours(), s.dstMinutes(), 0));
  }

  locationTab_->reloadLocations();
  if (const PluginConfig* c = state().config) {
    locationTab_->selectCountry(c->country());
    locationTab_->selectCity(c->city());
  }
  // The city chosen hands its place and zone to the view, even when the
  // list showed it already.
  locationTab_->cityChangedSlot();

  d->sunriseToSunsetButton()->setChecked(true);
  d->sunriseToSunset_userDefinedToggleSlot();
  // The window's fields show the view's window: left at 0:00 they would
  // make every Apply fail the window check.
  if (v) {
    d->startField()->setTime(qtime(v->sunStudySettings().startTime()));
    d->endField()->setTime(qtime(v->sunStudySettings().endTime()));
  }
  MiscTab* m = miscTab_;
  m->drawSunBox()->setChecked(true);
  m->hostNorthBox()->setChecked(true);
  // The field shows the north in use: a fixed angle here would become the
  // drawing's north at the next Apply.
  if (v) m->northField()->setText(shown(v->hostNorthAngle() / angleFactor()));
  applyFieldValues();
}

void ShadowStudySettingsPanel::retranslate() {
  locationTab_->retranslate();
  dateTimeTab_->retranslate();
  miscTab_->retranslate();
  tabs_->setTabText(0, study::text(63));
  tabs_->setTabText(1, study::text(158));
  tabs_->setTabText(2, study::text(159));
  setWindowTitle(study::text(161));
}

void ShadowStudySettingsPanel::useOwnNorth() {
  miscTab_->hostNorthBox()->setChecked(false);
  if (GraphicsPanel* v = study::view()) miscTab_->northField()->setText(shown(v->northAngle() / angleFactor()));
}

QString ShadowStudySettingsPanel::locationText() const {
  return locationTab_->cityCombo()->currentText() + QStringLiteral(", ") + locationTab_->countryCombo()->currentText();
}

QString ShadowStudySettingsPanel::dateText() const { return dateTimeTab_->dateField()->text(); }

}  // namespace lumbrix
