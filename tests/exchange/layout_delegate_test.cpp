#include "exchange/dwg/layout_delegate.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

namespace fs = std::filesystem;

class LayoutDelegateTest : public test::DrawingTest {
 protected:
  std::string Folder() { return platform::ToNativePath(GetPathFolder(PATH_LAYOUT, true)); }
  std::vector<std::string> LogLines() {
    std::ifstream in(fs::path(Folder()) / kLayoutLogFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// Without the library, as the shipped program on this platform: its message
// box, false, and nothing stays loaded.
TEST_F(LayoutDelegateTest, MissingLibraryFailsToLoad) {
  fs::remove(fs::path(Folder()) / kLayoutLibraryFile);
  EXPECT_FALSE(LayoutLaunch());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "*Layout DLL failed to load*");
  EXPECT_FALSE(LayoutRunning());
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(55, '#'));
  EXPECT_EQ(lines[3], "Loading KorvaneLayout.dll");
}

// The stand-in library: every entry point looked up and logged in order,
// the setters called in order with the program's values, a second launch
// while it is loaded refused; without an imported drawing the launch ends
// with its message after the setters.
TEST_F(LayoutDelegateTest, StandInGetsTheSettersInOrderAndASecondLaunchIsRefused) {
  fs::copy_file(KRVN_TEST_LAYOUT_STAND_IN, fs::path(Folder()) / kLayoutLibraryFile,
                fs::copy_options::overwrite_existing);
  void* standIn = dlopen((fs::path(Folder()) / kLayoutLibraryFile).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(standIn, nullptr) << dlerror();
  using Reset = void (*)(void (*)());
  using Calls = const char* (*)();
  static bool second = true;
  reinterpret_cast<Reset>(dlsym(standIn, "standInReset"))([] { second = LayoutLaunch(); });
  SetSavevarUnitSystem(7);
  SetSavevarAngleType(2);

  EXPECT_FALSE(LayoutLaunch());
  EXPECT_FALSE(second);
  EXPECT_FALSE(LayoutRunning());
  const std::string calls = reinterpret_cast<Calls>(dlsym(standIn, "standInCalls"))();
  std::istringstream in(calls);
  std::vector<std::string> got;
  for (std::string line; std::getline(in, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 4u) << calls;
  EXPECT_EQ(got[0].rfind("root ", 0), 0u);
  EXPECT_EQ(got[1], "ini " + GetKrvnwinIniFileName());
  EXPECT_EQ(got[2], "scale 7");
  EXPECT_EQ(got[3], "angle 2");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "No imported DWG file(s) found. Please import a DWG file to use Layout.");

  const std::vector<std::string> lines = LogLines();
  const std::vector<std::string> expected = {
      "Loading KorvaneLayout.dll",
      "Getting process address of launchKorvaneLayout", "        : Successful",
      "Getting process address of closeKorvaneLayout", "        : Successful",
      "Getting process address of  setKorvaneRootDir", "        : Successful",
      "Getting process address of  setKorvaneINIFilePath", "        : Successful",
      "Getting process address of setKorvaneScaleType", "        : Successful",
      "Getting process address of setKorvaneAngleType", "        : Successful",
      "No imported DWG file(s) found. Please import a DWG file to use Layout."};
  ASSERT_GE(lines.size(), 3 + expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), expected);
  dlclose(standIn);
}

}  // namespace
}  // namespace krvn::dxf
