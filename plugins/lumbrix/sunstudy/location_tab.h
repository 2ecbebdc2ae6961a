// The place of the sun study: a country list and a city list from the
// table of places, and the chosen city's longitude, latitude and time zone
// shown in read-only fields and handed to the view's settings. Places are
// kept in the location manager this tab opens.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "lumbrix/sunstudy/location_table.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumbrix {

class ManageLocationsDlg;

class LocationTab : public QWidget {
  Q_OBJECT

 public:
  explicit LocationTab(QWidget* parent = nullptr);
  ~LocationTab() override;

  // Reads the table again and refills the country list (which applies its
  // first city).
  void reloadLocations();
  void selectCountry(const QString& name);
  void selectCity(const QString& name);
  QString selectedCountry() const { return selectedCountry_; }
  QString selectedCity() const { return selectedCity_; }
  // The digits of a coordinate's field; empty (after a warning) when out of range.
  QString formatLongitudeDigits(double v);
  QString formatLatitudeDigits(double v);
  void retranslate();

  // The state the fields show: the hemispheres and the time-zone entry.
  bool east() const { return east_; }
  bool north() const { return north_; }
  int timeZoneIndex() const { return timeZoneIndex_; }

  QComboBox* countryCombo() const { return countryCombo_; }
  QComboBox* cityCombo() const { return cityCombo_; }
  QToolButton* manageButton() const { return manageButton_; }
  QLineEdit* longitudeField() const { return longitudeEdit_; }
  QLineEdit* latitudeField() const { return latitudeEdit_; }
  QLineEdit* timeZoneField() const { return timeZoneEdit_; }
  ManageLocationsDlg* locationManager() const { return manager_.data(); }

 public Q_SLOTS:
  void countryChangedSlot();
  void cityChangedSlot();
  void timeZoneChangedSlot(int index);
  void parseLonSlot();
  void parseLatSlot();
  void manageLocationSlot();

 private:
  QComboBox* countryCombo_ = nullptr;
  QComboBox* cityCombo_ = nullptr;
  QToolButton* manageButton_ = nullptr;
  QLineEdit* longitudeEdit_ = nullptr;
  QLineEdit* latitudeEdit_ = nullptr;
  QLineEdit* timeZoneEdit_ = nullptr;
  QLabel *countryLabel_ = nullptr, *cityLabel_ = nullptr, *longitudeLabel_ = nullptr, *latitudeLabel_ = nullptr,
         *timeZoneLabel_ = nullptr;
  bool east_ = true;
  bool north_ = true;
  int timeZoneIndex_ = 0;
  std::vector<PlaceEntry> places_;
  QStringList countryList_;
  QStringList cityList_;
  QString selectedCountry_;
  QString selectedCity_;
  // Owned by the main window; by this tab when made without one.
  QPointer<ManageLocationsDlg> manager_;
};

}  // namespace lumbrix
