#include "lumbrix/sunstudy/manage_locations_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/sunstudy/location_tab.h"
#include "lumbrix/sunstudy/coordinate_digits.h"
#include "lumbrix/sunstudy/study_texts.h"

namespace lumbrix {

ManageLocationsDlg::ManageLocationsDlg(QWidget* parent, LocationTab* tab) : QDialog(parent), tab_(tab) {
  auto* grid = new QGridLayout(this);
  locationLabel_ = new QLabel(this);
  countryCombo_ = new QComboBox(this);
  cityCombo_ = new QComboBox(this);
  auto* toolFrame = new QFrame(this);
  toolFrame->setFrameShape(QFrame::NoFrame);
  auto* tools = new QHBoxLayout(toolFrame);
  tools->setContentsMargins(0, 0, 0, 0);
  newButton_ = new QToolButton(toolFrame);
  newButton_->setIcon(QIcon(study::supportPath(QStringLiteral("images/addLoc.png"))));
  deleteButton_ = new QToolButton(toolFrame);
  deleteButton_->setIcon(QIcon(study::supportPath(QStringLiteral("images/delLoc.png"))));
  tools->addWidget(newButton_);
  tools->addWidget(deleteButton_);

  const QString degree(QChar(176));
  longitudeLabel_ = new QLabel(this);
  longitudeEdit_ = new QLineEdit(this);
  longitudeEdit_->setInputMask(QStringLiteral("999") + degree + QStringLiteral(" 99' 99\";0"));
  eastWestBox_ = new QGroupBox(this);
  auto* eastWest = new QHBoxLayout(eastWestBox_);
  eastButton_ = new QRadioButton(eastWestBox_);
  westButton_ = new QRadioButton(eastWestBox_);
  eastWest->addWidget(eastButton_);
  eastWest->addWidget(westButton_);
  latitudeLabel_ = new QLabel(this);
  latitudeEdit_ = new QLineEdit(this);
  latitudeEdit_->setInputMask(QStringLiteral("99") + degree + QStringLiteral(" 99' 99\";0"));
  northSouthBox_ = new QGroupBox(this);
  auto* northSouth = new QHBoxLayout(northSouthBox_);
  northButton_ = new QRadioButton(northSouthBox_);
  southButton_ = new QRadioButton(northSouthBox_);
  northSouth->addWidget(northButton_);
  northSouth->addWidget(southButton_);
  timeZoneLabel_ = new QLabel(this);
  buildTimeZoneList();
  longitudeLabel_->setBuddy(longitudeEdit_);
  latitudeLabel_->setBuddy(latitudeEdit_);
  timeZoneLabel_->setBuddy(timeZoneCombo_);
  handOverBox_ = new QCheckBox(this);

  buttonBox_ = new QGroupBox(this);
  buttonBox_->setFlat(true);
  auto* buttons = new QHBoxLayout(buttonBox_);
  revertButton_ = new QPushButton(buttonBox_);
  applyButton_ = new QPushButton(buttonBox_);
  okButton_ = new QPushButton(buttonBox_);
  cancelButton_ = new QPushButton(buttonBox_);
  buttons->addWidget(revertButton_);
  buttons->addWidget(applyButton_);
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);

  grid->addWidget(locationLabel_, 0, 0);
  grid->addWidget(countryCombo_, 0, 1);
  grid->addWidget(cityCombo_, 0, 2);
  grid->addWidget(toolFrame, 0, 3);
  grid->setRowMinimumHeight(1, 8);
  grid->addWidget(longitudeLabel_, 2, 0);
  grid->addWidget(longitudeEdit_, 2, 1);
  grid->addWidget(eastWestBox_, 2, 2);
  grid->addWidget(latitudeLabel_, 3, 0);
  grid->addWidget(latitudeEdit_, 3, 1);
  grid->addWidget(northSouthBox_, 3, 2);
  grid->addWidget(timeZoneLabel_, 4, 0);
  grid->addWidget(timeZoneCombo_, 4, 1);
  grid->addWidget(handOverBox_, 5, 0, 1, 4);
  grid->addWidget(buttonBox_, 6, 0, 1, 4);

  connect(countryCombo_, &QComboBox::currentIndexChanged, this, &ManageLocationsDlg::countryChanged);
  connect(countryCombo_, &QComboBox::highlighted, this, &ManageLocationsDlg::countryComboClickedSlot);
  connect(cityCombo_, &QComboBox::currentIndexChanged, this, &ManageLocationsDlg::cityChanged);
  connect(cityCombo_, &QComboBox::highlighted, this, &ManageLocationsDlg::cityComboClickedSlot);
  connect(newButton_, &QToolButton::clicked, this, &ManageLocationsDlg::newSlot);
  connect(deleteButton_, &QToolButton::clicked, this, &ManageLocationsDlg::deleteSlot);
  connect(revertButton_, &QPushButton::clicked, this, &ManageLocationsDlg::revertSlot);
  connect(applyButton_, &QPushButton::clicked, this, &ManageLocationsDlg::applySlot);
  connect(okButton_, &QPushButton::clicked, this, &ManageLocationsDlg::okSlot);
  connect(cancelButton_, &QPushButton::clicked, this, &ManageLocationsDlg::cancelSlot);

  setWindowIcon(QIcon(study::supportPath(QStringLiteral("images/manageLocations.png"))));
  retranslate();
  loadGeogData();
  const PluginConfig* config = state().config;
  if (config) {
    selectCountry(config->country());
    selectCity(config->city());
  }
  cityChanged();
  setFixedSize(sizeHint());
}

ManageLocationsDlg::~ManageLocationsDlg() = default;

void ManageLocationsDlg::retranslate() {
  locationLabel_->setText(study::label(63));
  newButton_->setToolTip(study::tip(73));
  deleteButton_->setToolTip(study::tip(74));
  longitudeLabel_->setText(study::label(64));
  eastButton_->setText(study::text(69));
  westButton_->setText(study::text(70));
  latitudeLabel_->setText(study::label(65));
  northButton_->setText(study::text(67));
  southButton_->setText(study::text(68));
  timeZoneLabel_->setText(study::label(66));
  handOverBox_->setText(study::text(75));
  revertButton_->setText(study::text(76));
  revertButton_->setToolTip(study::tip(77));
  applyButton_->setText(study::text(41));
  applyButton_->setToolTip(study::tip(78));
  okButton_->setText(study::text(42));
  okButton_->setToolTip(study::tip(79));
  cancelButton_->setText(study::text(43));
  setWindowTitle(study::text(80));
}

void ManageLocationsDlg::buildTimeZoneList() {
  timeZoneCombo_ = new QComboBox(this);
  timeZoneCombo_->setEditable(false);
  for (const TimeZoneRow& row : kTimeZones) timeZoneCombo_->addItem(study::text(row.message), static_cast<double>(row.offset));
}

double ManageLocationsDlg::timeZoneOffset() const { return timeZoneCombo_->currentData().toDouble(); }

void ManageLocationsDlg::selectCountry(const QString& name) {
  const int i = countryCombo_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) countryCombo_->setCurrentIndex(i);
}

void ManageLocationsDlg::selectCity(const QString& name) {
  const int i = cityCombo_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) cityCombo_->setCurrentIndex(i);
}

void ManageLocationsDlg::loadGeogData() {
  places_ = locations::readPlaces(locations::tableFile());
  countryNames_ = locations::countryList(places_);
  countryCombo_->clear();
  countryCombo_->addItems(countryNames_);
}

void ManageLocationsDlg::countryChanged() {
  cityNames_ = locations::cityList(places_, countryCombo_->currentText());
  cityCombo_->clear();
  cityCombo_->addItems(cityNames_);
}

QString ManageLocationsDlg::formatLongitudeDigits(double v) {
  const std::optional<int> digits = study::coordinateDigits(v, 180.0);
  if (!digits) {
    study::warn(study::text(226), study::text(222));
    return {};
  }
  return QString::number(*digits);
}

QString ManageLocationsDlg::formatLatitudeDigits(double v) {
  const std::optional<int> digits = study::coordinateDigits(v, 90.0);
  if (!digits) {
    study::warn(study::text(226), study::text(223));
    return {};
  }
  return QString::number(*digits);
}

void ManageLocationsDlg::cityChanged() {
  const PlaceValues values = locations::readPlace(locations::tableFile(), cityCombo_->currentText());
  const int lon = formatLongitudeDigits(values.longitude.toDouble()).toInt();
  (lon < 0 ? westButton_ : eastButton_)->setChecked(true);
  longitudeEdit_->setText(QString::number(std::abs(lon)).rightJustified(7, u'0'));
  const int lat = formatLatitudeDigits(values.latitude.toDouble()).toInt();
  (lat < 0 ? southButton_ : northButton_)->setChecked(true);
  latitudeEdit_->setText(QString::number(std::abs(lat)).rightJustified(6, u'0'));
  const int zone = timeZoneIndex(values.timezone.toFloat());
  if (zone < 0) {
    study::warn(study::text(226), study::text(221));
    return;
  }
  timeZoneCombo_->setCurrentIndex(zone);
}

double ManageLocationsDlg::readLongitudeField() {
  std::optional<double> v = study::readCoordinateField(longitudeEdit_->displayText(), 0, 3, 5, 9, 180.0);
  if (!v) {
    study::warn(study::text(226), study::text(231));
    longitudeEdit_->setText(QStringLiteral("0000000"));
    v = 0.0;
  }
  return westButton_->isChecked() ? -*v : *v;
}

double ManageLocationsDlg::readLatitudeField() {
  std::optional<double> v = study::readCoordinateField(latitudeEdit_->displayText(), 0, 2, 4, 8, 90.0);
  if (!v) {
    study::warn(study::text(226), study::text(232));
    latitudeEdit_->setText(QStringLiteral("000000"));
    v = 0.0;
  }
  return southButton_->isChecked() ? -*v : *v;
}

bool ManageLocationsDlg::inNewMode() const { return countryCombo_->isEditable() || cityCombo_->isEditable(); }

void ManageLocationsDlg::setListsEditable(bool on) {
  countryCombo_->setEditable(on);
  cityCombo_->setEditable(on);
}

bool ManageLocationsDlg::storedHere() const {
  return locations::isStoredFor(locations::tableFile(), cityCombo_->currentText(), countryCombo_->currentText());
}

void ManageLocationsDlg::newSlot() {
  setListsEditable(true);
  countryCombo_->setEditText(study::text(81));
  cityCombo_->setEditText(study::text(82));
  longitudeEdit_->setText(QStringLiteral("0000000"));
  latitudeEdit_->setText(QStringLiteral("000000"));
  timeZoneCombo_->setCurrentIndex(kUtcTimeZoneIndex);
  northButton_->setChecked(true);
  eastButton_->setChecked(true);
}

bool ManageLocationsDlg::hasUnsavedChanges() {
  if (!storedHere()) return false;
  const PlaceValues stored = locations::readPlace(locations::tableFile(), cityCombo_->currentText());
  const bool lonChanged = std::trunc(stored.longitude.toDouble()) != std::trunc(readLongitudeField());
  const bool latChanged = std::trunc(stored.latitude.toDouble()) != std::trunc(readLatitudeField());
  const bool zoneChanged = stored.timezone.toFloat() != static_cast<float>(timeZoneOffset());
  return lonChanged || latChanged || zoneChanged;
}

QString ManageLocationsDlg::placeQuestion(int first, const QString& closing) const {
  return study::text(first) + QStringLiteral(":<br /><b>") + study::text(81) + QStringLiteral(":</b>") +
         countryCombo_->currentText() + QStringLiteral("<br /><b>") + study::text(82) + QStringLiteral(":</b>") +
         cityCombo_->currentText() + QStringLiteral("<br />") + closing;
}

void ManageLocationsDlg::countryComboClickedSlot() {
  if (!hasUnsavedChanges()) return;
  if (study::warn(study::text(227), placeQuestion(233, study::tip(233)), QMessageBox::Ok | QMessageBox::Cancel) ==
      QMessageBox::Ok)
    applySlot();
  else
    revertSlot();
}

void ManageLocationsDlg::cityComboClickedSlot() { countryComboClickedSlot(); }

bool ManageLocationsDlg::applySlot() {
  const QString file = locations::tableFile();
  const QString country = countryCombo_->currentText();
  const QString city = cityCombo_->currentText();
  // A name with a bracket or an equals sign would be read back as other
  // sections and keys: refused before anything is written.
  if (!locations::isStorableName(country) || !locations::isStorableName(city)) {
    study::warn(study::text(226), study::text(study::kMsgBadName));
    return false;
  }
  // A table made read-only keeps it from the owner too: give the owner write.
  if (QFile::exists(file)) QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);

  const bool stored = locations::isStoredFor(file, city, country);
  const QString lon = locations::formatNumber(readLongitudeField());
  const QString lat = locations::formatNumber(readLatitudeField());
  const QString zone = locations::formatNumber(timeZoneOffset());
  bool written = true;
  if (stored) {
    bool write = true;
    if (inNewMode()) {
      const QMessageBox::StandardButton answer = study::warn(
          study::text(227), placeQuestion(230, study::tip(230)), QMessageBox::Ok | QMessageBox::Cancel);
      write = answer == QMessageBox::Ok;
      if (answer == QMessageBox::Cancel) revertSlot();
    }
    if (write) written = locations::changePlace(file, city, country, lon, lat, zone);
  } else {
    // One section per city name: a city kept for another country would
    // take a second section that no lookup ever finds.
    if (locations::hasCity(file, city)) {
      study::warn(study::text(226), study::text(study::kMsgCityOfOtherCountry) + QStringLiteral(": ") + city);
      return false;
    }
    written = locations::addPlace(file, city, country, lon, lat, zone);
    loadGeogData();
    selectCountry(country);
    selectCity(city);
    cityChanged();
  }
  if (!written) {
    study::warn(study::text(226), study::text(study::kMsgTableNotWritten) + QStringLiteral(": ") + file);
    return false;
  }
  setListsEditable(false);
  return true;
}

void ManageLocationsDlg::revertSlot() {
  if (storedHere())
    cityChanged();
  else
    study::warn(study::text(227), placeQuestion(228, study::text(229)), QMessageBox::Ok | QMessageBox::Cancel);
  setListsEditable(false);
}

void ManageLocationsDlg::deleteSlot() {
  if (storedHere()) {
    const QMessageBox::StandardButton answer =
        study::warn(study::text(227), placeQuestion(224, study::text(225)), QMessageBox::Ok | QMessageBox::Cancel);
    if (answer == QMessageBox::Ok) {
      if (!locations::removePlace(locations::tableFile(), cityCombo_->currentText()))
        study::warn(study::text(226),
                    study::text(study::kMsgTableNotWritten) + QStringLiteral(": ") + locations::tableFile());
      loadGeogData();
      if (const PluginConfig* config = state().config) {
        selectCountry(config->country());
        selectCity(config->city());
      }
      cityChanged();
      return;
    }
    if (answer == QMessageBox::Cancel) return;
  } else {
    const QString body = study::text(228) + QStringLiteral(":<br><b>") + study::text(81) + QStringLiteral(":</b>") +
                         countryCombo_->currentText() + QStringLiteral(":<br><b>") + study::text(82) +
                         QStringLiteral(":</b>") + cityCombo_->currentText() + QStringLiteral("<br>") + study::tip(228);
    study::warn(study::text(227), body, QMessageBox::Ok);
  }
  setListsEditable(false);
}

void ManageLocationsDlg::okSlot() {
  // Nothing stored: the dialog stays open on what the user typed.
  if (!applySlot()) return;
  if (tab_) {
    const QString country = tab_->selectedCountry();
    const QString city = tab_->selectedCity();
    tab_->reloadLocations();
    if (handOverBox_->isChecked()) {
      tab_->selectCountry(countryCombo_->currentText());
      tab_->selectCity(cityCombo_->currentText());
    } else {
      tab_->selectCountry(country);
      tab_->selectCity(city);
    }
  }
  close();
}

void ManageLocationsDlg::cancelSlot() {
  setListsEditable(false);
  close();
}

}  // namespace lumbrix
