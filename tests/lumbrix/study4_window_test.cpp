// The sun-shading main window after its second construction stage, on the X
// server's OpenGL: the dialogs it makes and the lists it fills for a drawing
// without its own settings file, the edge controls following the view, the
// animation driven from the shadow-study toolbar (play fast, pause, resume,
// stop), Ctrl+Alt+D opening the OpenGL information, and the layer-manager
// and shadow-diagram actions opening their dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <memory>
#include <vector>

#include "lmx_scene.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/output/insert_bitmap_dlg.h"
#include "lumbrix/settings_dialog/settings_dlg.h"
#include "lumbrix/settings_dialog/settings_pages.h"
#include "lumbrix/sunstudy/date_time_tab.h"
#include "lumbrix/sunstudy/location_tab.h"
#include "lumbrix/sunstudy/manage_locations_dlg.h"
#include "lumbrix/sunstudy/results_dlg.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/sunstudy/sun_calculator.h"
#include "lumbrix/tools/layer_manager_dlg.h"
#include "lumbrix/tools/ogl_debug_dlg.h"
#include "lumbrix/tools/shadow_diagram_dlg.h"
#include "lumbrix/view/graphics_panel.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace {

using lumbrix::GraphicsPanel;
using lumbrix::MainWindow;

QStringList texts(const QComboBox* c) {
  QStringList list;
  for (int i = 0; i < c->count(); ++i) list << c->itemText(i);
  return list;
}

class LumbrixWindowStartUp : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    namespace fs = std::filesystem;
    fs::create_directories(nativePath("Lumbrix/NX/Support Files/Images"));
    fs::copy_file(fixturePath("lumbrix/messages.txt"), nativePath("Lumbrix/NX/Support Files/messages.txt"));
    config = std::make_unique<lumbrix::PluginConfig>(QString::fromStdString(programDirNative()));
    config->readMessageFile();
    // A drawing that has never been studied: no settings file beside it.
    config->setModelFileName(QString::fromStdString(nativePath("house.kvd")));
    lumbrix::state().config = config.get();
    window = new MainWindow;
    lumbrix::state().mainWindow = window;
    view = window->graphicsPanel();
    for (const char* name : {"Walls", "Roof"}) {
      LMX::Layer l;
      l.setID(static_cast<int32_t>(view->model().layers().size()));
      l.setName(name);
      l.setOn(true);
      l.setPartCount(1);
      view->model().addLayer(l);
    }
    lmxtest::addRedBox(view->model());
    view->setEdgeWidth(4);
    ASSERT_TRUE(window->initialize());
    results = window->shadowStudyResultsDialog();
  }
  void TearDown() override {
    for (QWidget* w : std::initializer_list<QWidget*>{window->oglDebugDlg, window->layerManagerDlg,
                                                       window->shadowDiagramDlg, results})
      if (w) w->hide();
    if (view && view->animating()) window->stopAct->trigger();
    delete window;
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }
  void showWindow() {
    window->resize(1260, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(krvn::test::ShowActive(window));
    QTRY_VERIFY_WITH_TIMEOUT(view->context() != nullptr, 10000);
    QApplication::processEvents();
  }
  // The window shown with its sun study on and quick frames.
  void startStudy() {
    showWindow();
    ASSERT_FALSE(HasFatalFailure());
    window->shadowStudyAct->trigger();
    ASSERT_TRUE(view->sunStudyOn());
    view->setFrameDelay(20);
  }
  void clickToolButton(QToolBar* bar, QAction* action) {
    QWidget* button = bar->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
  }

  std::unique_ptr<lumbrix::PluginConfig> config;
  MainWindow* window = nullptr;
  GraphicsPanel* view = nullptr;
  lumbrix::ShadowStudyResultsDlg* results = nullptr;
};

TEST_F(LumbrixWindowStartUp, ADrawingWithoutItsSettingsFileStartsWithTheDefaultStudysLists) {
  EXPECT_TRUE(window->isInitialized());
  ASSERT_NE(window->settingsDlg, nullptr);
  ASSERT_NE(window->layerManagerDlg, nullptr);
  ASSERT_NE(window->insertBitmapDlg, nullptr);
  ASSERT_NE(window->shadowDiagramDlg, nullptr);
  EXPECT_EQ(window->oglDebugDlg, nullptr);  // made on first use only
  for (QDialog* d : std::initializer_list<QDialog*>{window->settingsDlg, window->layerManagerDlg,
                                                     window->insertBitmapDlg, window->shadowDiagramDlg}) {
    EXPECT_EQ(d->parent(), window);
    EXPECT_FALSE(d->isVisible());
  }
  EXPECT_EQ(window->layerManagerDlg->table->rowCount(), 2);

  // The default study lists its instances and the three sun events in both
  // lists, and the slider spans exactly the instances.
  const QStringList shown = texts(window->instanceCombo);
  ASSERT_GE(shown.size(), 4);
  EXPECT_EQ(shown.join(",").toStdString(), texts(results->resultsTab()->resultsCombo).join(",").toStdString());
  EXPECT_EQ(results->instanceCount(), shown.size() - 3);
  EXPECT_EQ(window->shadowSlider()->minimum(), 0);
  EXPECT_EQ(window->shadowSlider()->maximum(), results->instanceCount() - 1);

  // The projection and the fixed distance follow the view; an edge width no
  // action names checks the first while the parts keep it.
  EXPECT_EQ(window->orthoAct->isChecked(), view->isOrthographic());
  EXPECT_EQ(window->perspectiveAct->isChecked(), !view->isOrthographic());
  EXPECT_EQ(window->fixedDistanceAct->isChecked(), view->isFixedDistance());
  EXPECT_TRUE(window->edgeWidth1Act->isChecked());
  for (const LMX::Part& p : view->model().parts()) EXPECT_EQ(p.edgeWidth(), 4.0f);

  // With the study off its animation controls are all disabled.
  ASSERT_FALSE(view->sunStudyOn());
  for (QAction* a : {window->playAct, window->playFastAct, window->playFastestAct, window->pauseAct, window->stopAct,
                     window->shadowDiagramAct})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_FALSE(window->shadowSlider()->isEnabled());
  EXPECT_FALSE(window->instanceCombo->isEnabled());
}

TEST_F(LumbrixWindowStartUp, PlayFastCyclesTheDayPauseAndResumeKeepTheSpeedStopEndsIt) {
  startStudy();
  ASSERT_FALSE(HasFatalFailure());
  QToolBar* bar = window->shadowStudyTB;

  // The play-fast click runs the animation inside its slot: the checks run
  // from a timer inside that loop and end it with the stop button.
  enum Phase { Playing, Paused, Resumed, Stopped };
  Phase phase = Playing;
  std::vector<int> steps;
  int wraps = 0;
  bool sliderEnabledWhilePlaying = true, comboEnabledWhilePlaying = true, pausedFlag = false, resumedFast = false;
  bool anySpeedCheckedWhilePaused = true;
  int speedWhilePlaying = -1;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const int step = view->animationStep();
    if (!steps.empty() && step < steps.back()) ++wraps;
    if (steps.empty() || step != steps.back()) steps.push_back(step);
    if (clock.elapsed() > 60000) {  // never hang the shard, even with Stop broken
      view->setAnimationRunning(false);
      return;
    }
    switch (phase) {
      case Playing:
        if (wraps < 2) return;
        speedWhilePlaying = view->animationSpeed();
        sliderEnabledWhilePlaying = window->shadowSlider()->isEnabled();
        comboEnabledWhilePlaying = window->instanceCombo->isEnabled();
        phase = Paused;
        clickToolButton(bar, window->pauseAct);
        pausedFlag = view->animationPaused();
        anySpeedCheckedWhilePaused =
            window->playAct->isChecked() || window->playFastAct->isChecked() || window->playFastestAct->isChecked();
        return;
      case Paused:
        phase = Resumed;
        clickToolButton(bar, window->pauseAct);
        resumedFast = window->playFastAct->isChecked() && !view->animationPaused();
        return;
      case Resumed:
        phase = Stopped;
        clickToolButton(bar, window->stopAct);
        return;
      case Stopped:
        return;
    }
  });
  poll.start();
  clickToolButton(bar, window->playFastAct);
  poll.stop();

  EXPECT_EQ(phase, Stopped);
  EXPECT_GE(wraps, 2);  // over and over, not once
  EXPECT_EQ(speedWhilePlaying, 1);
  EXPECT_EQ(view->frameDelay(), 20);  // the view halves it for speed 1
  EXPECT_FALSE(sliderEnabledWhilePlaying);
  EXPECT_FALSE(comboEnabledWhilePlaying);
  EXPECT_TRUE(pausedFlag);
  EXPECT_FALSE(anySpeedCheckedWhilePaused);
  EXPECT_TRUE(resumedFast);

  EXPECT_FALSE(view->animating());
  for (QAction* a : {window->playAct, window->playFastAct, window->playFastestAct, window->pauseAct})
    EXPECT_FALSE(a->isChecked()) << a->text().toStdString();
  EXPECT_TRUE(window->shadowSlider()->isEnabled());
  EXPECT_TRUE(window->instanceCombo->isEnabled());
}

// While the day plays, the read-out names the instance whose shadows show:
// its time, and an altitude and azimuth that change with it.
TEST_F(LumbrixWindowStartUp, PlayMovesTheReadOutWithTheAnimatedInstance) {
  startStudy();
  ASSERT_FALSE(HasFatalFailure());
  const lumbrix::ResultsTab* tab = results->resultsTab();
  struct Seen {
    int step;
    QString time, altitude, azimuth;
  };
  std::vector<Seen> seen;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const int step = view->animationStep();
    if (seen.empty() || seen.back().step != step)
      seen.push_back({step, results->currentInstanceText(), tab->altitudeField->displayText(),
                      tab->azimuthField->displayText()});
    if (seen.size() >= 4 || clock.elapsed() > 30000) window->stopAct->trigger();
  });
  poll.start();
  clickToolButton(window->shadowStudyTB, window->playAct);
  poll.stop();
  ASSERT_GE(seen.size(), 4u);
  for (size_t i = 1; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].step);
    EXPECT_EQ(seen[i].time, window->instanceCombo->itemText(seen[i].step));
    EXPECT_NE(seen[i].time, seen[i - 1].time);
    EXPECT_NE(seen[i].azimuth, seen[i - 1].azimuth);
  }
  EXPECT_NE(seen[1].altitude, seen.back().altitude);
}

// A polar night: every instance's sun below the least altitude, so the view
// has nothing to play and each pass returns at once. The window must still
// take events while the animation "runs", and Stop must end it.
TEST_F(LumbrixWindowStartUp, PlayingADayWithoutSunKeepsTheWindowAliveUntilStop) {
  showWindow();
  ASSERT_FALSE(HasFatalFailure());
  lumbrix::SunStudySettings& s = view->sunStudySettings();
  s.setLatitude(85);
  s.setMonth(12);
  s.setDay(21);
  s.setSunriseToSunset(0);
  window->applyDrawingSettings();
  window->shadowStudyAct->trigger();
  ASSERT_TRUE(view->sunStudyOn());
  ASSERT_GE(results->instanceCount(), 1);
  for (const lumbrix::SunPosition& p : results->instancePositions()) ASSERT_LT(p.elevation(), 5.0);

  bool stopClicked = false;
  QTimer::singleShot(300, window, [&] {
    stopClicked = true;
    clickToolButton(window->shadowStudyTB, window->stopAct);
  });
  // The watchdog only matters when Stop fails.
  QTimer::singleShot(30000, window, [&] { view->setAnimationRunning(false); });
  clickToolButton(window->shadowStudyTB, window->playAct);
  EXPECT_TRUE(stopClicked);
  EXPECT_FALSE(view->animating());
  EXPECT_TRUE(window->shadowSlider()->isEnabled());
  EXPECT_FALSE(window->playAct->isChecked());
}

TEST_F(LumbrixWindowStartUp, CtrlAltDShowsTheOpenGlInformationMadeOnce) {
  showWindow();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(window->oglDebugDlg, nullptr);
  QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  QTRY_VERIFY_WITH_TIMEOUT(window->oglDebugDlg && window->oglDebugDlg->isVisible(), 10000);
  lumbrix::OGLDebugDlg* first = window->oglDebugDlg;
  EXPECT_TRUE(first->isModal());
  EXPECT_EQ(first->parent(), window);
  ASSERT_EQ(first->table()->rowCount(), 18);
  // The queries ran on the view's context: the version row names one.
  EXPECT_TRUE(lumbrix::versionAtLeast(first->table()->item(0, 1)->text(), 1, 0))
      << first->table()->item(0, 1)->text().toStdString();
  const QString version = first->table()->item(0, 1)->text();

  first->hide();
  ASSERT_TRUE(krvn::test::ShowActive(window));
  QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  QTRY_VERIFY_WITH_TIMEOUT(first->isVisible(), 10000);
  EXPECT_EQ(window->oglDebugDlg, first);
  EXPECT_EQ(first->table()->item(0, 1)->text(), version);
}

TEST_F(LumbrixWindowStartUp, TheLayerAndDiagramActionsOpenTheirDialogs) {
  showWindow();
  ASSERT_FALSE(HasFatalFailure());
  clickToolButton(window->layerManagerTB, window->layerManagerAct);
  QTRY_VERIFY_WITH_TIMEOUT(window->layerManagerDlg->isVisible(), 10000);
  window->layerManagerDlg->hide();

  // The diagram action sits in the shadow-study menu, enabled with the study.
  window->shadowStudyAct->trigger();
  ASSERT_TRUE(window->shadowStudyMenu->actions().contains(window->shadowDiagramAct));
  ASSERT_TRUE(window->shadowDiagramAct->isEnabled());
  const int noon = results->instanceCount() / 2;
  window->instanceCombo->setCurrentIndex(noon);
  lumbrix::ShadowDiagramDlg* dialog = window->shadowDiagramDlg;
  window->shadowDiagramAct->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);

  lumbrix::ShadowStudySettingsPanel* panel = window->settingsDlg->shadowStudyPage()->panel();
  const QString expected = panel->locationTab()->cityCombo()->currentText() + ", " +
                           panel->locationTab()->countryCombo()->currentText() + " (" +
                           panel->dateAndTimeTab()->dateField()->text() + ", " +
                           window->instanceCombo->itemText(noon) + ")";
  EXPECT_EQ(dialog->descriptionEdit->text().toStdString(), expected.toStdString());
  EXPECT_FALSE(dialog->clearAllCheck->isEnabled());  // no diagram yet
  EXPECT_FALSE(dialog->clearAllCheck->isChecked());

  // The view labels its diagrams with what the dialog keeps for them.
  ASSERT_TRUE(dialog->generateDiagram());
  LMX::Color colour;
  LMX::Vector3Df at;
  QString label;
  window->shadowDiagramLabel(0, colour, at, label);
  EXPECT_EQ(label.toStdString(), expected.toStdString());
  const LMX::Vector3Df place = dialog->labelPositionAt(0);
  EXPECT_EQ(at.x, place.x);
  EXPECT_EQ(at.y, place.y);
  EXPECT_EQ(at.z, place.z);
  EXPECT_TRUE(colour == dialog->labelColorAt(0));
  window->shadowDiagramLabel(1, colour, at, label);
  EXPECT_TRUE(label.isEmpty());

  // Opened again with a diagram in the view: Clear All offered, unchecked;
  // once the view's list is cleared elsewhere, no longer offered.
  dialog->hide();
  window->shadowDiagramAct->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
  EXPECT_TRUE(dialog->clearAllCheck->isEnabled());
  EXPECT_FALSE(dialog->clearAllCheck->isChecked());
  dialog->hide();
  view->shadowDiagrams().clear();
  window->shadowDiagramAct->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
  EXPECT_FALSE(dialog->clearAllCheck->isEnabled());
}

}  // namespace
