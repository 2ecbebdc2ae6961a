// The "when" of the sun study: the date, one specific clock time or a
// frequency of instances, the study window (sunrise to sunset or a start
// and an end time) and daylight saving. Every control writes its value at
// once into the view's settings; the view repaints on the panel's Apply.
#pragma once

#include <QDate>
#include <QTime>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QToolButton;

namespace lumbrix {

class DateAndTimeTab : public QWidget {
  Q_OBJECT

 public:
  explicit DateAndTimeTab(QWidget* parent = nullptr);

  void retranslate();
  QDate shownDate() const { return date_; }
  QTime shownTime() const { return time_; }

  QDateEdit* dateField() const { return dateEdit_; }
  QToolButton* todayButton() const { return todayButton_; }
  QRadioButton* frequencyButton() const { return frequencyButton_; }
  QComboBox* frequencyList() const { return frequencyCombo_; }
  QRadioButton* specificTimeButton() const { return specificTimeButton_; }
  QTimeEdit* clockTimeField() const { return timeEdit_; }
  QToolButton* nowButton() const { return nowButton_; }
  QLabel* windowLabel() const { return windowLabel_; }
  QRadioButton* sunriseToSunsetButton() const { return sunriseToSunsetButton_; }
  QRadioButton* userDefinedButton() const { return userDefinedButton_; }
  QLabel* startLabel() const { return startLabel_; }
  QTimeEdit* startField() const { return startEdit_; }
  QLabel* endLabel() const { return endLabel_; }
  QTimeEdit* endField() const { return endEdit_; }
  QCheckBox* daylightSavingBox() const { return dstBox_; }
  QTimeEdit* daylightSavingField() const { return dstEdit_; }

 public Q_SLOTS:
  void selectedDateChangedSlot(const QDate& date);
  void loadCurrentDateSlot();
  void loadCurrentTimeSlot();
  void frq_SpTimeToggleSlot();
  void frqChangedSlot(int index);
  void timeChangedSlot(const QTime& time);
  void sunriseToSunset_userDefinedToggleSlot();
  void startTimeChangedSlot(const QTime& time);
  void endTimeChangedSlot(const QTime& time);
  void dayLightSavingToggleSlot(bool on);
  void dayLightSavingTimeChangedSlot(const QTime& time);

 private:
  void setWindowControlsEnabled(bool on);

  QLabel* dateLabel_ = nullptr;
  QDateEdit* dateEdit_ = nullptr;
  QToolButton* todayButton_ = nullptr;
  QRadioButton* frequencyButton_ = nullptr;
  QComboBox* frequencyCombo_ = nullptr;
  QRadioButton* specificTimeButton_ = nullptr;
  QTimeEdit* timeEdit_ = nullptr;
  QToolButton* nowButton_ = nullptr;
  QLabel* windowLabel_ = nullptr;
  QRadioButton* sunriseToSunsetButton_ = nullptr;
  QRadioButton* userDefinedButton_ = nullptr;
  QLabel* startLabel_ = nullptr;
  QTimeEdit* startEdit_ = nullptr;
  QLabel* endLabel_ = nullptr;
  QTimeEdit* endEdit_ = nullptr;
  QCheckBox* dstBox_ = nullptr;
  QTimeEdit* dstEdit_ = nullptr;
  QButtonGroup* modeGroup_ = nullptr;
  QButtonGroup* windowGroup_ = nullptr;
  QDate date_;
  QTime time_;
};

}  // namespace lumbrix
