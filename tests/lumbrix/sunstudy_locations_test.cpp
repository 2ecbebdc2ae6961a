// The table of places, the location tab that reads it into the view's
// settings, and the location manager that keeps it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "lumbrix/sunstudy/location_tab.h"
#include "lumbrix/sunstudy/location_table.h"
#include "lumbrix/sunstudy/manage_locations_dlg.h"
#include "lumbrix/sunstudy/sun_calculator.h"
#include "sunstudy_widgets.h"

namespace lumbrix::sunstudy_test {
namespace {

QStringList Items(const QComboBox* c) {
  QStringList items;
  for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
  return items;
}

QString Digits(const QString& s) {
  QString d;
  for (QChar c : s)
    if (c.isDigit()) d += c;
  return d;
}

const char kThreePlaces[] =
    "[Boston]\r\ncountry=USA\r\nlongitude=-71.06\r\nlatitude=42.36\r\ntimezone=-5\r\n"
    "; the capital\r\n[Paris]\r\ncountry=France\r\nlongitude=2.3522\r\nlatitude=48.8566\r\ntimezone=1\r\n"
    "[Albany]\r\ncountry=USA\r\nlongitude=-73.75\r\nlatitude=42.65\r\ntimezone=-5\r\n";

}  // namespace

// ---- the table ------------------------------------------------------------------------------

class SunStudyLocationTableTest : public SunStudyWidgetTest {
 protected:
  std::vector<PlaceEntry> places() const { return locations::readPlaces(locations::tableFile()); }
};

TEST_F(SunStudyLocationTableTest, CountriesOnceIgnoringCaseAndCitiesOfTheExactCountry) {
  writeTable(std::string(kThreePlaces) +
             "[Lyon]\r\ncountry=france\r\nlongitude=4.8\r\nlatitude=45.7\r\ntimezone=1\r\n"
             "[Nice]\r\n#country=France\r\nlongitude=7.26\r\nlatitude=43.7\r\ntimezone=1\r\n"
             "[Zurich]\r\ncountry= Switzerland \r\ntimezone=1\r\n");
  const std::vector<PlaceEntry> p = places();
  EXPECT_EQ(locations::countryList(p), QStringList({"France", "Switzerland", "USA"}));
  EXPECT_EQ(locations::cityList(p, "USA"), QStringList({"Albany", "Boston"}));
  // A commented-out country line still places its city.
  EXPECT_EQ(locations::cityList(p, "France"), QStringList({"Nice", "Paris"}));
  EXPECT_EQ(locations::cityList(p, "france"), QStringList({"Lyon"}));
  EXPECT_EQ(locations::cityList(p, "Switzerland"), QStringList({"Zurich"}));
  const PlaceValues paris = locations::readPlace(locations::tableFile(), "Paris");
  EXPECT_EQ(paris.longitude, "2.3522");
  EXPECT_EQ(paris.timezone, "1");
  EXPECT_TRUE(locations::isStoredFor(locations::tableFile(), "Paris", "France"));
  EXPECT_FALSE(locations::isStoredFor(locations::tableFile(), "Paris", "france"));
  EXPECT_TRUE(locations::readPlace(locations::tableFile(), "Rome").longitude.isEmpty());

  // Missing file: an empty table.
  std::filesystem::remove(tableFile());
  EXPECT_TRUE(places().empty());
}

TEST_F(SunStudyLocationTableTest, DamagedFilesPairEachCityWithTheCountryInsideItsSection) {
  // A section without country, stray lines, a comment holding "[", a key
  // before the first header and a header without "]": no city moves to
  // another country.
  writeTable(
      "country=Nowhere\r\n"
      "[Lost]\r\nlongitude=1\r\n"
      "[Empty]\r\n"
      "; see [notes]\r\n"
      "a stray line\r\n"
      "[Oslo]\r\ncountry=Norway\r\nlongitude=10.75\r\n"
      "[Bergen\r\ncountry=Norway\r\n"
      "[Oslo]\r\ncountry=Sweden\r\n"
      "[Rome]\r\ncountry=Italy\r\ncountry=Vatican\r\n");
  const std::vector<PlaceEntry> p = places();
  EXPECT_EQ(locations::countryList(p), QStringList({"Italy", "Norway", "Sweden"}));
  EXPECT_EQ(locations::cityList(p, "Norway"), QStringList({"Bergen", "Oslo"}));
  EXPECT_EQ(locations::cityList(p, "Sweden"), QStringList({"Oslo"}));
  EXPECT_EQ(locations::cityList(p, "Italy"), QStringList({"Rome"}));
  EXPECT_TRUE(locations::cityList(p, "Nowhere").isEmpty());
  // Lookups find the first section of a name.
  EXPECT_TRUE(locations::isStoredFor(locations::tableFile(), "Oslo", "Norway"));
}

TEST_F(SunStudyLocationTableTest, AddChangeAndRemoveRewriteTheFileInItsOwnForm) {
  const QString file = locations::tableFile();
  ASSERT_TRUE(locations::addPlace(file, "Zoro (CT)", "USA", "-72", "41", "-5"));
  EXPECT_EQ(readTable(), " [Zoro (CT)]\r\n country=USA\r\n longitude=-72\r\n latitude=41\r\n timezone=-5\r\n");

  writeTable(kThreePlaces);
  ASSERT_TRUE(locations::addPlace(file, QString::fromUtf8("Besançon"), "France", "6.02", "47.24", "1"));
  ASSERT_TRUE(locations::changePlace(file, "Paris", "France", "2.35", "48.86", "2"));
  ASSERT_TRUE(locations::removePlace(file, "Boston"));
  EXPECT_EQ(readTable(),
            "; the capital\r\n [Paris]\r\n country=France\r\n longitude=2.35\r\n latitude=48.86\r\n timezone=2\r\n"
            " [Albany]\r\n country=USA\r\n longitude=-73.75\r\n latitude=42.65\r\n timezone=-5\r\n"
            " [Besan\xe7on]\r\n country=France\r\n longitude=6.02\r\n latitude=47.24\r\n timezone=1\r\n");
  EXPECT_EQ(locations::cityList(places(), "France"), QStringList({QString::fromUtf8("Besançon"), "Paris"}));

  const struct {
    double v;
    const char* text;
  } numbers[] = {{13.4, "13.4"}, {-73.98571, "-73.9857"}, {123.7655556, "123.766"}, {5, "5"}, {5.5, "5.5"}, {-72, "-72"}};
  for (const auto& n : numbers) EXPECT_EQ(locations::formatNumber(n.v), n.text);
  EXPECT_EQ(timeZoneIndex(5.75f), 24);
  EXPECT_EQ(timeZoneIndex(-12), 0);
  EXPECT_EQ(timeZoneIndex(14), 39);
  EXPECT_EQ(timeZoneIndex(5.6f), -1);
  for (const char* bad : {"A[1]", "B]", "C=D"}) EXPECT_FALSE(locations::isStorableName(bad)) << bad;
  EXPECT_TRUE(locations::isStorableName("Zoro (CT)"));
}

// ---- the location tab -----------------------------------------------------------------------

class SunStudyLocationTabTest : public SunStudyWidgetTest {
 protected:
  void SetUp() override {
    SunStudyWidgetTest::SetUp();
    tab = std::make_unique<LocationTab>();
  }
  void TearDown() override {
    tab.reset();
    SunStudyWidgetTest::TearDown();
  }
  void choose(const QString& country, const QString& city) {
    tab->selectCountry(country);
    tab->selectCity(city);
  }
  const SunStudySettings& settings() const { return view->sunStudySettings(); }
  std::unique_ptr<LocationTab> tab;
};

TEST_F(SunStudyLocationTabTest, ACityFillsTheFieldsAndTheViewsSettings) {
  writeTable(std::string(kThreePlaces) +
             "[Manhattan]\r\ncountry=USB\r\nlongitude=-73.98571\r\nlatitude=40.75\r\ntimezone=-5\r\n"
             "[East Manhattan]\r\ncountry=USB\r\nlongitude=73.98571\r\nlatitude=-5.5\r\ntimezone=5.75\r\n"
             "[Small]\r\ncountry=USB\r\nlongitude=5.5\r\nlatitude=0\r\ntimezone=-12\r\n");
  SunStudySettings s;
  s.setTimeZone(3);
  view->setSunStudySettings(s);
  tab->reloadLocations();
  EXPECT_EQ(Items(tab->countryCombo()), QStringList({"France", "USA", "USB"}));
  // The first country's first city is applied.
  EXPECT_EQ(tab->selectedCity(), "Paris");
  EXPECT_EQ(settings().timeZone(), 1.0f);

  choose("USB", "Manhattan");
  EXPECT_EQ(Items(tab->cityCombo()), QStringList({"East Manhattan", "Manhattan", "Small"}));
  EXPECT_EQ(tab->longitudeField()->displayText(), QString::fromUtf8("073° 59' 08 ( W )"));
  EXPECT_EQ(Digits(tab->latitudeField()->displayText()), "404500");
  EXPECT_FALSE(tab->east());
  EXPECT_TRUE(tab->north());
  EXPECT_EQ(settings().longitude(), -(73 + 59 / 60.0 + 8 / 3600.0));
  EXPECT_EQ(settings().latitude(), 40.75);
  EXPECT_EQ(settings().timeZone(), -5.0f);
  EXPECT_EQ(tab->timeZoneField()->displayText(), message(91));
  EXPECT_EQ(tab->selectedCountry(), "USB");
  EXPECT_EQ(tab->selectedCity(), "Manhattan");

  choose("USB", "East Manhattan");
  EXPECT_EQ(Digits(tab->longitudeField()->displayText()), "0735909");  // seconds rounded east
  EXPECT_EQ(tab->latitudeField()->displayText(), QString::fromUtf8("05° 30' 00 ( S )"));
  EXPECT_EQ(settings().latitude(), -5.5);
  EXPECT_EQ(tab->timeZoneIndex(), 24);
  EXPECT_EQ(settings().timeZone(), 5.75f);

  // Entry 0 of the zones is applied too.
  choose("USB", "Small");
  EXPECT_EQ(Digits(tab->longitudeField()->displayText()), "0053000");
  EXPECT_EQ(settings().longitude(), 5.5);
  EXPECT_EQ(settings().timeZone(), -12.0f);
  EXPECT_TRUE(seen.empty());
}

TEST_F(SunStudyLocationTabTest, ValuesOutOfRangeWarnAndStoreZeroOrKeepTheZone) {
  writeTable(
      "[Far]\r\ncountry=X\r\nlongitude=200\r\nlatitude=-95\r\ntimezone=5.6\r\n"
      "[Good]\r\ncountry=X\r\nlongitude=10\r\nlatitude=20\r\ntimezone=2\r\n"
      "[Words]\r\ncountry=Y\r\nlongitude=east\r\n");
  tab->reloadLocations();  // applies Far
  EXPECT_EQ(takeBoxTexts(), std::vector<std::string>({M(234), M(235), M(221)}));
  EXPECT_EQ(tab->longitudeField()->displayText(), QString::fromUtf8("000° 00' 00 ( E )"));
  EXPECT_TRUE(tab->east());
  EXPECT_EQ(settings().longitude(), 0.0);
  EXPECT_EQ(settings().latitude(), 0.0);
  EXPECT_EQ(settings().timeZone(), -5.0f);  // the view's zone stays

  choose("X", "Good");
  EXPECT_EQ(settings().timeZone(), 2.0f);
  choose("X", "Far");
  takeBoxTexts();
  EXPECT_EQ(settings().timeZone(), 2.0f);
  EXPECT_EQ(tab->timeZoneIndex(), timeZoneIndex(2));

  // A city without numbers: 0 East, 0 North, zone UTC.
  choose("Y", "Words");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(settings().longitude(), 0.0);
  EXPECT_EQ(settings().timeZone(), 0.0f);
}

TEST_F(SunStudyLocationTabTest, AMissingTableGivesEmptyListsAndChangesNothing) {
  SunStudySettings s;
  s.setLongitude(12);
  view->setSunStudySettings(s);
  tab->reloadLocations();
  EXPECT_EQ(tab->countryCombo()->count(), 0);
  EXPECT_EQ(tab->cityCombo()->count(), 0);
  EXPECT_EQ(settings().longitude(), 12.0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(SunStudyLocationTabTest, TheManagerButtonOpensOneDialogOnTheTabsPlace) {
  writeTable(kThreePlaces);
  tab->reloadLocations();
  choose("USA", "Boston");
  tab->show();
  QTest::mouseClick(tab->manageButton(), Qt::LeftButton);
  ManageLocationsDlg* dlg = tab->locationManager();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->parent(), window);
  EXPECT_EQ(dlg->countryCombo()->currentText(), "USA");
  EXPECT_EQ(dlg->cityCombo()->currentText(), "Boston");
  dlg->hide();
  choose("France", "Paris");
  QTest::mouseClick(tab->manageButton(), Qt::LeftButton);
  EXPECT_EQ(tab->locationManager(), dlg);
  EXPECT_EQ(dlg->cityCombo()->currentText(), "Paris");
  dlg->hide();
}

// ---- the location manager -------------------------------------------------------------------

class SunStudyLocationManagerTest : public SunStudyWidgetTest {
 protected:
  void open() {
    tab = std::make_unique<LocationTab>();
    tab->reloadLocations();
    dlg = new ManageLocationsDlg(window, tab.get());
    dlg->show();
  }
  void TearDown() override {
    delete dlg;
    tab.reset();
    SunStudyWidgetTest::TearDown();
  }
  void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  void type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  std::unique_ptr<LocationTab> tab;
  ManageLocationsDlg* dlg = nullptr;
};

TEST_F(SunStudyLocationManagerTest, ANewPlaceCreatesTheMissingTable) {
  open();
  EXPECT_EQ(dlg->countryCombo()->count(), 0);
  click(dlg->newButton());
  EXPECT_TRUE(dlg->countryCombo()->isEditable());
  EXPECT_EQ(dlg->countryCombo()->currentText(), message(81));
  EXPECT_EQ(dlg->timeZoneCombo()->currentIndex(), kUtcTimeZoneIndex);
  type(dlg->countryCombo()->lineEdit(), "USA");
  type(dlg->cityCombo()->lineEdit(), "Zoro (CT)");
  dlg->longitudeField()->setFocus();
  dlg->longitudeField()->setCursorPosition(0);
  QTest::keyClicks(dlg->longitudeField(), "0720000");
  click(dlg->westButton());
  dlg->latitudeField()->setCursorPosition(0);
  QTest::keyClicks(dlg->latitudeField(), "410000");
  dlg->timeZoneCombo()->setCurrentIndex(timeZoneIndex(-5));
  click(dlg->applyButton());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(readTable(), " [Zoro (CT)]\r\n country=USA\r\n longitude=-72\r\n latitude=41\r\n timezone=-5\r\n");
  EXPECT_FALSE(dlg->countryCombo()->isEditable());
  EXPECT_FALSE(dlg->cityCombo()->isEditable());
  EXPECT_EQ(Items(dlg->countryCombo()), QStringList({"USA"}));
  EXPECT_EQ(dlg->cityCombo()->currentText(), "Zoro (CT)");
  EXPECT_EQ(Digits(dlg->longitudeField()->displayText()), "0720000");
  EXPECT_TRUE(dlg->westButton()->isChecked());
}

TEST_F(SunStudyLocationManagerTest, StoredValuesFillTheFieldsAndTypedOnesAreRead) {
  writeTable(
      "[A]\r\ncountry=C\r\nlongitude=-75.5\r\nlatitude=13.4\r\ntimezone=5.5\r\n"
      "[B]\r\ncountry=C\r\nlongitude=2.3522\r\nlatitude=91\r\ntimezone=1\r\n"
      "[D]\r\ncountry=C\r\nlongitude=-2.3522\r\nlatitude=-10\r\ntimezone=7.7\r\n");
  open();
  // A, the first city.
  EXPECT_EQ(Digits(dlg->longitudeField()->displayText()), "0753000");
  EXPECT_TRUE(dlg->westButton()->isChecked());
  EXPECT_EQ(Digits(dlg->latitudeField()->displayText()), "132400");
  EXPECT_TRUE(dlg->northButton()->isChecked());
  EXPECT_EQ(dlg->timeZoneOffset(), 5.5);
  dlg->selectCity("B");
  EXPECT_EQ(takeBoxTexts(), std::vector<std::string>({M(223)}));
  EXPECT_EQ(Digits(dlg->longitudeField()->displayText()), "0022108");
  EXPECT_TRUE(dlg->eastButton()->isChecked());
  EXPECT_EQ(Digits(dlg->latitudeField()->displayText()), "000000");
  EXPECT_TRUE(dlg->northButton()->isChecked());
  dlg->selectCity("D");
  EXPECT_EQ(takeBoxTexts(), std::vector<std::string>({M(221)}));
  EXPECT_EQ(Digits(dlg->longitudeField()->displayText()), "0022107");
  EXPECT_TRUE(dlg->westButton()->isChecked());
  EXPECT_TRUE(dlg->southButton()->isChecked());
  EXPECT_EQ(dlg->timeZoneOffset(), 1.0);  // the list keeps its entry

  const struct {
    const char* digits;
    double value;
    bool warned;
  } fields[] = {{"0005960", -1.0, false}, {"1800060", 0.0, true}, {"0106100", 0.0, true}, {"0106000", -11.0, false}, {"1800000", -180.0, false}};
  for (const auto& f : fields) {
    dlg->longitudeField()->setText(f.digits);
    EXPECT_EQ(dlg->readLongitudeField(), f.value) << f.digits;
    EXPECT_EQ(takeBoxTexts().size(), f.warned ? 1u : 0u) << f.digits;
    if (f.warned) {
      EXPECT_EQ(Digits(dlg->longitudeField()->displayText()), "0000000");
    }
  }
  dlg->latitudeField()->setText("905959");
  EXPECT_EQ(dlg->readLatitudeField(), 0.0);
  EXPECT_EQ(takeBoxTexts(), std::vector<std::string>({M(232)}));
}

TEST_F(SunStudyLocationManagerTest, ApplyChangesAStoredPlaceAndNewModeAsksFirst) {
  writeTable(kThreePlaces);
  open();
  dlg->selectCountry("USA");
  dlg->selectCity("Boston");
  dlg->timeZoneCombo()->setCurrentIndex(timeZoneIndex(5.5f));
  click(dlg->applyButton());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(locations::readPlace(locations::tableFile(), "Boston").timezone, "5.5");
  EXPECT_EQ(locations::readPlace(locations::tableFile(), "Boston").longitude, "-71.0597");  // 71 03 35: western seconds are cut
  dlg->selectCity("Albany");
  dlg->selectCity("Boston");
  EXPECT_EQ(dlg->timeZoneOffset(), 5.5);

  // Six significant digits: 123 45 56 is kept as 123.766, read back as 123 45 58.
  dlg->longitudeField()->setText("1234556");
  click(dlg->eastButton());
  click(dlg->applyButton());
  EXPECT_EQ(locations::readPlace(locations::tableFile(), "Boston").longitude, "123.766");
  dlg->cityChanged();
  EXPECT_EQ(Digits(dlg->longitudeField()->displayText()), "1234558");

  // New on a stored place: the overwrite question; Cancel shows the stored values again.
  const std::string before = readTable();
  click(dlg->newButton());
  type(dlg->countryCombo()->lineEdit(), "USA");
  type(dlg->cityCombo()->lineEdit(), "Boston");
  answers = {QMessageBox::Cancel};
  click(dlg->applyButton());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].text.find("Boston"), std::string::npos);
  EXPECT_EQ(readTable(), before);
  EXPECT_EQ(dlg->timeZoneOffset(), 5.5);
  EXPECT_FALSE(dlg->cityCombo()->isEditable());
}

TEST_F(SunStudyLocationManagerTest, OnlyWholeDegreesAndTheZoneCountAsUnsavedChanges) {
  writeTable(kThreePlaces);
  open();
  dlg->selectCountry("USA");
  dlg->selectCity("Boston");
  EXPECT_FALSE(dlg->hasUnsavedChanges());
  dlg->longitudeField()->setText("0710359");  // seconds only
  EXPECT_FALSE(dlg->hasUnsavedChanges());
  dlg->longitudeField()->setText("0720359");
  EXPECT_TRUE(dlg->hasUnsavedChanges());
  answers = {QMessageBox::Cancel};  // Cancel reverts
  Q_EMIT dlg->cityCombo()->highlighted(0);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(Digits(dlg->longitudeField()->displayText()), "0710335");
  EXPECT_FALSE(dlg->hasUnsavedChanges());
  seen.clear();
  dlg->timeZoneCombo()->setCurrentIndex(0);
  answers = {QMessageBox::Ok};  // Ok stores
  Q_EMIT dlg->countryCombo()->highlighted(0);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(locations::readPlace(locations::tableFile(), "Boston").timezone, "-12");
}

TEST_F(SunStudyLocationManagerTest, DeleteAsksAndRemovesOnlyAStoredPlace) {
  writeTable(kThreePlaces);
  open();
  dlg->selectCountry("France");
  answers = {QMessageBox::Cancel};
  click(dlg->deleteButton());
  EXPECT_EQ(readTable(), kThreePlaces);
  answers = {QMessageBox::Ok};
  click(dlg->deleteButton());
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(locations::countryList(locations::readPlaces(locations::tableFile())), QStringList({"USA"}));
  EXPECT_EQ(Items(dlg->countryCombo()), QStringList({"USA"}));
  EXPECT_EQ(readTable().find("capital"), std::string::npos);
  seen.clear();
  // A typed place that is not stored: a message with OK only, and new mode ends.
  click(dlg->newButton());
  type(dlg->cityCombo()->lineEdit(), "Nowhere");
  click(dlg->deleteButton());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].text.find("Nowhere"), std::string::npos);
  EXPECT_FALSE(dlg->cityCombo()->isEditable());
  EXPECT_EQ(Items(dlg->cityCombo()), QStringList({"Albany", "Boston"}));
}

TEST_F(SunStudyLocationManagerTest, NamesTheTableCannotHoldAndCitiesOfAnotherCountryAreRefused) {
  writeTable(kThreePlaces);
  open();
  const struct {
    const char* country;
    const char* city;
    const char* warning;
  } cases[] = {{"USA", "Albany [NY]", "Bad name"},
               {"US=A", "Troy", "Bad name"},
               {"Canada", "Paris", "City of another country: Paris"}};
  for (const auto& c : cases) {
    dlg->show();
    click(dlg->newButton());
    type(dlg->countryCombo()->lineEdit(), c.country);
    type(dlg->cityCombo()->lineEdit(), c.city);
    click(dlg->okButton());
    EXPECT_EQ(takeBoxTexts(), std::vector<std::string>({c.warning})) << c.city;
    EXPECT_EQ(readTable(), kThreePlaces) << c.city;
    // The dialog stays on what was typed.
    EXPECT_TRUE(dlg->isVisible()) << c.city;
    EXPECT_TRUE(dlg->cityCombo()->isEditable()) << c.city;
    click(dlg->cancelButton());
  }
}

TEST_F(SunStudyLocationManagerTest, AReadOnlyTableIsMadeWritableAndAFailedWriteIsReported) {
  writeTable(kThreePlaces);
  const QString file = QString::fromStdString(tableFile());
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
  open();
  dlg->selectCountry("USA");
  dlg->selectCity("Boston");
  dlg->timeZoneCombo()->setCurrentIndex(timeZoneIndex(-4));
  click(dlg->applyButton());
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(QFile::permissions(file) & QFileDevice::WriteOwner);
  EXPECT_EQ(locations::readPlace(locations::tableFile(), "Boston").timezone, "-4");

  // A table that cannot be written (a folder in its place).
  std::filesystem::remove(tableFile());
  std::filesystem::create_directory(tableFile());
  click(dlg->newButton());
  type(dlg->countryCombo()->lineEdit(), "Peru");
  type(dlg->cityCombo()->lineEdit(), "Lima");
  click(dlg->applyButton());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Not written: " + file.toStdString());
}

TEST_F(SunStudyLocationManagerTest, OkHandsThePlaceToTheTabOnlyWhenAsked) {
  writeTable(kThreePlaces);
  open();
  tab->selectCountry("USA");
  tab->selectCity("Albany");
  dlg->selectCountry("France");
  click(dlg->okButton());
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(tab->selectedCity(), "Albany");
  EXPECT_EQ(tab->cityCombo()->currentText(), "Albany");

  dlg->show();
  click(dlg->newButton());
  type(dlg->countryCombo()->lineEdit(), "Peru");
  type(dlg->cityCombo()->lineEdit(), "Lima");
  dlg->longitudeField()->setText("0770234");
  click(dlg->westButton());
  dlg->handOverBox()->setChecked(true);
  click(dlg->okButton());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(tab->selectedCountry(), "Peru");
  EXPECT_EQ(tab->selectedCity(), "Lima");
  EXPECT_NEAR(view->sunStudySettings().longitude(), -(77 + 2 / 60.0 + 34 / 3600.0), 1e-12);
}

}  // namespace lumbrix::sunstudy_test
