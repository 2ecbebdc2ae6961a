// The sun study's date-and-time tab and miscellaneous tab, each control
// writing into the real main window's view at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <cmath>

#include "lumbrix/core/angle_time.h"
#include "lumbrix/sunstudy/date_time_tab.h"
#include "lumbrix/sunstudy/misc_tab.h"
#include "lumbrix/sunstudy/sun_calculator.h"
#include "sunstudy_widgets.h"

namespace lumbrix::sunstudy_test {
namespace {

// A click on a check box's or radio button's indicator, at its left end.
void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

}  // namespace

class SunStudyDateTimeTabTest : public SunStudyWidgetTest {
 protected:
  void SetUp() override {
    SunStudyWidgetTest::SetUp();
    tab = std::make_unique<DateAndTimeTab>();
    tab->show();
  }
  void TearDown() override {
    tab.reset();
    SunStudyWidgetTest::TearDown();
  }
  const SunStudySettings& settings() const { return view->sunStudySettings(); }
  std::unique_ptr<DateAndTimeTab> tab;
};

TEST_F(SunStudyDateTimeTabTest, TheFrequencyListStoresItsCodes) {
  QComboBox* list = tab->frequencyList();
  ASSERT_EQ(list->count(), 5);
  EXPECT_TRUE(list->itemText(2).startsWith("30"));
  const int codes[] = {4, 3, 2, 1, 0};
  for (int i : {2, 3, 0, 4, 1}) {
    list->setCurrentIndex(i);
    EXPECT_EQ(list->itemData(i).toInt(), codes[i]) << i;
    EXPECT_EQ(settings().frequency(), codes[i]) << i;
  }
}

TEST_F(SunStudyDateTimeTabTest, TheSpecificTimeTakesTheClockAndDisablesTheFrequencyControls) {
  tab->frequencyList()->setCurrentIndex(2);
  Press(tab->sunriseToSunsetButton());
  window->shadowSlider()->setEnabled(true);
  const QTime before = QTime::currentTime();
  Press(tab->specificTimeButton());
  EXPECT_FALSE(tab->frequencyButton()->isChecked());
  EXPECT_EQ(settings().frequency(), 5);
  const ClockTime t = settings().time();
  const QTime stored(static_cast<int>(t.hour()), static_cast<int>(t.minute()), static_cast<int>(t.second()));
  EXPECT_LE(std::abs(before.secsTo(stored)), 2);
  EXPECT_EQ(tab->clockTimeField()->time().second(), stored.second());
  for (QWidget* w : std::initializer_list<QWidget*>{tab->frequencyList(), tab->windowLabel(), tab->sunriseToSunsetButton(),
                                                    tab->userDefinedButton(), tab->startLabel(), tab->startField(),
                                                    tab->endLabel(), tab->endField(), window->shadowSlider()})
    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
  EXPECT_TRUE(tab->clockTimeField()->isEnabled());
  EXPECT_TRUE(tab->nowButton()->isEnabled());

  // A time typed in the field is stored.
  tab->clockTimeField()->setTime(QTime(13, 45, 10));
  EXPECT_EQ(settings().time().decimalHours(), 13 + 45 / 60.0 + 10 / 3600.0);

  Press(tab->frequencyButton());
  EXPECT_EQ(settings().frequency(), 2);
  EXPECT_TRUE(tab->frequencyList()->isEnabled());
  EXPECT_TRUE(tab->sunriseToSunsetButton()->isEnabled());
  EXPECT_FALSE(tab->startField()->isEnabled());  // sunrise to sunset
  EXPECT_FALSE(tab->clockTimeField()->isEnabled());
  EXPECT_TRUE(window->shadowSlider()->isEnabled());
}

TEST_F(SunStudyDateTimeTabTest, TheWindowDaylightSavingAndDateFollowTheirControls) {
  Press(tab->sunriseToSunsetButton());
  EXPECT_EQ(settings().sunriseToSunset(), 1);
  EXPECT_FALSE(tab->startField()->isEnabled());
  Press(tab->userDefinedButton());
  EXPECT_EQ(settings().sunriseToSunset(), 0);
  EXPECT_TRUE(tab->startField()->isEnabled());
  EXPECT_TRUE(tab->endLabel()->isEnabled());
  tab->startField()->setTime(QTime(7, 30, 15));
  tab->endField()->setTime(QTime(7, 40, 0));  // shorter than a step: kept here
  EXPECT_EQ(settings().startTime().decimalHours(), 7.5 + 15 / 3600.0);
  EXPECT_EQ(settings().endTime().decimalHours(), 7 + 40 / 60.0);
  tab->startField()->setTime(QTime(0, 0, 0));
  tab->endField()->setTime(QTime(23, 59, 59));
  EXPECT_EQ(settings().startTime().decimalHours(), 0.0);
  EXPECT_EQ(settings().endTime().decimalHours(), 23 + 59 / 60.0 + 59 / 3600.0);

  Press(tab->daylightSavingBox());
  EXPECT_EQ(settings().daylightSaving(), 1);
  EXPECT_TRUE(tab->daylightSavingField()->isEnabled());
  tab->daylightSavingField()->setTime(QTime(1, 30));
  EXPECT_EQ(settings().dstHours(), 1);
  EXPECT_EQ(settings().dstMinutes(), 30);
  Press(tab->daylightSavingBox());
  EXPECT_EQ(settings().daylightSaving(), 0);
  EXPECT_FALSE(tab->daylightSavingField()->isEnabled());
  EXPECT_EQ(settings().dstMinutes(), 30);

  // The date, at the ends of its range and from the today button.
  const struct {
    QDate typed, stored;
  } dates[] = {{QDate(2009, 6, 21), QDate(2009, 6, 21)},
               {QDate(1850, 5, 5), QDate(1900, 1, 1)},
               {QDate(3000, 1, 1), QDate(3000, 1, 1)},
               {QDate(3001, 1, 1), QDate(3000, 1, 1)}};
  for (const auto& d : dates) {
    tab->dateField()->setDate(QDate(2010, 2, 2));
    tab->dateField()->setDate(d.typed);
    EXPECT_EQ(QDate(settings().year(), settings().month(), settings().day()), d.stored) << d.typed.toString().toStdString();
  }
  Press(tab->todayButton());
  EXPECT_EQ(QDate(settings().year(), settings().month(), settings().day()), QDate::currentDate());
  EXPECT_EQ(tab->shownDate(), QDate::currentDate());
}

TEST_F(SunStudyDateTimeTabTest, DatesAndTimesShowInEnglishWhateverTheSystemsLanguage) {
  tab.reset();
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  tab = std::make_unique<DateAndTimeTab>();
  QLocale::setDefault(before);
  tab->dateField()->setDate(QDate(2009, 3, 5));
  tab->clockTimeField()->setTime(QTime(13, 5, 9));
  tab->daylightSavingField()->setTime(QTime(1, 30));
  EXPECT_EQ(tab->dateField()->text(), "Mar 05 2009");
  EXPECT_EQ(tab->clockTimeField()->text(), "01:05:09 PM");
  EXPECT_EQ(tab->daylightSavingField()->text(), "01:30");
}

TEST_F(SunStudyDateTimeTabTest, TheViewsDayPositionsFollowWhatTheTabStored) {
  tab->dateField()->setDate(QDate(2009, 6, 21));
  tab->frequencyList()->setCurrentIndex(1);  // every hour
  Press(tab->userDefinedButton());
  tab->startField()->setTime(QTime(8, 0));
  tab->endField()->setTime(QTime(17, 0));
  view->sunPositions().assign(2, SunPosition());
  view->refreshSunPositions();
  const std::vector<SunPosition> expected = computeDaySunPositions(settings());
  ASSERT_EQ(view->sunPositions().size(), 13u);
  EXPECT_EQ(view->sunPositions(), expected);
  EXPECT_NE(view->sunPositions()[0].altitude(), 100.0);
}

// ---- the miscellaneous tab ------------------------------------------------------------------

class SunStudyMiscTabTest : public SunStudyWidgetTest {
 protected:
  void make(int32_t hostAngleType) {
    config->setAngleUnit(hostAngleType);
    tab = std::make_unique<MiscTab>();
    tab->show();
  }
  void TearDown() override {
    tab.reset();
    SunStudyWidgetTest::TearDown();
  }
  void type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  }
  std::unique_ptr<MiscTab> tab;
};

TEST_F(SunStudyMiscTabTest, TheMinimumAltitudeIsStoredInRadiansAndShownAsTheViewClampsIt) {
  make(3);  // degrees
  EXPECT_EQ(tab->minAltitudeUnit()->text(), message(195));
  EXPECT_EQ(tab->minAltitudeField()->text(), QString::number(view->minShadowAltitude() * 180 / kPi, 'g', 6));
  type(tab->minAltitudeField(), "20");
  EXPECT_NEAR(view->minShadowAltitude(), 0.2617994f, 1e-7);
  EXPECT_EQ(tab->minAltitudeField()->text(), "15");
  type(tab->minAltitudeField(), "10.5");
  EXPECT_NEAR(view->minShadowAltitude(), 10.5 * kPi / 180, 1e-7);
  EXPECT_EQ(tab->minAltitudeField()->text(), "10.5");
}

TEST_F(SunStudyMiscTabTest, LengthsInTheHostsUnitAndTheDelayInItsRange) {
  make(2);  // radians; lengths in the default unit of 384 internal units
  EXPECT_EQ(config->lengthFactor(), 384.0);
  view->setSunSymbolRadius(960);
  tab->retranslate();
  EXPECT_EQ(tab->sunRadiusField()->text(), "2.5");
  EXPECT_EQ(tab->radiusUnit()->text(), config->lengthUnitLabel());
  type(tab->sunRadiusField(), "2");
  EXPECT_EQ(view->sunSymbolRadius(), 768.0f);
  EXPECT_EQ(tab->sunRadiusField()->text(), "2");
  type(tab->sunDistanceField(), "100");
  EXPECT_EQ(view->sunSymbolDistance(), 38400.0f);

  type(tab->delayField(), "250");
  EXPECT_EQ(view->frameDelay(), 250);
  type(tab->delayField(), "1500");
  EXPECT_EQ(view->frameDelay(), 250);
}

TEST_F(SunStudyMiscTabTest, TheNorthFieldFollowsTheNorthInUseAndTakesNegativeAngles) {
  view->setHostNorthAngle(static_cast<float>(kPi / 6));
  view->setNorthAngle(static_cast<float>(-kPi / 4));
  make(3);
  EXPECT_FALSE(tab->northField()->isEnabled());
  EXPECT_EQ(tab->northField()->text(), "30");
  Press(tab->hostNorthBox());
  EXPECT_FALSE(view->useHostNorth());
  EXPECT_TRUE(tab->northField()->isEnabled());
  EXPECT_TRUE(tab->northLabel()->isEnabled());
  EXPECT_EQ(tab->northField()->text(), "-45");
  type(tab->northField(), "-90");
  EXPECT_NEAR(view->northAngle(), -kPi / 2, 1e-6);
  EXPECT_EQ(tab->northField()->text(), "-90");
  type(tab->northField(), "400");  // beyond a full turn: refused
  EXPECT_NEAR(view->northAngle(), -kPi / 2, 1e-6);
  Press(tab->hostNorthBox());
  EXPECT_TRUE(view->useHostNorth());
  EXPECT_FALSE(tab->northField()->isEnabled());
  EXPECT_EQ(tab->northField()->text(), "30");
  // A reloaded message file shows the angle in use again.
  tab->northField()->clear();
  tab->retranslate();
  EXPECT_EQ(tab->northField()->text(), "30");
}

TEST_F(SunStudyMiscTabTest, TheBoxesSwitchTheViewsFlags) {
  make(3);
  view->enableShadowsSlot(true);
  Press(tab->castShadowsBox());
  EXPECT_FALSE(view->shadowsOn());
  EXPECT_FALSE(window->shadowsAct->isChecked());
  Press(tab->drawSunBox());
  EXPECT_FALSE(view->showSunTrajectory());
  Press(tab->compassBox());
  EXPECT_FALSE(view->showCompass());
  Press(tab->compassBox());
  EXPECT_TRUE(view->showCompass());
}

}  // namespace lumbrix::sunstudy_test
