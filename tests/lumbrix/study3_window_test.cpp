// The sun study in the plug-in's real main window on the X server's OpenGL:
// the settings dialog from the shadow-study menu, the instance lists an
// Apply gives, the sun light aimed from the chosen instance with the box's
// shadow away from the sun, the north indicator and the sun path in their
// colours, and Escape ending the animation.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <memory>

#include "lmx_scene.h"
#include "lumbrix/core/angle_time.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/settings_dialog/settings_dlg.h"
#include "lumbrix/settings_dialog/settings_pages.h"
#include "lumbrix/sunstudy/date_time_tab.h"
#include "lumbrix/sunstudy/instance_list.h"
#include "lumbrix/sunstudy/results_dlg.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/view_matrix.h"
#include "support/krvn_test.h"
#include "support/real_window.h"
#include "support/lumbrix_plugin.h"

namespace {

using lumbrix::GraphicsPanel;
using lumbrix::MainWindow;

bool reddish(QRgb c) { return qRed(c) > 60 && qRed(c) > 2 * qGreen(c) && qRed(c) > 2 * qBlue(c); }
bool greenish(QRgb c) { return qGreen(c) > 150 && qRed(c) < 80 && qBlue(c) < 80; }
bool yellowish(QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 80; }

int count(const QImage& image, bool (*test)(QRgb)) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += test(image.pixel(x, y)) ? 1 : 0;
  return n;
}

QRect redArea(const QImage& image) {
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (reddish(image.pixel(x, y))) area |= QRect(x, y, 1, 1);
  return area;
}

// The mean brightness of a rectangle of the frame.
double brightness(const QImage& image, const QRect& r) {
  double sum = 0;
  int n = 0;
  const QRect inside = r & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      sum += qRed(c) + qGreen(c) + qBlue(c);
      ++n;
    }
  return n ? sum / n : 0;
}

class LumbrixWindowStudy : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    config = krvn::test::MakeLumbrixConfig(programDirNative());
    window = new MainWindow;
    lumbrix::state().mainWindow = window;
    view = window->graphicsPanel();
    lmxtest::addRedBox(view->model()).setEdgeColor(LMX::Color(0, 0, 0, 1));
    ASSERT_TRUE(window->initialize());
    window->resize(1260, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(krvn::test::ShowActive(window));
    QApplication::processEvents();
    dialog = window->settingsDialog();
    results = window->shadowStudyResultsDialog();
  }
  void TearDown() override {
    if (dialog) dialog->hide();
    if (results) results->hide();
    delete window;
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }

  QMenu* menuNamed(const QString& title) const {
    for (QAction* a : window->menuBar()->actions())
      if (a->text() == title) return a->menu();
    return nullptr;
  }
  // Every hour from 8 AM to 4 PM, applied through the settings dialog as a
  // user sets it: the shadow-study menu's settings action, the date-and-time
  // tab, the frequency "1 hour", the user-defined window and Apply.
  void applyHoursEightToFour() {
    QMenu* menu = menuNamed(config->message(4).text());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->actions().contains(window->shadowStudySettingsAct));
    dialog->pageList()->setCurrentRow(3);
    window->shadowStudySettingsAct->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->pageStack()->currentIndex(), 0);
    lumbrix::ShadowStudySettingsPanel* panel = dialog->shadowStudyPage()->panel();
    panel->tabs()->setCurrentIndex(1);
    lumbrix::DateAndTimeTab* tab = panel->dateAndTimeTab();
    QApplication::processEvents();
    ASSERT_EQ(tab->frequencyList()->itemText(1), "1" + config->message(143).text());
    // A winter day, whatever today is: at 4 PM its sun stands below the
    // least altitude for shadows.
    tab->dateField()->setDate(QDate(2009, 12, 21));
    tab->frequencyList()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(tab->userDefinedButton()->isVisible(), 5000);
    // On its round indicator, which a button without a text is.
    QTest::mouseClick(tab->userDefinedButton(), Qt::LeftButton, {}, QPoint(6, tab->userDefinedButton()->height() / 2));
    ASSERT_TRUE(tab->startField()->isEnabled());
    tab->startField()->setTime(QTime(8, 0));
    tab->endField()->setTime(QTime(16, 0));
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
  }

  std::unique_ptr<lumbrix::PluginConfig> config;
  MainWindow* window = nullptr;
  GraphicsPanel* view = nullptr;
  lumbrix::SettingsDlg* dialog = nullptr;
  lumbrix::ShadowStudyResultsDlg* results = nullptr;
};

TEST_F(LumbrixWindowStudy, TheSettingsActionsApplyFillsTheInstanceListsAndTheSlider) {
  applyHoursEightToFour();
  ASSERT_FALSE(HasFatalFailure());
  QStringList expected;
  for (int h = 8; h <= 16; ++h) expected << lumbrix::instanceText(QTime(h, 0));
  expected << config->message(125).text() << config->message(123).text() << config->message(126).text();
  ASSERT_EQ(expected.first().toStdString(), "08:00:00 AM");
  ASSERT_EQ(expected[8].toStdString(), "04:00:00 PM");
  for (const QComboBox* c : {window->instanceCombo, results->resultsTab()->resultsCombo}) {
    QStringList shown;
    for (int i = 0; i < c->count(); ++i) shown << c->itemText(i);
    EXPECT_EQ(shown.join(",").toStdString(), expected.join(",").toStdString());
    EXPECT_EQ(c->currentText().toStdString(), "10:00:00 AM");
  }
  EXPECT_EQ(window->shadowSlider()->minimum(), 0);
  EXPECT_EQ(window->shadowSlider()->maximum(), 8);
  EXPECT_EQ(window->shadowSlider()->value(), 2);
  EXPECT_TRUE(dialog->isVisible());

  // The results action shows the results window over the same list.
  window->resultsAct->trigger();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(results));
}

TEST_F(LumbrixWindowStudy, TheChosenInstanceAimsTheSunAndTheShadowFallsAwayFromIt) {
  applyHoursEightToFour();
  ASSERT_FALSE(HasFatalFailure());
  dialog->hide();
  view->model().groundPlane()->setVisible(true);
  view->updateGroundPlane(false, false);
  window->shadowStudyAct->trigger();
  ASSERT_TRUE(view->sunStudyOn());
  ASSERT_TRUE(view->shadowsOn());
  window->topViewAct->trigger();

  struct Shot {
    int index;
    QImage frame;
  };
  Shot morning{2, {}}, afternoon{6, {}}, evening{8, {}};  // 10 AM, 2 PM, 4 PM
  for (Shot* s : {&morning, &afternoon, &evening}) {
    window->instanceCombo->setCurrentIndex(s->index);
    EXPECT_EQ(results->currentInstance(), s->index);
    EXPECT_EQ(window->shadowSlider()->value(), s->index);
    const lumbrix::SunPosition p = results->instancePositions()[static_cast<size_t>(s->index)];
    const LMX::Vector3Df expected =
        lumbrix::sphericalToVector(view->sunSymbolDistance(), lumbrix::radToDeg(view->hostNorthAngle()) + 90 - p.azimuth(),
                                   p.altitude());
    EXPECT_NEAR(view->sunDirection().x, expected.x, 1e-2 * view->sunSymbolDistance());
    EXPECT_NEAR(view->sunDirection().y, expected.y, 1e-2 * view->sunSymbolDistance());
    EXPECT_NEAR(view->sunDirection().z, expected.z, 1e-2 * view->sunSymbolDistance());
    EXPECT_EQ(view->sunDirection().w, 0.0f);
    view->update();
    QApplication::processEvents();
    s->frame = view->grabFramebuffer();
  }
  // The morning sun stands in the south-south-east: the box's shadow falls
  // north-west of it (up and to the left in the plan); the afternoon's
  // falls north-east. At 4 PM the sun is below the least altitude for
  // shadows, which it switches off.
  const QRect box = redArea(morning.frame);
  ASSERT_FALSE(box.isEmpty());
  const QRect westOfBox(box.left() - 100, box.top() - 150, 90, 140);
  const QRect eastOfBox(box.right() + 10, box.top() - 150, 90, 140);
  EXPECT_LT(brightness(morning.frame, westOfBox), brightness(afternoon.frame, westOfBox) - 100);
  EXPECT_LT(brightness(afternoon.frame, eastOfBox), brightness(morning.frame, eastOfBox) - 100);
  EXPECT_FALSE(view->shadowsOn());

  // The view seen from the sun: turned by its altitude and its azimuth
  // from the north in use.
  window->instanceCombo->setCurrentIndex(morning.index);
  const lumbrix::SunPosition p = results->instancePositions()[static_cast<size_t>(morning.index)];
  const bool shadows = view->shadowsOn();
  window->sunsEyeViewAct->trigger();
  namespace vm = lumbrix::viewmatrix;
  vm::Matrix m = vm::translation(0, 0, -view->cameraDistance());
  m = vm::multiply(m, vm::rotation(p.altitude(), 1, 0, 0));
  m = vm::multiply(m, vm::rotation(p.azimuth() - lumbrix::radToDeg(view->hostNorthAngle()), 0, 1, 0));
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(view->modelViewMatrix()[i], m[i], 1e-6 * (1 + std::fabs(m[i]))) << i;
  EXPECT_EQ(view->shadowsOn(), shadows);  // off for the sun's own frame only
  window->topViewAct->trigger();

  // The north indicator in green and the low sun in yellow (in the plan's
  // south-west), each only while shown.
  EXPECT_GT(count(evening.frame, greenish), 20);
  EXPECT_GT(count(evening.frame, yellowish), 20);
  view->setShowCompass(false);
  view->setShowSunTrajectory(false);
  view->update();
  QApplication::processEvents();
  const QImage hidden = view->grabFramebuffer();
  EXPECT_EQ(count(hidden, greenish), 0);
  EXPECT_EQ(count(hidden, yellowish), 0);
}

TEST_F(LumbrixWindowStudy, EscapeStopsARunningAnimationAtItsNextStep) {
  applyHoursEightToFour();
  ASSERT_FALSE(HasFatalFailure());
  dialog->hide();
  window->shadowStudyAct->trigger();
  view->setFrameDelay(60);
  view->setFocus();
  int stepWhenPressed = -1;
  QTimer::singleShot(200, view, [&] {
    stepWhenPressed = view->animationStep();
    QTest::keyPress(view, Qt::Key_Escape);
  });
  view->setAnimationRunning(true);
  view->animateSlot();
  QTest::keyRelease(view, Qt::Key_Escape);
  EXPECT_FALSE(view->animating());
  ASSERT_GE(stepWhenPressed, 0);
  EXPECT_LE(view->animationStep(), stepWhenPressed + 1);
  EXPECT_LT(view->animationStep(), 8);

  // Without Escape the animation runs through the day's instances whose sun
  // stands above the least altitude for shadows: 4 PM's does not.
  view->setFrameDelay(0);
  view->setAnimationRunning(true);
  view->animateSlot();
  EXPECT_TRUE(view->animating());
  EXPECT_EQ(view->animationStep(), 7);
  view->setAnimationRunning(false);
}

}  // namespace
