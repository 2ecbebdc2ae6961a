#include "shell/shell_test.h"

#include <QtCore/QTimer>
#include <fstream>
#include <iterator>

#include "shell/application.h"
#include "support/real_window.h"

namespace krvn::test {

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

void ShellTest::whenModalShows(std::function<void(QWidget*)> fn) { WhenModalShows(std::move(fn)); }

}  // namespace krvn::test
