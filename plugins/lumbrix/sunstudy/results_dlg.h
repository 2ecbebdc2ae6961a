// The results of the sun study: the instance list of the study's day and,
// for the selected entry, the sun's altitude and azimuth, sunrise, solar
// noon, sunset and the daylight-saving offset. The window owns the sun
// positions of its entries, from which the view places its sun.
#pragma once

#include <QDialog>
#include <QString>
#include <QTime>
#include <QWidget>
#include <vector>

#include "lumbrix/sunstudy/sun_calculator.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;

namespace lumbrix {

class ShadowStudyResultsDlg;

// Decimal clock hours as a time; invalid when the hours carry out of the day.
QTime hoursToTime(double hours);
// Seven characters for the results' degree-minute-second masks: a sign or
// digit and six digits for the altitude, seven digits for the azimuth.
QString formatAltitude(double degrees);
QString formatAzimuth(double degrees);

class ResultsTab : public QWidget {
  Q_OBJECT
  friend class ShadowStudyResultsDlg;

 public:
  explicit ResultsTab(ShadowStudyResultsDlg* parent);

  QCheckBox* displayResultsCheck = nullptr;
  QRadioButton *size10Radio = nullptr, *size12Radio = nullptr, *size16Radio = nullptr, *size20Radio = nullptr;
  QButtonGroup* textSizeButtons = nullptr;
  QGroupBox* textSizeGroup = nullptr;
  QToolButton* expandButton = nullptr;
  QLabel* instanceLabel = nullptr;
  QComboBox* resultsCombo = nullptr;
  QLabel* noonLabel = nullptr;
  QTimeEdit* noonTime = nullptr;
  QRadioButton *apparentRadio = nullptr, *trueRadio = nullptr;
  QButtonGroup* apparentTrueButtons = nullptr;
  QLabel* sunriseLabel = nullptr;
  QTimeEdit* sunriseTime = nullptr;
  QLabel* sunsetLabel = nullptr;
  QTimeEdit* sunsetTime = nullptr;
  QLabel* altitudeLabel = nullptr;
  QLineEdit* altitudeField = nullptr;
  QLabel* azimuthLabel = nullptr;
  QLineEdit* azimuthField = nullptr;
  QLabel* noteLabel = nullptr;
  QLabel* dstLabel = nullptr;
  QTimeEdit* dstTime = nullptr;
  QLabel* dstStateLabel = nullptr;

 private Q_SLOTS:
  void displayResultsCBToggleSlot(bool on);
  void toggleResultsTextSizeUISlot(bool on);
  void changeResultsTextSizeSlot();
  void apparent_trueToggleSlot();
  void instanceComboChangedSlot(int i);

 private:
  ShadowStudyResultsDlg* dialog_;
};

class ShadowStudyResultsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit ShadowStudyResultsDlg(QWidget* parent);

  void refreshResults();
  void computeInstancePositions();
  int instanceCount() const;
  void setCurrentInstance(int i);
  int currentInstance() const;
  QString currentInstanceText() const;
  void syncWithView();
  void retranslate();
  const std::vector<SunPosition>& instancePositions() const { return instancePositions_; }
  SunPosition currentPosition() const { return currentPosition_; }
  ResultsTab* resultsTab() const { return resultsTab_; }
  QPushButton* closeButton() const { return closeButton_; }

 public Q_SLOTS:
  void updateInstanceCombo();

 private Q_SLOTS:
  void closeSlot();

 private:
  // The position of the settings at a time of day.
  SunPosition positionAt(SunStudySettings s, const QTime& t);

  SunPositionCalculator calculator_;
  SunPosition currentPosition_;
  std::vector<SunPosition> instancePositions_;
  ResultsTab* resultsTab_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QDialogButtonBox* buttonBox_ = nullptr;
};

}  // namespace lumbrix
