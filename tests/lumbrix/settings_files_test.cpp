// The sun-shading window's settings files through the real window: the
// per-drawing file the host hands over (camera, lights, sun study), the
// application file rebuilt at every close, the saved views going back into
// the drawing, and the message file read again on demand.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "lmx_scene.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/import/saved_view.h"
#include "lumbrix/sunstudy/sun_calculator.h"
#include "lumbrix/view/graphics_panel.h"
#include "macro/api/api_exports.h"
#include "database/export_registry.h"
#include "database/entity_init.h"
#include "database/selection_sets.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace {

using lumbrix::GraphicsPanel;
using lumbrix::MainWindow;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

size_t lineOf(const std::vector<std::string>& ls, const std::string& l) {
  return static_cast<size_t>(std::find(ls.begin(), ls.end(), l) - ls.begin());
}

// A complete camera: an isometric-like matrix and a proper volume.
std::string completeView(const std::string& element7 = "0", const std::string& left = "-600") {
  std::string s = "[VIEW]\nORTHOGRAPHIC ON=1\nFIXED DISTANCE=0\nCAMERA MODEL DIST=2500\n";
  const char* m[16] = {"0.7", "-0.4", "0.5", "0", "0.7", "0.4", "-0.5", nullptr, "0", "0.8", "0.6", "0",
                       "-10", "20", "-3000", "1"};
  for (int i = 0; i < 16; ++i)
    s += "MODEL_VIEW_MATRIX(" + std::to_string(i) + ")=" + (i == 7 ? element7 : std::string(m[i])) + "\n";
  return s + "LEFT_VVC=" + left + "\nRIGHT_VVC=600\nBOTTOM_VVC=-400\nTOP_VVC=400\nNEAR_VVC=1\nFAR_VVC=50000\n";
}

class LumbrixWindowSettings : public krvn::test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    krvn::test::EnsureApplication();
    UseDefaultProps();
    UseLayer();
    krvn::RegisterProgramExports();
    lumbrix::bindHostApi(krvn::TheKrvnHost());
    namespace fs = std::filesystem;
    fs::create_directories(nativePath("Lumbrix/NX/Support Files/Images"));
    fs::create_directories(nativePath("drawings"));
    fs::copy_file(fixturePath("lumbrix/messages.txt"), nativePath("Lumbrix/NX/Support Files/messages.txt"));
    lumbrix::state().launchMode = 0;
    lumbrix::state().nxParameters.rememberLastView = 1;
    lumbrix::state().exposeTranslationTools = false;
  }
  void TearDown() override {
    shut();
    lumbrix::state().nxParameters = lumbrix::ILumbrixNXParameters();
    lumbrix::state().exposeTranslationTools = false;
    lumbrix::bindHostApi(nullptr);
    DrawingTest::TearDown();
  }

  // The window as the launch builds it, for the drawing drawings/house.kvd.
  void open(bool showIt = true, const QString& drawing = QString()) {
    shut();
    config = std::make_unique<lumbrix::PluginConfig>(QString::fromStdString(programDirNative()));
    config->setDrawingFileName(drawing.isNull() ? QString::fromStdString(nativePath("drawings/house.kvd")) : drawing);
    config->setIniPath(QString::fromStdString(nativePath("krvnwin.ini")));
    lumbrix::state().config = config.get();
    window = new MainWindow;
    lumbrix::state().mainWindow = window;
    view = window->graphicsPanel();
    lmxtest::addRedBox(view->model());
    ASSERT_TRUE(window->initialize());
    if (!showIt) return;
    window->resize(1100, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(krvn::test::ShowActive(window));
    QTRY_VERIFY_WITH_TIMEOUT(view->isValid(), 20000);
  }
  void shut() {
    delete window;
    window = nullptr;
    view = nullptr;
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
  }
  void closeWindow() {
    window->close();
    QApplication::processEvents();
  }
  void writeDrawingFile(const std::string& text) const { writeFile("drawings/house.tmp", text); }
  std::string drawingFile() const { return readFile("drawings/house.tmp"); }
  std::string appFile() const { return readFile("Lumbrix/NX/Support Files/LumbrixNX.ini"); }

  std::unique_ptr<lumbrix::PluginConfig> config;
  MainWindow* window = nullptr;
  GraphicsPanel* view = nullptr;
};

TEST_F(LumbrixWindowSettings, ACompleteStoredCameraOpensTheWindowAndAnyGapOpensIsometric) {
  const struct {
    const char* what;
    std::string view;
    bool remember;
    bool restored;
  } cases[] = {
      {"complete", completeView(), true, true},
      {"element 7 empty", completeView(""), true, false},
      {"element 7 nan", completeView("nan"), true, false},
      {"element 7 overflowing", completeView("1e999"), true, false},
      {"flat volume", completeView("0", "600"), true, false},
      {"last view not remembered", completeView(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lumbrix::state().nxParameters.rememberLastView = c.remember ? 1 : 0;
    writeDrawingFile(c.view);
    open(false);
    EXPECT_EQ(view->restoreViewAtLaunch(), c.restored);
    if (c.restored) {
      double m[16];
      view->currentView().modelViewMatrix(m);
      EXPECT_DOUBLE_EQ(m[12], -10);
      EXPECT_DOUBLE_EQ(m[14], -3000);
      EXPECT_DOUBLE_EQ(view->currentView().cameraDistance(), 2500);
    }
  }
  EXPECT_NE(readFile("Lumbrix/NX/Lumbrix_LogB.log").find("Applying Lumbrix per file settings: Successful"),
            std::string::npos);
}

// A launch limited to the entities of the host's set 10 imports only part
// of the drawing: the camera saved with the whole drawing is not restored,
// though the window reads the file before the import runs.
TEST_F(LumbrixWindowSettings, AStoredCameraIsNotRestoredWhileSetTenHoldsEntities) {
  const krvn::LyrRecord layer = UseLayer();
  krvn::EntRecord e;
  krvn::ent_init(e, krvn::kEntLine);
  e.line.p1 = {0, 0, 0};
  e.line.p2 = {400, 0, 0};
  AddEntity(e, layer.addr);
  ASSERT_TRUE(krvn::ssAdd(10, e));
  writeDrawingFile(completeView());
  open(false);
  EXPECT_FALSE(view->restoreViewAtLaunch());
  krvn::ssClear(10);
  open(false);
  EXPECT_TRUE(view->restoreViewAtLaunch());
}

TEST_F(LumbrixWindowSettings, WithoutAViewSectionTheDefaultsAreLoggedAndTheStudyIsStillRead) {
  writeDrawingFile("[TIME AND FREQUENCY]\nDATE=6/21/2012\nFREQUENCY=3\nTIME=\nSTART TIME=09:00:00 AM\n"
                   "END TIME=03:00:00 PM\n");
  open(false);
  EXPECT_FALSE(view->restoreViewAtLaunch());
  EXPECT_NE(readFile("Lumbrix/NX/Lumbrix_LogB.log").find("Required settings not found. Default settings are applied."),
            std::string::npos);
  const lumbrix::SunStudySettings& s = view->sunStudySettings();
  EXPECT_EQ(s.month(), 6);
  EXPECT_EQ(s.day(), 21);
  EXPECT_EQ(s.startTime().hour(), 9u);
  EXPECT_EQ(s.endTime().hour(), 15u);
}

TEST_F(LumbrixWindowSettings, TheCloseWritesTheSectionsInOrderWithTheirKeysReversedAndTheyReadBack) {
  open();
  LMX::Light lamp = view->light(4);
  lamp.setName("Lamp [2]");
  lamp.setOn(true);
  lamp.setPosition(LMX::Vector4Df(1234.5, -20, 300, 1));
  lamp.setDiffuse(LMX::Color(1, 0.5f, 0, 1));
  view->setLight(4, lamp);
  view->setPzrRenderMode(1);
  view->setEdgeWidth(2.7f);
  closeWindow();

  const std::vector<std::string> ls = lines(drawingFile());
  std::vector<std::string> sections;
  for (const std::string& l : ls)
    if (l.size() > 2 && l.rfind(" [", 0) == 0) sections.push_back(l.substr(2, l.size() - 3));
  const std::vector<std::string> expected = {
      "BACKGROUND GRADIENT", "BACKGROUND COLOR", "BACKGROUND IMAGE", "VIEW", "EDGE PROPERTIES",
      "GROUND PLANE SETTINGS", "LIGHT SETTINGS", "CUSTOM_LIGHT_1", "CUSTOM_LIGHT_2", "CUSTOM_LIGHT_3",
      "CUSTOM_LIGHT_4", "CUSTOM_LIGHT_5", "PERFORMANCE", "LOCATION", "TIME AND FREQUENCY", "DISPLAY SETTINGS",
      "SHADOW STUDY SETTINGS", "DAY LIGHT SAVING", "ANIMATION SPEED"};
  EXPECT_EQ(sections, expected);
  for (int i = 0; i < 16; ++i)
    EXPECT_NE(drawingFile().find("MODEL_VIEW_MATRIX(" + std::to_string(i) + ")="), std::string::npos) << i;
  const size_t performance = lineOf(ls, " [PERFORMANCE]");
  ASSERT_LT(performance + 1, ls.size());
  EXPECT_EQ(ls[performance + 1], " PZR_RENDER_MODE=1");
  // Set "ON" first and "BOTTOM A" last: the last stands first.
  EXPECT_LT(lineOf(ls, " BOTTOM A=255"), lineOf(ls, " ON=1"));
  EXPECT_LT(lineOf(ls, " [BACKGROUND GRADIENT]"), lineOf(ls, " BOTTOM A=255"));
  EXPECT_NE(drawingFile().find(" EDGE_WEIGHT=2\r\n"), std::string::npos);
  EXPECT_NE(drawingFile().find(" ELAVATION="), std::string::npos);
  EXPECT_NE(drawingFile().find(" X=1234.5\r\n"), std::string::npos);

  open(false);
  const LMX::Light back = view->light(4);
  EXPECT_EQ(back.name(), "Lamp [2]");
  EXPECT_TRUE(back.isOn());
  EXPECT_FLOAT_EQ(back.position().x, 1234.5f);
  EXPECT_FLOAT_EQ(back.diffuse().g, 127 / 255.0f);
  EXPECT_EQ(view->pzrRenderMode(), 1);
  EXPECT_TRUE(view->restoreViewAtLaunch());
}

TEST_F(LumbrixWindowSettings, TheStudySectionsReadBackAsWritten) {
  open();
  lumbrix::SunStudySettings s = view->sunStudySettings();
  s.setYear(2013);
  s.setMonth(7);
  s.setDay(4);
  s.setFrequency(5);
  s.setTime(lumbrix::ClockTime(14, 30, 5));
  s.setStartTime(lumbrix::ClockTime(9, 15, 0));
  s.setEndTime(lumbrix::ClockTime(17, 45, 30));
  s.setSunriseToSunset(0);
  s.setApparent(0);
  s.setDaylightSaving(1);
  s.setDstHours(1);
  s.setDstMinutes(30);
  view->setSunStudySettings(s);
  view->setMinSunElevation(0.2f);
  view->setShadowsOn(false);
  view->setAnimationSpeed(2);
  view->setAnimationDelay(250);
  view->setUserNorth(0.75f);
  view->setSunDistance(1e6f);
  closeWindow();
  EXPECT_NE(drawingFile().find(" DATE=7/4/2013\r\n"), std::string::npos);
  EXPECT_NE(drawingFile().find(" TIME=02:30:05 PM\r\n"), std::string::npos);
  EXPECT_NE(drawingFile().find(" DISTANCE TO SYM SUN=1e+06\r\n"), std::string::npos);

  open(false);
  const lumbrix::SunStudySettings& r = view->sunStudySettings();
  EXPECT_EQ(QDate(r.year(), r.month(), r.day()), QDate(2013, 7, 4));
  EXPECT_EQ(r.frequency(), 5);
  EXPECT_EQ(r.time().decimalHours(), lumbrix::ClockTime(14, 30, 5).decimalHours());
  EXPECT_EQ(r.startTime().decimalHours(), lumbrix::ClockTime(9, 15, 0).decimalHours());
  EXPECT_EQ(r.endTime().decimalHours(), lumbrix::ClockTime(17, 45, 30).decimalHours());
  EXPECT_EQ(r.sunriseToSunset(), 0);
  EXPECT_EQ(r.apparent(), 0);
  EXPECT_EQ(r.daylightSaving(), 1);
  EXPECT_EQ(r.dstHours(), 1);
  EXPECT_EQ(r.dstMinutes(), 30);
  EXPECT_NEAR(view->minSunElevation(), 0.2f, 1e-6);
  EXPECT_FALSE(view->shadowsOn());
  EXPECT_EQ(view->animationSpeed(), 2);
  EXPECT_EQ(view->animationDelay(), 250);
  EXPECT_FLOAT_EQ(view->userNorth(), 0.75f);
  EXPECT_NEAR(view->sunDistance(), 1e6f, 10);  // the settings page shows it in drawing units
}

TEST_F(LumbrixWindowSettings, ColoursAreClampedAndAForcedSolidBackgroundWins) {
  writeFile("krvnwin.ini", "[Lumbrix]\nForce Solid Background=TRUE\n");
  writeDrawingFile(completeView() +
                   "[BACKGROUND GRADIENT]\nON=1\nTOP R=300\nTOP G=-5\nTOP B=abc\nTOP A=255\n"
                   "[BACKGROUND COLOR]\nON=0\nR=1e999\nG=128\nB=999999999999\nA=255\n"
                   "[PERFORMANCE]\nPZR_RENDER_MODE=2\n");
  open(false);
  EXPECT_EQ(view->gradientTopColor(), QColor(255, 0, 0, 255));
  EXPECT_EQ(view->backgroundColor(), QColor(0, 128, 255, 255));
  EXPECT_EQ(view->backgroundMode(), 0);
  EXPECT_EQ(view->pzrRenderMode(), 0);
}

TEST_F(LumbrixWindowSettings, StudyTimesDatesAndAltitudesFollowTheirFormats) {
  const struct {
    std::string keys;
    int startH, startM;
    int specificH, specificM;  // -1: the current time of day
    float altitude;
  } cases[] = {
      {"FREQUENCY=5\nTIME=02:30:00 PM\nSTART TIME=08:15:00 AM\n", 8, 15, 14, 30, 0.0872665f},
      {"FREQUENCY=5\nTIME=14:30:00\nSTART TIME=08:15:00\n", 8, 0, -1, 0, 0.0872665f},
      {"FREQUENCY=3\nTIME=\nSTART TIME=nonsense\n", 8, 0, -1, 0, 0.0872665f},
  };
  const struct {
    const char* value;
    float radians;
  } altitudes[] = {{"0.2", 0.2f}, {"10", 0.1745329f}, {"0.5", 0.0087266f}, {"2000", 0.0872665f}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.keys);
    const auto& a = altitudes[i];
    writeDrawingFile("[TIME AND FREQUENCY]\nDATE=2/30/2012\n" + c.keys +
                     "END TIME=04:00:00 PM\n[DISPLAY SETTINGS]\nSUNRISE TO SUNSET=0\nAPPARENT=1\n"
                     "MINIMUM ALTITUDE TO CAST SHADOW=" + a.value + "\n");
    open(false);
    const lumbrix::SunStudySettings& s = view->sunStudySettings();
    EXPECT_EQ(s.startTime().hour(), static_cast<uint32_t>(c.startH));
    EXPECT_EQ(s.startTime().minute(), static_cast<uint32_t>(c.startM));
    if (c.specificH >= 0) {
      EXPECT_EQ(s.time().hour(), static_cast<uint32_t>(c.specificH));
      EXPECT_EQ(s.time().minute(), static_cast<uint32_t>(c.specificM));
    } else {
      EXPECT_NEAR(s.time().decimalHours(), QTime::currentTime().msecsSinceStartOfDay() / 3.6e6, 0.05);
    }
    EXPECT_EQ(QDate(s.year(), s.month(), s.day()), QDate::currentDate());
    EXPECT_NEAR(view->minSunElevation(), a.radians, 1e-6);
    EXPECT_TRUE(view->shadowsOn());  // no "CAST_SHADOWS"
    EXPECT_EQ(view->animationDelay(), 100);
  }
}

TEST_F(LumbrixWindowSettings, AnInvalidTimeWindowIsLoggedAndFallsBack) {
  writeDrawingFile("[TIME AND FREQUENCY]\nDATE=3/1/2012\nFREQUENCY=3\nTIME=\nSTART TIME=03:00:00 PM\n"
                   "END TIME=09:00:00 AM\n");
  open(false);
  EXPECT_EQ(view->sunStudySettings().startTime().hour(), 8u);
  EXPECT_EQ(view->sunStudySettings().endTime().hour(), 16u);
  const std::string log = readFile("Lumbrix/NX/Lumbrix_LogB.log");
  EXPECT_NE(log.find("Invalid Time Window parameters: \n\tStart Time: 03:00:00 PM\n\tEnd Time: 09:00:00 AM\n"
                     "End Time must be >= Start Time + Frequency. Default values will be used."),
            std::string::npos)
      << log;
}

TEST_F(LumbrixWindowSettings, TheApplicationFileIsReadAtLaunchAndRebuiltAtClose) {
  writeFile("krvnwin.ini", "[General]\nReverse Scroll Wheel Zoom=2\n[KeyFile]\nIconSize=20\n");
  writeFile("Lumbrix/NX/Support Files/LumbrixNX.ini",
            "[DEFAULT LOCATION]\nCOUNTRY=France\n[PZR TOOL]\nVISIBLE=1\n[SHADOW STUDY RESULTS]\n"
            "TEXT SIZE=15\nDISPLAY RESULTS ON SCREEN=-5\n[SCREENSHOT]\nLOCATION=/pictures/[old]\nTYPE=png\n");
  open();
  EXPECT_TRUE(view->invertWheel());
  EXPECT_EQ(config->iconSize(), 16);
  EXPECT_EQ(config->country(), QStringLiteral("USA"));  // no "CITY"
  EXPECT_EQ(config->city(), QStringLiteral("Zoro (CT)"));
  EXPECT_TRUE(window->pzrWidgetAct->isChecked());
  EXPECT_EQ(view->overlayFont().pointSize(), 15);
  EXPECT_TRUE(view->showSunInfo());
  view->setShowSunInfo(false);
  window->pzrWidgetAct->setChecked(false);
  closeWindow();

  const std::vector<std::string> ls = lines(appFile());
  EXPECT_LT(lineOf(ls, " COUNTRY=USA"), lineOf(ls, " CITY=Zoro (CT)"));
  EXPECT_LT(lineOf(ls, " CITY=Zoro (CT)"), ls.size());
  EXPECT_LT(lineOf(ls, " EXPOSE INTERNATIONALIZATION TOOLS=FALSE"), ls.size());
  EXPECT_LT(lineOf(ls, " DISPLAY RESULTS ON SCREEN=FALSE"), ls.size());
  EXPECT_LT(lineOf(ls, " VISIBLE=0"), ls.size());
  EXPECT_LT(lineOf(ls, " TEXT SIZE=15"), ls.size());
  // The screenshot dialog was never opened: the launch's values stay.
  EXPECT_LT(lineOf(ls, " LOCATION=/pictures/[old]"), ls.size());
  EXPECT_LT(lineOf(ls, " TYPE=png"), ls.size());
  EXPECT_LT(lineOf(ls, " [SCREENSHOT]"), lineOf(ls, " TYPE=png"));
}

// Answers the next message box with OK and keeps its title.
class BoxCloser {
 public:
  BoxCloser() {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        titles.push_back(box->windowTitle());
        texts.push_back(box->text());
        box->button(QMessageBox::Ok)->click();
      }
    });
    timer_.start();
  }
  QStringList titles, texts;

 private:
  QTimer timer_;
};

TEST_F(LumbrixWindowSettings, AStoreThatCannotBeWrittenLeavesTheOthersAndAShortNameHasNoDrawingFile) {
  lumbrix::bindHostApi(nullptr);  // no drawing to take the saved views either
  std::filesystem::create_directories(nativePath("Lumbrix/NX/Support Files/LumbrixNX.ini"));
  open();
  {
    BoxCloser closer;
    closeWindow();
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Debug")});
    EXPECT_EQ(closer.texts, QStringList{QStringLiteral("Failed to create LumbrixNX.ini file")});
  }
  EXPECT_NE(drawingFile().find(" [ANIMATION SPEED]"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(nativePath("Lumbrix/NX/Support Files/LumbrixNX_Qt.ini")));

  const auto before = std::distance(std::filesystem::directory_iterator(nativePath("drawings")),
                                    std::filesystem::directory_iterator());
  open(true, QStringLiteral("a.k"));
  BoxCloser closer;
  closeWindow();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(nativePath("drawings")),
                          std::filesystem::directory_iterator()),
            before);
  EXPECT_FALSE(std::filesystem::exists("tmp"));
}

TEST_F(LumbrixWindowSettings, SavedViewsGoBackIntoTheDrawingAtClose) {
  open();
  for (const char* name : {"Garden", "Street"}) {
    lumbrix::SavedView v;
    v.setName(name);
    view->savedViews().push_back(v);
  }
  closeWindow();
  // What the next launch's import reads.
  std::vector<lumbrix::SavedView> stored;
  lumbrix::readSavedViews(stored);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].name(), "Garden");
  EXPECT_EQ(stored[1].name(), "Street");
  EXPECT_NE(readFile("Lumbrix/NX/Lumbrix_LogB.log").find("Writing saved views to Korvane."), std::string::npos);
}

TEST_F(LumbrixWindowSettings, TheDrawingsLookSurvivesTheViewsFirstOpenGLSetUp) {
  writeDrawingFile(completeView() + "[CUSTOM_LIGHT_2]\nNAME=Lamp [2]\nON=1\nX=5\nY=6\nZ=7\nR=255\nG=0\nB=0\n"
                   "[BACKGROUND COLOR]\nON=1\nR=10\nG=20\nB=30\nA=255\n"
                   "[GROUND PLANE SETTINGS]\nON=1\nENLARGEMENT FACTOR=2\nIS AT BASE=0\nELAVATION=77\n");
  open(false);
  // As the launch does before it shows the window.
  ASSERT_TRUE(view->restoreViewAtLaunch());
  view->applyView(view->currentView());
  window->resize(1100, 800);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(krvn::test::ShowActive(window));
  QTRY_VERIFY_WITH_TIMEOUT(view->isValid(), 20000);
  QApplication::processEvents();
  EXPECT_EQ(view->light(4).name(), "Lamp [2]");
  EXPECT_TRUE(view->light(4).isOn());
  EXPECT_EQ(view->backgroundColor(), QColor(10, 20, 30));
  EXPECT_EQ(view->backgroundMode(), 0);
  EXPECT_TRUE(view->model().groundPlane()->isVisible());
  EXPECT_FLOAT_EQ(view->groundElevation(), 77);
  EXPECT_FALSE(view->groundAtBase());
  EXPECT_DOUBLE_EQ(view->modelViewMatrix()[14], -3000);
  EXPECT_DOUBLE_EQ(view->modelViewMatrix()[12], -10);
}

TEST_F(LumbrixWindowSettings, ReloadMessagesRetextsTheWindowOrShowsTheErrorAndKeepsTheTexts) {
  lumbrix::state().exposeTranslationTools = true;
  open();
  QAction* reload = window->reloadMessagesAct;
  ASSERT_NE(reload, nullptr);
  ASSERT_TRUE(window->debugMenu && window->debugMenu->actions().contains(reload));
  const std::string messages = "Lumbrix/NX/Support Files/messages.txt";
  std::string text = readFile(messages);
  const size_t at = text.find("13|Screenshot|Screenshot");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 24, "13|Bildschirmfoto|Foto");
  writeFile(messages, text);
  reload->trigger();
  EXPECT_EQ(window->screenshotAct->text(), QStringLiteral("Bildschirmfoto"));
  EXPECT_EQ(window->statusTip(), QStringLiteral("Message file reloaded successfully."));

  std::filesystem::remove(nativePath(messages));
  BoxCloser closer;
  reload->trigger();
  ASSERT_EQ(closer.titles, QStringList{QStringLiteral("Error")});
  EXPECT_TRUE(closer.texts[0].startsWith(QStringLiteral("Sorry! Failed to reload Lumbrix Message file.")));
  EXPECT_EQ(window->screenshotAct->text(), QStringLiteral("Bildschirmfoto"));
  EXPECT_TRUE(window->statusTip().startsWith(QStringLiteral("Sorry!")));
  EXPECT_NE(readFile("Lumbrix/NX/Lumbrix_LogB.log").find("Reloading message file : Failed"), std::string::npos);
}

}  // namespace
