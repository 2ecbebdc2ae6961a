// The object viewer's shared helpers: its INI file, paths, colours,
// numbers, the filter builder, the file search and the start view.
#include "o2c/viewer/viewer_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/views.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class ViewerSettingsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    userHome = nativePath("user");
    std::filesystem::create_directories(userHome);
    setenv("XDG_DATA_HOME", userHome.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    DrawingTest::TearDown();
  }
  std::string userHome;
};

TEST_F(ViewerSettingsTest, TheProgramFoldersIniOnlyWhenWritable) {
  EXPECT_EQ(ViewerIniFile(), userHome + "/krvnwin/o2c_vistamo!.ini") << "none in the program folder";
  writeFile("o2c_vistamo!.ini", "[Paths]\r\nAlternateTexturePath=Textures\\Alt\r\n");
  const std::string here = nativePath("o2c_vistamo!.ini");
  EXPECT_EQ(ViewerIniFile(), here);
  EXPECT_EQ(TGlobalIni().AlternateTexturePath(), programDir() + "Textures\\Alt\\");
  std::filesystem::permissions(here, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  EXPECT_EQ(ViewerIniFile(), userHome + "/krvnwin/o2c_vistamo!.ini") << "read-only";
  EXPECT_EQ(TGlobalIni().AlternateTexturePath(), programDir()) << "empty gives the program folder";
  std::filesystem::permissions(here, std::filesystem::perms::owner_all);
}

TEST_F(ViewerSettingsTest, PathsColoursAndNumbers) {
  const std::string folder = programDir();
  struct PathCase {
    std::string in;
    bool slash;
    std::string absolute;
  };
  for (const PathCase& c : std::vector<PathCase>{
           {"Textures/wood.bmp", false, folder + "Textures\\wood.bmp"},
           {"\\\\server\\share\\", false, "\\\\server\\share"},
           {"C:\\data", true, "C:\\data\\"},
           {"", true, folder},
           {"", false, ""},
       })
    EXPECT_EQ(AbsolutePath(c.in, c.slash), c.absolute) << c.in;
  EXPECT_EQ(RelativePath(folder + "Textures/a.bmp", false), "Textures\\a.bmp");
  EXPECT_EQ(StripScheme("file://C:/x/y.o2c"), "C:\\x\\y.o2c");

  EXPECT_EQ(ColorFromText("300 -5 x", 204, 204, 255), 0xFF00FFu) << "clamped, the letter takes its default";
  EXPECT_EQ(ColorFromText("1\t2 3", 0, 0, 0), 0x030201u);
  EXPECT_EQ(TextFromColor(0x030201), "1 2 3");
  EXPECT_EQ(IntFromText(" 42 ", 0, 0, 10), 10);
  EXPECT_EQ(IntFromText("x", 7, 0, 10), 7);
  EXPECT_FLOAT_EQ(RealFromText("2,5", 1, 0, 10), 2.5f);
  EXPECT_FLOAT_EQ(Fraction(100), 0);
  EXPECT_FLOAT_EQ(Fraction(50), 0.5f);
  EXPECT_TRUE(AllBitsSet(0x7, 0x5));
  EXPECT_FALSE(AllBitsSet(0x3, 0x5));
  EXPECT_EQ(BitSet(0, 31), 0x80000000u);
  EXPECT_EQ(BitClear(0xF, 1), 0xDu);
  std::string text = "a|b|c", head;
  SplitFirst('|', text, head);
  EXPECT_EQ(head + "/" + text, "a/b|c");
  SplitFirst('|', text, head);
  SplitFirst('|', text, head);
  EXPECT_EQ(head + "/" + text, "c/");
  text = " path\\\\";
  TrimAndEnd(text, '\\', '\\');
  EXPECT_EQ(text, "path\\");
  EXPECT_EQ(ReplaceAll("a.b.c", ".", ".."), "a..b..c");
}

TEST_F(ViewerSettingsTest, TheFilterBuilderTakesEachEntrysOwnMessage) {
  setMessageTexts("KrvnWin.Msg", {{247, "Windows Bitmap (BMP)|*.bmp"},
                                  {248, "|JPEG Image (JPG)|*.jpg;*.jpeg"},
                                  {249, "not a filter"},
                                  {6948, "All images"}});
  EXPECT_EQ(BuildFilter({247, 248, 249}),
            "All images|*.bmp;*.jpg;*.jpeg|Windows Bitmap (BMP)|*.bmp|JPEG Image (JPG)|*.jpg;*.jpeg");
}

TEST_F(ViewerSettingsTest, FileSearchAndWritableTest) {
  writeFile("Scenes/a.O2C", "x");
  writeFile("Scenes/b.txt", "x");
  writeFile("Scenes/deep/c.aco", "x");
  std::vector<std::string> found = {"kept"};
  SearchFiles(programDir() + "Scenes", {".o2c", ".aco"}, found, false);
  EXPECT_EQ(found, (std::vector<std::string>{"kept", programDir() + "Scenes\\a.O2C"}));
  found.clear();
  SearchFiles(programDir() + "Scenes\\", {".o2c", ".aco"}, found, true);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{programDir() + "Scenes\\a.O2C", programDir() + "Scenes\\deep\\c.aco"}));

  EXPECT_FALSE(FileNotWritable(programDir() + "new.o2c", false));
  EXPECT_FALSE(std::filesystem::exists(nativePath("new.o2c"))) << "made for the test and removed";
  EXPECT_TRUE(FileNotWritable(programDir() + "missing\\folder\\x.o2c", false));
}

TEST_F(ViewerSettingsTest, TheStartViewOfAParallelView) {
  StartViewRecord r;
  std::memset(&r, 0x55, sizeof r);
  GetStartView(r);
  EXPECT_EQ(+r.perspective, -1);
  const int32_t projection = r.projection;
  EXPECT_NE(projection, 3);
}

}  // namespace
}  // namespace krvn
