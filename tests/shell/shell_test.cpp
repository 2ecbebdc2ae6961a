#include "shell/shell_test.h"

#include <QtCore/QTimer>
#include <fstream>
#include <iterator>

#include "shell/application.h"

namespace krvn::test {

void EnsureApplication() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "shell_tests";
  static char* argv[] = {arg0, nullptr};
  new KrvnApplication(argc, argv);  // lives for the whole test program
}

namespace {
// Widgets in the fixtures are made before SetUp runs: the application exists
// before the first test.
class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EnsureApplication(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
}  // namespace

void ShellTest::SetUp() {
  KrvnTest::SetUp();
  EnsureApplication();
  SetKeyInputTarget(&target);
}

void ShellTest::TearDown() {
  SetKeyInputTarget(nullptr);
  KrvnTest::TearDown();
}

void ShellTest::writeSupportFiles() {
  setMessageTexts("KrvnWin.Msg", {{2619, "KRVNWIN.RGB"}});
  const std::string labels = "Support Files/Messages and Labels/";
  writeFile(labels + "KRVNWIN.MNU", "&File\r\n");
  writeFile(labels + "KRVNWIN.LBL", "Labels |Function-key labels |Hint\r\nExit   |Exit                |Hint\r\n");
  writeFile(labels + "KRVNWIN3.LBL", "Labels |Second file         |Hint\r\n");
  for (const char* name : {"KRVNWIN.SCL", "KRVNWIN.ANG", "KRVNWIN.DIS", "KRVNWIN.DEC"})
    writeFile(std::string("Support Files/Program Defaults/") + name, "1\r\n");
  writeFile("Support Files/Color Palettes/KRVNWIN.RGB", "0 0 0\r\n");
  std::ifstream font(fixturePath("../../support/fonts/romans.shx"), std::ios::binary);
  writeFile("Fonts/romans.shx", std::string(std::istreambuf_iterator<char>(font), {}));
}

void ShellTest::whenModalShows(std::function<void(QWidget*)> fn) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, fn] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      fn(w);
    }
  });
  timer->start();
}

}  // namespace krvn::test
