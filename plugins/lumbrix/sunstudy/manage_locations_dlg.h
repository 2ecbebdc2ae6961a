// The location manager: the table of places seen and kept one place at a
// time. Choose a country and a city, edit the place's coordinates and time
// zone, add a new place, store, revert or delete, and on OK hand the place
// to the location tab that opened it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "lumbrix/sunstudy/location_table.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace lumbrix {

class LocationTab;

class ManageLocationsDlg : public QDialog {
  Q_OBJECT

 public:
  // The tab is the one OK hands the place to; it may be null.
  explicit ManageLocationsDlg(QWidget* parent = nullptr, LocationTab* tab = nullptr);
  ~ManageLocationsDlg() override;

  void retranslate();
  void selectCountry(const QString& name);
  void selectCity(const QString& name);

  void buildTimeZoneList();
  double timeZoneOffset() const;
  QString formatLongitudeDigits(double v);
  QString formatLatitudeDigits(double v);
  // The field in decimal degrees, negative for West (South); 0 after a
  // warning for a value out of range, the field reset to zeros.
  double readLongitudeField();
  double readLatitudeField();
  // A stored place whose whole degrees or time zone differ from the fields.
  bool hasUnsavedChanges();
  bool inNewMode() const;

  QComboBox* countryCombo() const { return countryCombo_; }
  QComboBox* cityCombo() const { return cityCombo_; }
  QLineEdit* longitudeField() const { return longitudeEdit_; }
  QLineEdit* latitudeField() const { return latitudeEdit_; }
  QComboBox* timeZoneCombo() const { return timeZoneCombo_; }
  QRadioButton* eastButton() const { return eastButton_; }
  QRadioButton* westButton() const { return westButton_; }
  QRadioButton* northButton() const { return northButton_; }
  QRadioButton* southButton() const { return southButton_; }
  QCheckBox* handOverBox() const { return handOverBox_; }
  QToolButton* newButton() const { return newButton_; }
  QToolButton* deleteButton() const { return deleteButton_; }
  QPushButton* revertButton() const { return revertButton_; }
  QPushButton* applyButton() const { return applyButton_; }
  QPushButton* okButton() const { return okButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

 public Q_SLOTS:
  void loadGeogData();
  void countryChanged();
  void cityChanged();
  void newSlot();
  void deleteSlot();
  void revertSlot();
  // False when nothing could be stored: a name the table cannot hold, a
  // city stored for another country, or a file that could not be written.
  bool applySlot();
  void okSlot();
  void cancelSlot();
  void countryComboClickedSlot();
  void cityComboClickedSlot();

 private:
  QString placeQuestion(int first, const QString& closing) const;
  void setListsEditable(bool on);
  bool storedHere() const;

  LocationTab* tab_ = nullptr;
  QLabel *locationLabel_ = nullptr, *longitudeLabel_ = nullptr, *latitudeLabel_ = nullptr, *timeZoneLabel_ = nullptr;
  QComboBox* countryCombo_ = nullptr;
  QComboBox* cityCombo_ = nullptr;
  QToolButton* newButton_ = nullptr;
  QToolButton* deleteButton_ = nullptr;
  QLineEdit* longitudeEdit_ = nullptr;
  QLineEdit* latitudeEdit_ = nullptr;
  QGroupBox* eastWestBox_ = nullptr;
  QGroupBox* northSouthBox_ = nullptr;
  QRadioButton *eastButton_ = nullptr, *westButton_ = nullptr, *northButton_ = nullptr, *southButton_ = nullptr;
  QComboBox* timeZoneCombo_ = nullptr;
  QCheckBox* handOverBox_ = nullptr;
  QGroupBox* buttonBox_ = nullptr;
  QPushButton *revertButton_ = nullptr, *applyButton_ = nullptr, *okButton_ = nullptr, *cancelButton_ = nullptr;
  std::vector<PlaceEntry> places_;
  QStringList countryNames_;
  QStringList cityNames_;
};

}  // namespace lumbrix
