// The built program run as the user starts it.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/single_instance.h"
#include "shell/shell_test.h"
#include "shell/startup.h"
#include "core/settings.h"

namespace krvn {
namespace {

namespace fs = std::filesystem;

// The program is built beside the test programs.
fs::path BuiltProgram() { return fs::read_symlink("/proc/self/exe").parent_path() / "krvnwin"; }

std::string UniqueInstanceName(const char* what) {
  return std::string("krvntest-") + what + "-" + std::to_string(QCoreApplication::applicationPid());
}

class ProgramTest : public test::ShellTest {
 protected:
  QProcessEnvironment environment(const std::string& instance) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert(platform::kInstanceNameVariable, QString::fromStdString(instance));
    return env;
  }
  // Waits while serving this process's events; false on time-out.
  static bool finish(QProcess& p, int ms) {
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      p.waitForFinished(20);
    }
    QCoreApplication::processEvents();
    return p.state() == QProcess::NotRunning;
  }
};

TEST_F(ProgramTest, ASecondStartHandsItsNamesToTheFirstAndEnds) {
  ASSERT_TRUE(fs::exists(BuiltProgram()));
  platform::SingleInstance first(UniqueInstanceName("second"));
  ASSERT_TRUE(first.Claim());
  std::vector<std::string> received;
  int activations = 0;
  first.SetReceiver([&](const std::string& t) { received.push_back(t); });
  first.SetActivator([&] { ++activations; });

  QProcess second;
  second.setProcessEnvironment(environment(first.Name()));
  second.setWorkingDirectory(QString::fromStdString(programDirNative()));
  // A name beyond ASCII as the desktop hands it over: native (UTF-8) bytes.
  second.start(QString::fromStdString(BuiltProgram().string()),
               {"plan.kvd", "/drawings/site plan.kvd", QString::fromUtf8("/drawings/Z\u00fcrich/Erdgescho\u00df.kvd")});
  ASSERT_TRUE(finish(second, 20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
  // The hand-over reaches this side asynchronously: the second process may
  // have ended before its bytes are read here.
  QElapsedTimer t;
  t.start();
  while (received.size() < 3 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // They arrive as program paths, Windows-1252 text.
  EXPECT_EQ(received, (std::vector<std::string>{platform::FromNativePath(programDirNative() + "/plan.kvd"),
                                                "\\drawings\\site plan.kvd",
                                                "\\drawings\\Z\xfcrich\\Erdgescho\xdf.kvd"}));
  EXPECT_EQ(activations, 1);
}

TEST_F(ProgramTest, StartsInStartUpMenuModeAndCloses) {
  writeSupportFiles();
  // The program runs from the prepared program folder.
  const fs::path program = fs::path(programDirNative()) / "krvnwin";
  fs::copy_file(BuiltProgram(), program);
  QProcess p;
  QProcessEnvironment env = environment(UniqueInstanceName("start"));
  env.insert(kCloseAfterShowVariable, "1");
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(program.string()), {});
  ASSERT_TRUE(finish(p, 30000)) << p.readAllStandardError().toStdString();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), "menu mode 1\n");
}

// The built program folder copied elsewhere, started once there, then moved
// and started again: each start finds the folder it runs from, although the
// first one stored its own folder in the INI file it carries along.
TEST_F(ProgramTest, ACopiedProgramFolderStartsAgainOnceMoved) {
  const fs::path built = BuiltProgram().parent_path();
  const fs::path root = fs::path(programDirNative()) / "moved program";
  const fs::path first = root / "first place", second = root / "second place";
  fs::create_directories(first);
  for (const char* item : {"krvnwin", "KRVNWIN.Ini", "Fonts", "Lumbrix", "Materials", "SketchUp", "Support Files"})
    if (fs::exists(built / item)) fs::copy(built / item, first / item, fs::copy_options::recursive);
  auto start = [&](const fs::path& folder) {
    QProcess p;
    QProcessEnvironment env = environment(UniqueInstanceName("moved"));
    env.insert(kCloseAfterShowVariable, "1");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(root.string()));
    p.start(QString::fromStdString((folder / "krvnwin").string()), {});
    const bool ended = finish(p, 30000);
    if (!ended) p.kill(), p.waitForFinished(5000);
    EXPECT_TRUE(ended) << folder << ": still waiting, as on a message";
    EXPECT_EQ(p.exitCode(), 0) << folder;
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), "menu mode 1\n") << folder;
  };
  start(first);
  auto iniOf = [](const fs::path& folder) {
    std::ifstream in(folder / "KRVNWIN.Ini", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  };
  std::string ini = iniOf(first);
  ASSERT_NE(ini.find("INSTALL_DIR="), std::string::npos) << "the first start stores its folder";
  fs::rename(first, second);
  start(second);
  ini = iniOf(second);
  EXPECT_NE(ini.find("SECOND PLACE"), std::string::npos) << "the folder stored is the new one";
  EXPECT_EQ(ini.find("FIRST PLACE"), std::string::npos);
}

TEST_F(ProgramTest, UpdateCheckRunsOnceAndOnlyForAnAddress) {
  EXPECT_FALSE(PrepareUpdateCheck());  // update.ini names no address
  EXPECT_FALSE(Read_Ini_String("Update", "Initial 14").empty());
  writeFile("update.ini", "[Update Information]\r\nURL=http://127.0.0.1:9/update.txt\r\n");
  EXPECT_FALSE(PrepareUpdateCheck());  // prepared before
  Write_Ini_String("Update", "Initial 14", "");
  EXPECT_TRUE(PrepareUpdateCheck());
}

}  // namespace
}  // namespace krvn
