#include "lumbrix/sunstudy/date_time_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/sunstudy/study_texts.h"
#include "lumbrix/sunstudy/sun_calculator.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

// "AM" and "PM" and the month names of the C locale, whatever the system's.
QTimeEdit* timeField(const QString& format, QWidget* parent) {
  auto* e = new QTimeEdit(parent);
  e->setLocale(QLocale::c());
  e->setDisplayFormat(format);
  e->setEnabled(false);
  return e;
}

struct FrequencyEntry {
  const char* digits;
  int message;
  int code;
};
const FrequencyEntry kFrequencies[] = {{"3", 142, 4}, {"1", 143, 3}, {"30", 144, 2}, {"15", 144, 1}, {"5", 144, 0}};

}  // namespace

DateAndTimeTab::DateAndTimeTab(QWidget* parent) : QWidget(parent) {
  QFrame* frame = study::framedPanel(this);
  auto* grid = new QGridLayout(frame);

  dateLabel_ = new QLabel(frame);
  dateEdit_ = new QDateEdit(frame);
  dateEdit_->setLocale(QLocale::c());
  dateEdit_->setDisplayFormat(QStringLiteral("MMM dd yyyy"));
  dateEdit_->setDateRange(QDate(1900, 1, 1), QDate(3000, 1, 1));
  dateEdit_->setCalendarPopup(true);
  dateLabel_->setBuddy(dateEdit_);
  todayButton_ = new QToolButton(frame);
  todayButton_->setIcon(QIcon(study::supportPath(QStringLiteral("images/currentDate.png"))));

  frequencyButton_ = new QRadioButton(frame);
  frequencyButton_->setChecked(true);
  frequencyCombo_ = new QComboBox(frame);
  for (const FrequencyEntry& f : kFrequencies)
    frequencyCombo_->addItem(QString::fromLatin1(f.digits) + study::text(f.message), f.code);
  specificTimeButton_ = new QRadioButton(frame);
  timeEdit_ = timeField(QStringLiteral("hh:mm:ss AP"), frame);
  nowButton_ = new QToolButton(frame);
  nowButton_->setIcon(QIcon(study::supportPath(QStringLiteral("images/currentTime.png"))));
  nowButton_->setEnabled(false);
  modeGroup_ = new QButtonGroup(this);
  modeGroup_->addButton(frequencyButton_);
  modeGroup_->addButton(specificTimeButton_);

  windowLabel_ = new QLabel(frame);
  sunriseToSunsetButton_ = new QRadioButton(frame);
  userDefinedButton_ = new QRadioButton(frame);
  windowGroup_ = new QButtonGroup(this);
  windowGroup_->addButton(sunriseToSunsetButton_);
  windowGroup_->addButton(userDefinedButton_);
  startLabel_ = new QLabel(frame);
  startEdit_ = timeField(QStringLiteral("hh:mm:ss AP"), frame);
  endLabel_ = new QLabel(frame);
  endEdit_ = timeField(QStringLiteral("hh:mm:ss AP"), frame);
  dstBox_ = new QCheckBox(frame);
  dstEdit_ = timeField(QStringLiteral("hh:mm"), frame);

  grid->addWidget(dateLabel_, 0, 0);
  grid->addWidget(dateEdit_, 0, 1);
  grid->addWidget(todayButton_, 0, 2);
  grid->addWidget(specificTimeButton_, 1, 0);
  grid->addWidget(timeEdit_, 1, 1);
  grid->addWidget(nowButton_, 1, 2);
  grid->addWidget(frequencyButton_, 2, 0);
  grid->addWidget(frequencyCombo_, 2, 1);
  grid->addWidget(windowLabel_, 3, 0);
  grid->addWidget(sunriseToSunsetButton_, 3, 1);
  grid->addWidget(userDefinedButton_, 4, 1);
  auto* window = new QGridLayout;
  window->addWidget(startLabel_, 0, 0);
  window->addWidget(startEdit_, 0, 1);
  window->addWidget(endLabel_, 1, 0);
  window->addWidget(endEdit_, 1, 1);
  grid->addLayout(window, 5, 1);
  grid->addWidget(dstBox_, 6, 0);
  grid->addWidget(dstEdit_, 6, 1);

  connect(dateEdit_, &QDateEdit::dateChanged, this, &DateAndTimeTab::selectedDateChangedSlot);
  connect(todayButton_, &QToolButton::clicked, this, &DateAndTimeTab::loadCurrentDateSlot);
  connect(nowButton_, &QToolButton::clicked, this, &DateAndTimeTab::loadCurrentTimeSlot);
  // A switch of an exclusive pair toggles both buttons: acted on once,
  // when a button becomes checked.
  for (QRadioButton* b : {frequencyButton_, specificTimeButton_})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) frq_SpTimeToggleSlot();
    });
  connect(frequencyCombo_, &QComboBox::currentIndexChanged, this, &DateAndTimeTab::frqChangedSlot);
  connect(timeEdit_, &QTimeEdit::timeChanged, this, &DateAndTimeTab::timeChangedSlot);
  for (QRadioButton* b : {sunriseToSunsetButton_, userDefinedButton_})
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) sunriseToSunset_userDefinedToggleSlot();
    });
  connect(startEdit_, &QTimeEdit::timeChanged, this, &DateAndTimeTab::startTimeChangedSlot);
  connect(endEdit_, &QTimeEdit::timeChanged, this, &DateAndTimeTab::endTimeChangedSlot);
  connect(dstBox_, &QCheckBox::toggled, this, &DateAndTimeTab::dayLightSavingToggleSlot);
  connect(dstEdit_, &QTimeEdit::timeChanged, this, &DateAndTimeTab::dayLightSavingTimeChangedSlot);

  retranslate();
  setFixedSize(sizeHint());
}

void DateAndTimeTab::retranslate() {
  dateLabel_->setText(study::label(138));
  todayButton_->setToolTip(study::tip(139));
  nowButton_->setToolTip(study::tip(140));
  frequencyButton_->setText(study::label(141));
  specificTimeButton_->setText(study::label(146));
  windowLabel_->setText(study::text(353) + QStringLiteral(": "));
  sunriseToSunsetButton_->setText(study::text(147));
  userDefinedButton_->setText(study::text(354));
  startLabel_->setText(study::label(355));
  endLabel_->setText(study::label(356));
  dstBox_->setText(study::label(148));
}

void DateAndTimeTab::selectedDateChangedSlot(const QDate& date) {
  date_ = date;
  study::changeSettings([&](SunStudySettings& s) {
    s.setDay(date.day());
    s.setMonth(date.month());
    s.setYear(date.year());
  });
}

void DateAndTimeTab::loadCurrentDateSlot() {
  dateEdit_->setDate(QDate::currentDate());
  date_ = dateEdit_->date();
}

void DateAndTimeTab::loadCurrentTimeSlot() {
  timeEdit_->setTime(QTime::currentTime());
  time_ = timeEdit_->time();
}

void DateAndTimeTab::timeChangedSlot(const QTime& time) {
  time_ = time;
  study::changeSettings([&](SunStudySettings& s) {
    s.setTime(ClockTime(static_cast<uint32_t>(time.hour()), static_cast<uint32_t>(time.minute()),
                        static_cast<uint32_t>(time.second())));
  });
}

void DateAndTimeTab::frqChangedSlot(int index) {
  int code = 1;
  switch (index) {
    case 0: code = 4; break;
    case 1: code = 3; break;
    case 2: code = 2; break;
    case 4: code = 0; break;
    default: break;
  }
  study::changeSettings([&](SunStudySettings& s) { s.setFrequency(code); });
}

void DateAndTimeTab::setWindowControlsEnabled(bool on) {
  windowLabel_->setEnabled(on);
  sunriseToSunsetButton_->setEnabled(on);
  userDefinedButton_->setEnabled(on);
  startLabel_->setEnabled(on);
  endLabel_->setEnabled(on);
}

void DateAndTimeTab::frq_SpTimeToggleSlot() {
  MainWindowInterface* mw = study::mainWindow();
  if (frequencyButton_->isChecked()) {
    timeEdit_->setEnabled(false);
    nowButton_->setEnabled(false);
    frequencyCombo_->setEnabled(true);
    setWindowControlsEnabled(true);
    const bool userWindow = userDefinedButton_->isChecked();
    startEdit_->setEnabled(userWindow);
    endEdit_->setEnabled(userWindow);
    if (mw) mw->shadowSlider()->setEnabled(true);
    frqChangedSlot(frequencyCombo_->currentIndex());
    return;
  }
  if (!specificTimeButton_->isChecked()) return;
  // The field's own signal stores the time; the frequency follows.
  timeEdit_->setTime(QTime::currentTime());
  time_ = timeEdit_->time();
  frequencyCombo_->setEnabled(false);
  timeEdit_->setEnabled(true);
  nowButton_->setEnabled(true);
  setWindowControlsEnabled(false);
  startEdit_->setEnabled(false);
  endEdit_->setEnabled(false);
  const QTime t = timeEdit_->time();
  study::changeSettings([&](SunStudySettings& s) {
    s.setTime(ClockTime(static_cast<uint32_t>(t.hour()), static_cast<uint32_t>(t.minute()),
                        static_cast<uint32_t>(t.second())));
    s.setFrequency(5);
  });
  if (mw) {
    mw->selectInstance(0);
    mw->shadowSlider()->setEnabled(false);
  }
}

void DateAndTimeTab::sunriseToSunset_userDefinedToggleSlot() {
  const bool sunToSun = sunriseToSunsetButton_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{startLabel_, startEdit_, endLabel_, endEdit_})
    w->setEnabled(!sunToSun);
  study::changeSettings([&](SunStudySettings& s) { s.setSunriseToSunset(sunToSun ? 1 : 0); });
}

void DateAndTimeTab::startTimeChangedSlot(const QTime& t) {
  study::changeSettings([&](SunStudySettings& s) {
    s.setStartTime(ClockTime(static_cast<uint32_t>(t.hour()), static_cast<uint32_t>(t.minute()),
                             static_cast<uint32_t>(t.second())));
  });
}

void DateAndTimeTab::endTimeChangedSlot(const QTime& t) {
  study::changeSettings([&](SunStudySettings& s) {
    s.setEndTime(ClockTime(static_cast<uint32_t>(t.hour()), static_cast<uint32_t>(t.minute()),
                           static_cast<uint32_t>(t.second())));
  });
}

void DateAndTimeTab::dayLightSavingToggleSlot(bool on) {
  dstEdit_->setEnabled(on);
  study::changeSettings([&](SunStudySettings& s) { s.setDaylightSaving(on ? 1 : 0); });
}

void DateAndTimeTab::dayLightSavingTimeChangedSlot(const QTime& t) {
  study::changeSettings([&](SunStudySettings& s) {
    s.setDstHours(t.hour());
    s.setDstMinutes(t.minute());
  });
}

}  // namespace lumbrix
