// Drawings with names beyond plain ASCII and short names, handed to the
// program as a start or a double-click hands them: the native bytes of the
// command line go through HandOverArguments to the main window, which opens
// the drawing under its own name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "shell/drawing_files_fixture.h"
#include "shell/file_handoff.h"
#include "shell/startup.h"

namespace krvn {
namespace {

class FileNamesOpenTest : public test::DrawingFilesTest {
 protected:
  void SetUp() override {
    DrawingFilesTest::SetUp();
    if (HasFatalFailure()) return;
    InstallFileHandoffTargets();
  }
  // The program started with these native arguments, as RunProgram hands
  // them to the main window.
  void Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {"krvnwin"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    for (const std::string& a : HandOverArguments(static_cast<int>(argv.size()), argv.data()))
      main->ReceiveArgument(a);
  }
};

TEST_F(FileNamesOpenTest, NamesBeyondAsciiAndLongNamesOpenFromTheCommandLine) {
  // Program-form names (Windows-1252) of drawings that exist.
  const std::string umlauts = "B\xfcrogeb\xe4ude Z\xfcrich/Pl\xe4ne/Erdgescho\xdf.kvd";
  const std::string longName = "Drawings/" + std::string(240, 'L') + ".kvd";  // 244 characters
  const std::string both = "\xc9tudes/" + std::string(236, 'e') + "\xe9t\xe9.kvd";
  for (const std::string& relative : {umlauts, longName, both}) {
    const std::string name = path(relative);
    MakeDrawingFile(name, 2);
    ASSERT_TRUE(platform::FileExists(name)) << relative;
  }
  const struct {
    std::string relative;
    bool relativeArgument;  // given relative to the current folder
  } cases[] = {{umlauts, false}, {longName, false}, {both, false}, {umlauts, true}};
  const std::string cwd = std::filesystem::current_path().string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative.size());
    const std::string name = path(c.relative);
    std::string argument = platform::ToNativePath(name);
    if (c.relativeArgument) {
      std::filesystem::current_path(programDirNative());
      argument = platform::Cp1252ToUtf8(c.relative);
    }
    dialogs.clear();
    Start({argument});
    std::filesystem::current_path(cwd);
    TDrawform* w = FindDrawingWindow(name);
    ASSERT_NE(w, nullptr) << DialogTexts();
    EXPECT_EQ(w->Caption(), name);
    // The title shows the name as the file system holds it.
    EXPECT_EQ(w->windowTitle().toStdString(), programDirNative() + "/" + platform::Cp1252ToUtf8(c.relative));
    EXPECT_TRUE(dialogs.empty()) << DialogTexts();
    CloseDrawingWindow(w, true);
    EXPECT_TRUE(DrawingWindows().empty());
  }
}

}  // namespace
}  // namespace krvn
