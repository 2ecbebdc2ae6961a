#include "lumbrix/sunstudy/location_tab.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/sunstudy/manage_locations_dlg.h"
#include "lumbrix/sunstudy/coordinate_digits.h"
#include "lumbrix/sunstudy/study_texts.h"
#include "lumbrix/sunstudy/sun_calculator.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {
namespace {

QLineEdit* readOnlyField(const QString& mask, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setReadOnly(true);
  e->setFrame(false);
  if (!mask.isEmpty()) e->setInputMask(mask);
  return e;
}

}  // namespace

LocationTab::LocationTab(QWidget* parent) : QWidget(parent) {
  QFrame* frame = study::framedPanel(this);
  auto* grid = new QGridLayout(frame);

  countryLabel_ = new QLabel(frame);
  countryCombo_ = new QComboBox(frame);
  manageButton_ = new QToolButton(frame);
  manageButton_->setIcon(QIcon(study::supportPath(QStringLiteral("images/manageLocations.png"))));
  cityLabel_ = new QLabel(frame);
  cityCombo_ = new QComboBox(frame);
  const QString degree(QChar(0xB0));
  longitudeLabel_ = new QLabel(frame);
  longitudeEdit_ = readOnlyField(QStringLiteral("999") + degree + QStringLiteral(" 99' 99 ( A );0"), frame);
  latitudeLabel_ = new QLabel(frame);
  latitudeEdit_ = readOnlyField(QStringLiteral("99") + degree + QStringLiteral(" 99' 99 ( A );0"), frame);
  timeZoneLabel_ = new QLabel(frame);
  timeZoneEdit_ = readOnlyField(QString(), frame);
  longitudeLabel_->setBuddy(longitudeEdit_);
  latitudeLabel_->setBuddy(latitudeEdit_);

  grid->addWidget(countryLabel_, 0, 0);
  grid->addWidget(countryCombo_, 0, 1);
  grid->addWidget(manageButton_, 0, 2);
  grid->addWidget(cityLabel_, 1, 0);
  grid->addWidget(cityCombo_, 1, 1);
  grid->addWidget(longitudeLabel_, 2, 0);
  grid->addWidget(longitudeEdit_, 2, 1);
  grid->addWidget(latitudeLabel_, 3, 0);
  grid->addWidget(latitudeEdit_, 3, 1);
  grid->addWidget(timeZoneLabel_, 4, 0);
  grid->addWidget(timeZoneEdit_, 4, 1);

  connect(countryCombo_, &QComboBox::currentIndexChanged, this, &LocationTab::countryChangedSlot);
  connect(cityCombo_, &QComboBox::currentIndexChanged, this, &LocationTab::cityChangedSlot);
  connect(manageButton_, &QToolButton::clicked, this, &LocationTab::manageLocationSlot);
  retranslate();
  setFixedSize(sizeHint());
}

LocationTab::~LocationTab() {
  if (manager_ && !manager_->parent()) delete manager_.data();
}

void LocationTab::reloadLocations() {
  places_ = locations::readPlaces(locations::tableFile());
  countryList_ = locations::countryList(places_);
  countryCombo_->clear();
  countryCombo_->addItems(countryList_);
}

void LocationTab::countryChangedSlot() {
  cityList_.clear();
  if (countryCombo_->currentIndex() < 0) {
    cityCombo_->clear();
    return;
  }
  selectedCountry_ = countryCombo_->currentText();
  cityList_ = locations::cityList(places_, selectedCountry_);
  cityCombo_->clear();
  cityCombo_->addItems(cityList_);
}

void LocationTab::cityChangedSlot() {
  // An emptied list chooses nothing and so changes nothing.
  if (cityCombo_->currentIndex() < 0) return;
  selectedCity_ = cityCombo_->currentText();
  const PlaceValues values = locations::readPlace(locations::tableFile(), selectedCity_);

  const int lon = formatLongitudeDigits(values.longitude.toDouble()).toInt();
  east_ = lon >= 0;
  longitudeEdit_->setText(QString::number(std::abs(lon)).rightJustified(7, u'0') + study::text(east_ ? 136 : 137));
  parseLonSlot();

  const int lat = formatLatitudeDigits(values.latitude.toDouble()).toInt();
  north_ = lat >= 0;
  latitudeEdit_->setText((QString::number(std::abs(lat)) + study::text(north_ ? 134 : 135)).rightJustified(7, u'0'));
  parseLatSlot();

  const int zone = lumbrix::timeZoneIndex(values.timezone.toFloat());
  if (zone < 0) {
    study::warn(study::text(226), study::text(221));
    return;
  }
  // Applied even when the entry stays: the view may hold another zone.
  timeZoneChangedSlot(zone);
}

void LocationTab::timeZoneChangedSlot(int index) {
  const bool known = index >= 0 && index < static_cast<int>(kTimeZones.size());
  timeZoneIndex_ = known ? index : 0;
  const float offset = known ? kTimeZones[static_cast<size_t>(index)].offset : 0.0f;
  timeZoneEdit_->setText(known ? study::text(kTimeZones[static_cast<size_t>(index)].message) : QString());
  study::changeSettings([&](SunStudySettings& s) { s.setTimeZone(offset); });
}

QString LocationTab::formatLongitudeDigits(double v) {
  const std::optional<int> digits = study::coordinateDigits(v, 180.0);
  if (!digits) {
    study::warn(study::text(226), study::text(234));
    return {};
  }
  return QString::number(*digits);
}

QString LocationTab::formatLatitudeDigits(double v) {
  const std::optional<int> digits = study::coordinateDigits(v, 90.0);
  if (!digits) {
    study::warn(study::text(226), study::text(235));
    return {};
  }
  return QString::number(*digits);
}

void LocationTab::parseLonSlot() {
  std::optional<double> value = study::readCoordinateField(longitudeEdit_->displayText(), 0, 3, 5, 9, 180.0);
  if (!value) {
    study::warn(study::text(226), study::text(231));
    value = 0.0;
    longitudeEdit_->setText(tr("0000000E"));
  }
  study::changeSettings([&](SunStudySettings& s) { s.setLongitude(east_ ? *value : -*value); });
}

void LocationTab::parseLatSlot() {
  std::optional<double> value = study::readCoordinateField(latitudeEdit_->displayText(), 0, 2, 4, 8, 90.0);
  if (!value) {
    study::warn(study::text(226), study::text(232));
    value = 0.0;
    latitudeEdit_->setText(tr("000000N"));
  }
  study::changeSettings([&](SunStudySettings& s) { s.setLatitude(north_ ? *value : -*value); });
}

void LocationTab::selectCountry(const QString& name) {
  selectedCountry_ = name;
  for (int i = 0; i < countryList_.size(); ++i)
    if (countryList_[i] == name) countryCombo_->setCurrentIndex(i);
}

void LocationTab::selectCity(const QString& name) {
  selectedCity_ = name;
  for (int i = 0; i < cityList_.size(); ++i)
    if (cityList_[i] == name) cityCombo_->setCurrentIndex(i);
}

void LocationTab::manageLocationSlot() {
  if (!manager_) manager_ = new ManageLocationsDlg(study::mainWindow(), this);
  manager_->selectCountry(countryCombo_->currentText());
  manager_->selectCity(cityCombo_->currentText());
  manager_->show();
  manager_->activateWindow();
}

void LocationTab::retranslate() {
  countryLabel_->setText(study::label(81));
  cityLabel_->setText(study::label(82));
  longitudeLabel_->setText(study::label(64));
  latitudeLabel_->setText(study::label(65));
  timeZoneLabel_->setText(study::label(66));
  manageButton_->setToolTip(study::tip(133));
  if (manager_) manager_->retranslate();
}

}  // namespace lumbrix
