#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "lumbrix/core/host_api.h"
#include "macro/api/api_exports.h"
#include "support/lumbrix_plugin.h"

namespace krvn::test {
namespace {

std::vector<std::string> boxTexts(const std::vector<PluginBox>& boxes) {
  std::vector<std::string> texts;
  for (const PluginBox& b : boxes) texts.push_back(b.title + ": " + b.text);
  return texts;
}

TEST_F(LumbrixPluginTest, ARunShowsTheDrawingAndLogsItsCourse) {
  LaunchSetup setup;
  setup.scaleType = 6;
  setup.angleType = 5;
  setup.fileName = "/drawings/house.kvd";
  const int32_t code = launch(setup);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(boxes.empty()) << boxTexts(boxes).front();
  EXPECT_TRUE(windowShown);
  EXPECT_TRUE(windowTitle.contains("/drawings/house.kvd")) << windowTitle.toStdString();
  EXPECT_EQ(windowTitle, "Lumbrix - [/drawings/house.kvd]");

  const std::string log = logText();
  EXPECT_EQ(log.rfind("\n" + std::string(51, '#'), 0), 0u) << log;
  EXPECT_NE(log.find("\nLumbrix Path: "), std::string::npos);
  EXPECT_NE(log.find("\nReading message file : Successful"), std::string::npos);
  const std::string last = "\nClosing Lumbrix";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;

  // The host's own close after the run does nothing more.
  closeAgain();
  EXPECT_EQ(logText(), log);
}

TEST_F(LumbrixPluginTest, WithoutTheMessageFileTheRunEndsWithAFatalError) {
  std::filesystem::remove(supportPath("messages.txt"));
  EXPECT_EQ(launch({}), -1);
  EXPECT_FALSE(windowShown);
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxTexts(boxes));
  EXPECT_EQ(boxes[0].title, "Fatal Error");
  EXPECT_EQ(boxes[0].text, "Internal Diagnostic Error: LMX-0007. Reading of message file failed.");
  EXPECT_EQ(boxes[1].title, "Fatal Error");
  EXPECT_EQ(boxes[1].text.rfind("Run time exception: ", 0), 0u) << boxes[1].text;

  const std::string log = logText();
  const size_t failed = log.find("\nReading message file : Failed");
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_LT(failed, log.find("\nClosing Lumbrix"));
  closeAgain();
  EXPECT_EQ(logText(), log);
}

TEST_F(LumbrixPluginTest, DamagedMessageFilesEndInTheirResultNotACrash) {
  const struct {
    std::string bytes;
    int32_t code;
  } cases[] = {{"", -1}, {std::string("\0\x01\xff\xfe\x80\n\x7f|\xc3|", 11), 0}, {std::string(100000, 'y') + "|x|\n", 0}};
  for (const auto& c : cases) {
    writeFile("Lumbrix/NX/Support Files/messages.txt", c.bytes);
    boxes.clear();
    EXPECT_EQ(launch({}), c.code) << c.bytes.size();
    EXPECT_EQ(boxes.size(), c.code == 0 ? 0u : 1u) << c.bytes.size();
    EXPECT_NE(logText().find("\nClosing Lumbrix"), std::string::npos);
  }
}

TEST_F(LumbrixPluginTest, AHostWithoutTheCalledExportsIsRefusedWithTheNamesLogged) {
  LaunchSetup setup;
  setup.useHost = false;
  EXPECT_EQ(launch(setup), -1);
  EXPECT_FALSE(windowShown);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Fatal Error");
  const std::string log = logText();
  EXPECT_NE(log.find("\nHost export not found: KRVNRGBtoRGB"), std::string::npos) << log;
  EXPECT_LT(log.find("\nHost export not found: "), log.find("\nClosing Lumbrix"));
}

TEST_F(LumbrixPluginTest, TheWindowStateComesBackOnTheNextRun) {
  // The user leaves the window at a size of their own before closing it
  // (no smaller than the view and the toolbars allow).
  QSize chosen;
  const Step leaveNormal = [&chosen](QMainWindow* w) {
    chosen = w->minimumSizeHint().expandedTo(QSize(640, 480)) + QSize(16, 12);
    w->showNormal();
    w->setGeometry(QRect(QPoint(40, 50), chosen));
  };
  // Twice, a moment apart: the test server has no window manager, and the
  // maximized state of the first showing comes back once.
  EXPECT_EQ(launch({}, {leaveNormal, [](QMainWindow*) { QTest::qWait(100); }, leaveNormal,
                        [](QMainWindow*) { QTest::qWait(100); }}),
            0);
  EXPECT_TRUE(windowMaximized);
  std::string log = logText();
  EXPECT_NE(log.find("\nRestoring MainWindow Geometry: Failed - Non fatal error. Safe to continue."), std::string::npos)
      << log;
  EXPECT_NE(log.find("\nRestoring MainWindow State: Failed - Non fatal error. Safe to continue."), std::string::npos);
  {
    QSettings written(QString::fromStdString(supportPath("LumbrixNX_Qt.ini")), QSettings::IniFormat);
    EXPECT_FALSE(written.value("MainWindowGeometry").toByteArray().isEmpty());
    EXPECT_FALSE(written.value("MainWindowState").toByteArray().isEmpty());
  }

  windowShown = false;
  QRect restored;
  EXPECT_EQ(launch({}, {[&restored](QMainWindow* w) { restored = w->geometry(); }}), 0);
  EXPECT_FALSE(windowMaximized);
  EXPECT_EQ(restored.size(), chosen);
  log = logText();
  EXPECT_NE(log.find("\nRestoring MainWindow Geometry: Successful"), std::string::npos) << log;
  EXPECT_NE(log.find("\nRestoring MainWindow State: Successful"), std::string::npos) << log;
}

// A host record over a table of its own: every entry the plug-in calls but
// one is exported.
KrvnHostFn lookupAllButEntAdd(const char* name) {
  static void (*const anyEntry)() = [] {};
  return std::string_view(name) == "ent_add" ? nullptr : anyEntry;
}

TEST(LumbrixHostApi, EveryNameIsBoundInOrderAndTheCalledOnesAreChecked) {
  EXPECT_EQ(lumbrix::hostApiNameCount(), 572u);
  lumbrix::bindHostApi(nullptr);
  EXPECT_EQ(lumbrix::missingCalledExports(), lumbrix::calledExportNames());
  EXPECT_EQ(lumbrix::calledExportNames().size(), 58u);

  const KrvnHost host{sizeof(KrvnHost), &lookupAllButEntAdd};
  lumbrix::bindHostApi(&host);
  EXPECT_EQ(lumbrix::missingCalledExports(), std::vector<std::string>{"ent_add"});
  EXPECT_NE(lumbrix::hostApi().disfromlin, nullptr);

  RegisterProgramExports();
  lumbrix::bindHostApi(TheKrvnHost());
  EXPECT_NE(lumbrix::hostApi().KRVNRGBtoRGB, nullptr);
  EXPECT_EQ(lumbrix::hostApi().disfromlin, nullptr);  // never exported by the program
}

}  // namespace
}  // namespace krvn::test
