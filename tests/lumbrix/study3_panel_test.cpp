// The sun study's settings panel, results window, instance lists and
// settings dialog as widgets beside the plug-in's real main window: Apply,
// the time-window check, the reset to today, the loading of a record, the
// two instance lists and the results' number formats.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <cmath>
#include <fstream>

#include "lumbrix/settings_dialog/settings_dlg.h"
#include "lumbrix/settings_dialog/settings_pages.h"
#include "lumbrix/sunstudy/date_time_tab.h"
#include "lumbrix/sunstudy/instance_list.h"
#include "lumbrix/sunstudy/location_tab.h"
#include "lumbrix/sunstudy/manage_locations_dlg.h"
#include "lumbrix/sunstudy/misc_tab.h"
#include "lumbrix/sunstudy/results_dlg.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/ui/ground_plane_page.h"
#include "sunstudy_widgets.h"

namespace lumbrix::sunstudy_test {
namespace {

// What a masked field shows, without its separators.
std::string digits(const QLineEdit* e) {
  return e->displayText().remove(QRegularExpression(QStringLiteral("[^0-9-]"))).toStdString();
}
std::vector<std::string> strings(const QStringList& l) {
  std::vector<std::string> v;
  for (const QString& s : l) v.push_back(s.toStdString());
  return v;
}

TEST(Study3Formats, DegreeTextsAndDecimalHours) {
  const struct {
    double degrees;
    const char* altitude;
    const char* azimuth;
  } angles[] = {
      {45.25, "0451500", "0451500"}, {-5.5, "-053000", "3543000"}, {0, "0000000", "0000000"},
      {123.5, "1233000", "1233000"}, {359.99999, "3600000", "3600000"},
  };
  for (const auto& a : angles) {
    EXPECT_EQ(formatAltitude(a.degrees).toStdString(), a.altitude) << a.degrees;
    EXPECT_EQ(formatAzimuth(a.degrees).toStdString(), a.azimuth) << a.degrees;
  }
  EXPECT_EQ(hoursToTime(12.5), QTime(12, 30, 0));
  EXPECT_EQ(hoursToTime(6.999999), QTime(7, 0, 0));
  EXPECT_FALSE(hoursToTime(23.9999999).isValid());
  EXPECT_EQ(instanceText(QTime(0, 15, 0)).toStdString(), "12:15:00 AM");
  EXPECT_EQ(parseInstanceText(QStringLiteral("04:00:00 PM")), QTime(16, 0, 0));
}

class Study3PanelTest : public SunStudyWidgetTest {
 protected:
  void SetUp() override {
    SunStudyWidgetTest::SetUp();
    ASSERT_TRUE(window->initialize());
    dialog = window->settingsDialog();
    ASSERT_NE(dialog, nullptr);
    panel = dialog->shadowStudyPage()->panel();
    results = window->shadowStudyResultsDialog();
    tab = panel->dateAndTimeTab();
  }
  void TearDown() override {
    dialog->hide();
    results->hide();
    SunStudyWidgetTest::TearDown();
  }
  static std::vector<std::string> texts(const QComboBox* c) {
    std::vector<std::string> l;
    for (int i = 0; i < c->count(); ++i) l.push_back(c->itemText(i).toStdString());
    return l;
  }
  // A user-defined window on the date-and-time tab, then the dialog's Apply.
  void userWindow(int frequencyIndex, QTime from, QTime to) {
    tab->frequencyList()->setCurrentIndex(frequencyIndex);
    tab->userDefinedButton()->click();
    tab->startField()->setTime(from);
    tab->endField()->setTime(to);
    dialog->applyButton()->click();
  }
  QStringList sunEvents() const { return {message(125), message(123), message(126)}; }

  SettingsDlg* dialog = nullptr;
  ShadowStudySettingsPanel* panel = nullptr;
  ShadowStudyResultsDlg* results = nullptr;
  DateAndTimeTab* tab = nullptr;
};

TEST_F(Study3PanelTest, ApplyFillsBothInstanceListsAndTheSliderAlike) {
  userWindow(1, QTime(8, 0), QTime(16, 0));
  EXPECT_EQ(view->sunStudySettings().frequency(), 3);
  QStringList expected;
  for (int h = 8; h <= 16; ++h) expected << instanceText(QTime(h, 0));
  expected << sunEvents();
  EXPECT_EQ(texts(window->instanceCombo), strings(expected));
  EXPECT_EQ(texts(results->resultsTab()->resultsCombo), strings(expected));
  EXPECT_EQ(window->instanceCombo->currentText().toStdString(), "10:00:00 AM");
  EXPECT_EQ(results->currentInstanceText().toStdString(), "10:00:00 AM");
  EXPECT_EQ(results->instanceCount(), 9);
  EXPECT_EQ(window->shadowSlider()->minimum(), 0);
  EXPECT_EQ(window->shadowSlider()->maximum(), 8);
  ASSERT_EQ(results->instancePositions().size(), 12u);

  // Entry i's position is the sun at its time; the events' at theirs.
  SunPositionCalculator calc;
  SunStudySettings s = view->sunStudySettings();
  s.setTime(ClockTime(10, 0, 0));
  calc.setSettings(s);
  calc.computeSunPosition();
  const SunPosition ten = calc.position();
  EXPECT_NEAR(results->instancePositions()[2].altitude(), ten.altitude(), 1e-9);
  EXPECT_NEAR(results->instancePositions()[2].azimuth(), ten.azimuth(), 1e-9);
  EXPECT_EQ(digits(results->resultsTab()->altitudeField), formatAltitude(ten.altitude()).toStdString());
  EXPECT_EQ(results->resultsTab()->sunriseTime->time(), hoursToTime(ten.sunrise()));

  // A selection in the results window is mirrored in the main window.
  results->setCurrentInstance(4);
  EXPECT_EQ(window->instanceCombo->currentIndex(), 4);
  EXPECT_EQ(window->shadowSlider()->value(), 4);
  results->setCurrentInstance(10);
  EXPECT_EQ(window->instanceCombo->currentIndex(), 10);
  EXPECT_EQ(window->shadowSlider()->value(), 4);

  // After a switch to quarter hours 10:15 is listed; back to hours it is
  // gone and "10:00:00 AM" is chosen again.
  userWindow(3, QTime(8, 0), QTime(16, 0));
  results->setCurrentInstance(results->resultsTab()->resultsCombo->findText("10:15:00 AM"));
  userWindow(1, QTime(8, 0), QTime(16, 0));
  EXPECT_EQ(results->currentInstanceText().toStdString(), "10:00:00 AM");
}

TEST_F(Study3PanelTest, AWindowShorterThanOneStepIsRefusedAndNothingChanges) {
  userWindow(3, QTime(8, 0), QTime(9, 0));
  ASSERT_EQ(view->sunStudySettings().frequency(), 1);
  const std::vector<std::string> before = texts(window->instanceCombo);
  takeBoxTexts();
  const struct {
    QTime from, to;
    bool refused;
  } windows[] = {{QTime(8, 0), QTime(8, 14, 59), true}, {QTime(9, 0), QTime(8, 0), true}, {QTime(8, 0), QTime(8, 15), false}};
  for (const auto& w : windows) {
    tab->startField()->setTime(w.from);
    tab->endField()->setTime(w.to);
    const std::string label = w.from.toString().toStdString() + "-" + w.to.toString().toStdString();
    EXPECT_EQ(panel->validateTimeWindow(), !w.refused) << label;
    EXPECT_EQ(takeBoxTexts(), w.refused ? std::vector<std::string>{M(358)} : std::vector<std::string>{}) << label;
  }
  tab->endField()->setTime(QTime(8, 14, 59));
  dialog->show();
  dialog->okButton()->click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, M(357));
  EXPECT_EQ(seen[0].text, M(358));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(texts(window->instanceCombo), before);
  // A valid window applies and hides the dialog.
  takeBoxTexts();
  tab->endField()->setTime(QTime(8, 15));
  dialog->okButton()->click();
  EXPECT_TRUE(takeBoxTexts().empty());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(texts(window->instanceCombo), strings(QStringList({"08:00:00 AM", "08:15:00 AM"}) + sunEvents()));
}

TEST_F(Study3PanelTest, ApplyTakesOverTheTypedFieldsAndStopsTheAnimation) {
  MiscTab* m = panel->miscTab();
  m->hostNorthBox()->setChecked(true);
  m->minAltitudeField()->setText("20");
  m->delayField()->setText("250");
  m->northField()->setText("30");
  view->setAnimationRunning(true);
  panel->updateAllSlot();
  EXPECT_FALSE(view->animating());
  EXPECT_NEAR(view->minShadowAltitude(), 0.2617994f, 1e-6);
  EXPECT_EQ(view->frameDelay(), 250);
  EXPECT_NEAR(view->hostNorthAngle(), 30.0f * config->angleFactor(), 1e-5);

  // A stored place beyond the world's range is reported, and stays.
  SunStudySettings s = view->sunStudySettings();
  s.setLongitude(200);
  s.setLatitude(95);
  view->setSunStudySettings(s);
  takeBoxTexts();
  panel->applyFieldValues();
  EXPECT_EQ(takeBoxTexts(), (std::vector<std::string>{M(234), M(235)}));
  EXPECT_EQ(view->sunStudySettings().longitude(), 200);
  EXPECT_EQ(digits(panel->locationTab()->longitudeField()), "0000000");
}

TEST_F(Study3PanelTest, TheResetLeavesControlsAndViewAgreeingOnTodayTheDefaultPlaceAndItsNorth) {
  writeTable("[Zoro (CT)]\r\ncountry=USA\r\nlongitude=-73.5\r\nlatitude=40.25\r\ntimezone=-6\r\n");
  SunStudySettings s;
  s.setFrequency(4);
  s.setSunriseToSunset(0);
  s.setLongitude(10);
  s.setLatitude(-30);
  s.setTimeZone(2);
  view->setSunStudySettings(s);
  view->setHostNorthAngle(0.5f);
  SettingsDlg fresh(window);
  ShadowStudySettingsPanel* p = fresh.shadowStudyPage()->panel();
  const SunStudySettings& now = view->sunStudySettings();
  const QDate today = QDate::currentDate();
  EXPECT_EQ(QDate(now.year(), now.month(), now.day()), today);
  EXPECT_EQ(p->dateAndTimeTab()->dateField()->date(), today);
  EXPECT_EQ(now.frequency(), 1);
  EXPECT_EQ(p->dateAndTimeTab()->frequencyList()->currentIndex(), 3);
  EXPECT_TRUE(p->dateAndTimeTab()->frequencyButton()->isChecked());
  EXPECT_EQ(now.sunriseToSunset(), 1);
  EXPECT_TRUE(p->dateAndTimeTab()->sunriseToSunsetButton()->isChecked());
  EXPECT_EQ(p->locationTab()->cityCombo()->currentText(), "Zoro (CT)");
  EXPECT_NEAR(now.longitude(), -73.5, 1e-3);
  EXPECT_NEAR(now.latitude(), 40.25, 1e-3);
  EXPECT_EQ(now.timeZone(), -6.0f);
  EXPECT_EQ(p->locationText(), "Zoro (CT), USA");
  // The window's fields show the view's, so that an Apply passes its check.
  EXPECT_EQ(p->dateAndTimeTab()->startField()->time(), QTime(8, 0));
  EXPECT_EQ(p->dateAndTimeTab()->endField()->time(), QTime(17, 0));
  EXPECT_TRUE(p->validateTimeWindow());
  // The field shows the north in use, and an Apply keeps it.
  EXPECT_TRUE(p->miscTab()->hostNorthBox()->isChecked());
  EXPECT_NEAR(p->miscTab()->northField()->text().toDouble() * config->angleFactor(), 0.5, 1e-5);
  p->applyFieldValues();
  EXPECT_NEAR(view->hostNorthAngle(), 0.5f, 1e-5);
}

TEST_F(Study3PanelTest, LoadingARecordSetsTheControlsAndTheViewKeepsIt) {
  SunStudySettings s;
  s.setYear(2012);
  s.setMonth(3);
  s.setDay(4);
  s.setFrequency(5);
  s.setTime(ClockTime(14, 30, 0));
  s.setSunriseToSunset(0);
  s.setStartTime(ClockTime(9, 0, 0));
  s.setEndTime(ClockTime(15, 0, 0));
  s.setDaylightSaving(1);
  s.setDstHours(2);
  panel->loadSettings(s);
  EXPECT_TRUE(tab->specificTimeButton()->isChecked());
  EXPECT_EQ(tab->clockTimeField()->time(), QTime(14, 30));
  EXPECT_EQ(tab->dateField()->date(), QDate(2012, 3, 4));
  EXPECT_TRUE(tab->userDefinedButton()->isChecked());
  EXPECT_EQ(tab->endField()->time(), QTime(15, 0));
  EXPECT_TRUE(tab->daylightSavingBox()->isChecked());
  EXPECT_EQ(view->sunStudySettings().frequency(), 5);
  EXPECT_EQ(panel->dateText(), "Mar 04 2012");
  // One specific time, whatever the window: four entries.
  panel->updateAllSlot();
  EXPECT_EQ(texts(results->resultsTab()->resultsCombo), strings(QStringList({"02:30:00 PM"}) + sunEvents()));
  EXPECT_EQ(results->instanceCount(), 1);
  EXPECT_EQ(window->shadowSlider()->maximum(), 0);
}

TEST_F(Study3PanelTest, ShortListsEmptyListsAndTheEndsOfTheCalendarReadNothingOutOfRange) {
  // A window made before any list, and the main window's list emptied:
  // the three events are computed, and the view's sun stays where it is.
  ShadowStudyResultsDlg bare(window);
  EXPECT_EQ(bare.instanceCount(), 0);
  bare.refreshResults();
  EXPECT_EQ(bare.instancePositions().size(), 3u);
  {
    const QSignalBlocker blocker(results->resultsTab()->resultsCombo);
    results->resultsTab()->resultsCombo->clear();
  }
  // A sun placed anew would lie at the new distance.
  const LMX::Vector4Df sun = view->sunDirection();
  view->setSunSymbolDistance(1);
  view->updateSunPositionSlot();
  EXPECT_EQ(view->sunDirection().x, sun.x);
  EXPECT_EQ(view->sunDirection().z, sun.z);
  results->refreshResults();
  EXPECT_EQ(results->instancePositions().size(), 3u);
  // A window holding no instance (as a settings file may store it): the
  // three events alone, computed.
  SunStudySettings s = view->sunStudySettings();
  s.setFrequency(4);
  s.setSunriseToSunset(0);
  s.setStartTime(ClockTime(1, 0, 0));
  s.setEndTime(ClockTime(2, 0, 0));
  panel->loadSettings(s);
  panel->updateAllSlot();
  EXPECT_EQ(texts(results->resultsTab()->resultsCombo), strings(sunEvents()));
  EXPECT_EQ(results->instanceCount(), 0);
  // A range of 0 to -1 is held by the slider as 0 to 0.
  EXPECT_EQ(window->shadowSlider()->maximum(), 0);
  EXPECT_EQ(window->shadowSlider()->value(), 0);
  ASSERT_EQ(results->instancePositions().size(), 3u);
  EXPECT_EQ(results->currentInstance(), 1);  // solar noon
  EXPECT_LT(std::fabs(results->instancePositions()[1].altitude()), 90.0);

  for (QDate d : {QDate(1900, 1, 1), QDate(3000, 1, 1)}) {
    tab->dateField()->setDate(d);
    userWindow(1, QTime(8, 0), QTime(16, 0));
    EXPECT_EQ(results->instanceCount(), 9) << d.year();
    for (const SunPosition& p : results->instancePositions()) EXPECT_TRUE(std::isfinite(p.azimuth())) << d.year();
  }
}

// Sun events that fall outside the day (a sun that never sets) still name
// a time of the day, and their positions are those of that time.
TEST_F(Study3PanelTest, APolarDaysEventsAreTimesOfTheDay) {
  SunStudySettings s = view->sunStudySettings();
  s.setLatitude(80);
  s.setYear(2009);
  s.setMonth(6);
  s.setDay(21);
  s.setFrequency(3);
  s.setSunriseToSunset(1);
  view->setSunStudySettings(s);
  panel->updateAllSlot();
  EXPECT_EQ(results->instanceCount(), 24);
  ASSERT_EQ(results->instancePositions().size(), 27u);
  for (size_t i = 24; i < 27; ++i) EXPECT_GT(results->instancePositions()[i].altitude(), -90) << i;
  for (QTimeEdit* t : {results->resultsTab()->sunriseTime, results->resultsTab()->sunsetTime}) EXPECT_TRUE(t->time().isValid());
}

TEST_F(Study3PanelTest, TheResultsWindowsOwnControls) {
  ResultsTab* r = results->resultsTab();
  userWindow(1, QTime(8, 0), QTime(16, 0));
  // A specific time before sunrise switches the view's shadows off.
  window->shadowsAct->setChecked(true);
  view->setShadowsOn(true);
  SunStudySettings s = view->sunStudySettings();
  s.setFrequency(5);
  s.setTime(ClockTime(3, 0, 0));
  view->setSunStudySettings(s);
  results->updateInstanceCombo();
  results->refreshResults();
  EXPECT_FALSE(view->shadowsOn());
  s.setTime(ClockTime(12, 0, 0));
  view->setSunStudySettings(s);
  results->refreshResults();
  EXPECT_TRUE(view->shadowsOn());

  r->size20Radio->setChecked(true);
  EXPECT_EQ(view->resultsFont().pointSize(), 20);
  QFont f = view->resultsFont();
  f.setPointSize(14);
  view->setResultsFont(f);
  view->setShowResults(false);
  results->syncWithView();
  EXPECT_TRUE(r->size12Radio->isChecked());
  EXPECT_FALSE(r->displayResultsCheck->isChecked());
  r->trueRadio->setChecked(true);
  EXPECT_EQ(view->sunStudySettings().apparent(), 0);
  r->apparentRadio->setChecked(true);
  EXPECT_EQ(view->sunStudySettings().apparent(), 1);
  EXPECT_EQ(r->dstStateLabel->text(), " (" + message(50) + ")");
  r->expandButton->click();
  EXPECT_FALSE(r->textSizeGroup->isHidden());
}

TEST_F(Study3PanelTest, TheDialogsPagesAndThePerformanceOption) {
  QListWidget* list = dialog->pageList();
  ASSERT_EQ(list->count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list->item(i)->text(), message(std::array{247, 188, 186, 187, 189}[static_cast<size_t>(i)]));
  list->setCurrentRow(4);
  EXPECT_EQ(dialog->pageStack()->currentIndex(), 4);
  dialog->changePage(nullptr, list->item(2));
  EXPECT_EQ(dialog->pageStack()->currentIndex(), 2);
  window->shadowStudySettingsAct->trigger();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->pageStack()->currentIndex(), 0);

  for (int flag : {0, 2}) {
    view->setWireframeWhileMoving(flag);
    PerformancePage page(dialog);
    EXPECT_FALSE(page.wireframeBox()->isChecked()) << flag;
    EXPECT_EQ(view->wireframeWhileMoving(), 0) << flag;
    page.wireframeBox()->setChecked(true);
    EXPECT_EQ(view->wireframeWhileMoving(), 1);
  }
}

// The instance texts are read back in the C locale, whatever the system's
// language says "AM" and "PM" in.
TEST_F(Study3PanelTest, PositionsFollowTheInstanceTextsUnderAnotherLanguage) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  userWindow(1, QTime(8, 0), QTime(16, 0));
  QLocale::setDefault(before);
  ASSERT_EQ(results->instanceCount(), 9);
  SunPositionCalculator calc;
  SunStudySettings s = view->sunStudySettings();
  s.setTime(ClockTime(15, 0, 0));
  calc.setSettings(s);
  calc.computeSunPosition();
  EXPECT_NEAR(results->instancePositions()[7].azimuth(), calc.position().azimuth(), 1e-9);
}

// Without the sun events' texts the list still ends with its three events,
// and the selection falls on the solar-noon entry.
TEST_F(Study3PanelTest, AMessageFileWithoutTheSunEventsTexts) {
  std::ifstream in(nativePath("Lumbrix/NX/Support Files/messages.txt"), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line) && lines.size() < 100;) lines.push_back(line);
  in.close();
  std::ofstream out(nativePath("Lumbrix/NX/Support Files/messages.txt"), std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << '\n';
  out.close();
  PluginConfig shortTable(QString::fromStdString(programDirNative()));
  ASSERT_EQ(shortTable.messageCount(), 100u);
  state().config = &shortTable;
  userWindow(1, QTime(11, 0), QTime(13, 0));
  const QComboBox* c = window->instanceCombo;
  EXPECT_EQ(texts(c).size(), 6u);
  EXPECT_EQ(c->currentIndex(), 4);
  EXPECT_EQ(results->currentInstance(), 4);
  EXPECT_EQ(results->instancePositions().size(), 6u);
  state().config = config.get();
}

// After the message file is read again the dialog's buttons, title and
// pages take the new texts; the page names keep theirs.
TEST_F(Study3PanelTest, RetranslationSetsTheNewTextsButNotThePageNames) {
  std::ifstream in(nativePath("Lumbrix/NX/Support Files/messages.txt"), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  for (int n : {41, 42, 185, 161, 247, 280, 63}) lines[static_cast<size_t>(n)] = std::to_string(n) + "|New " + std::to_string(n) + "|";
  std::ofstream out(nativePath("Lumbrix/NX/Support Files/messages.txt"), std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << '\n';
  out.close();
  PluginConfig reread(QString::fromStdString(programDirNative()));
  state().config = &reread;
  dialog->retranslate();
  EXPECT_EQ(dialog->applyButton()->text().toStdString(), "New 41");
  EXPECT_EQ(dialog->okButton()->text().toStdString(), "New 42");
  EXPECT_EQ(dialog->windowTitle().toStdString(), "New 185");
  EXPECT_EQ(panel->windowTitle().toStdString(), "New 161");
  EXPECT_EQ(panel->tabs()->tabText(0).toStdString(), "New 63");
  EXPECT_EQ(dialog->performancePage()->findChild<QGroupBox*>()->title().toStdString(), "New 280");
  EXPECT_EQ(dialog->pageList()->item(0)->text(), message(247));
  state().config = config.get();
}

TEST_F(Study3PanelTest, ApplyKeepsTheGroundPlanesEnlargementInItsBounds) {
  QLineEdit* edit = dialog->groundPlanePage()->enlargementEdit();
  const struct {
    const char* typed;
    const char* shown;
    float stored;
  } cases[] = {{"", "0.01", 0.01f}, {"abc", "0.01", 0.01f}, {"1500", "1000", 1000.0f}, {"0.01", "0.01", -1}, {"1000", "1000", -1}};
  for (const auto& c : cases) {
    view->setGroundPlaneEnlargement(-1);
    edit->setText(QString::fromLatin1(c.typed));
    dialog->applyButton()->click();
    EXPECT_EQ(edit->text().toStdString(), c.shown) << c.typed;
    EXPECT_FLOAT_EQ(view->groundPlaneEnlargement(), c.stored) << c.typed;
  }
  // The study on shows the ground plane through its page's display box,
  // and its shadows check the display tab's box.
  window->shadowStudyAct->trigger();
  EXPECT_TRUE(dialog->groundPlanePage()->displayCheckBox()->isChecked());
  EXPECT_TRUE(view->model().groundPlane()->isVisible());
  EXPECT_TRUE(panel->miscTab()->castShadowsBox()->isChecked());
  window->shadowStudyAct->trigger();
  EXPECT_FALSE(view->model().groundPlane()->isVisible());
  EXPECT_FALSE(panel->miscTab()->castShadowsBox()->isChecked());
}

}  // namespace
}  // namespace lumbrix::sunstudy_test
