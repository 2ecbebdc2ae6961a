#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "shell/shell_test.h"
#include "shell/startup_check.h"
#include "fonts/font_cache.h"
#include "fonts/default_fonts.h"

namespace krvn {
namespace {

class StartupTest : public test::ShellTest {
 protected:
  void remove(const std::string& relative) { std::filesystem::remove(nativePath(relative)); }
  std::string check() {
    std::string missing;
    return CheckSupportFiles(missing) ? std::string() : missing;
  }
};

TEST_F(StartupTest, SupportFilesThenTheShippedDefaultFont) {
  writeSupportFiles();
  EXPECT_EQ(check(), "");
  std::string missing;
  ASSERT_TRUE(LoadStartupData(missing)) << missing;
  EXPECT_EQ(Copy(DefaultFonts.vectorFont), "RomanS");

  // Without a font in the fonts folder the start-up names the file it wanted.
  remove("Fonts/romans.shx");
  EXPECT_FALSE(LoadStartupData(missing));
  EXPECT_EQ(missing, FontsFolder() + "RomanS.shx does not exist.");
}

TEST_F(StartupTest, TheFirstMissingFileIsNamed) {
  writeSupportFiles();
  const std::string messages = GetPathFolder(71, false), defaults = GetPathFolder(12, false);
  struct Case {
    std::string file;  // below the program folder
    std::string named;
  };
  const Case cases[] = {
      {"Support Files/Program Defaults/KRVNWIN.DIS", defaults + "KRVNWIN.DIS"},
      {"Support Files/Messages and Labels/KRVNWIN3.LBL", messages + "KRVNWIN3.LBL"},
      {"Support Files/Messages and Labels/KRVNWIN.MNU", messages + "KRVNWIN.MNU"},
      {"Support Files/Color Palettes/KRVNWIN.RGB", GetPathFolder(69, false) + "KRVNWIN.RGB"},
      {"Support Files/Messages and Labels/KrvnWin3.Msg", messages + "KrvnWin3.Msg"},
  };
  for (const Case& c : cases) {
    const std::string bytes = readFile(c.file);
    remove(c.file);
    EXPECT_EQ(check(), c.named + " does not exist.");
    writeFile(c.file, bytes);
  }
  EXPECT_EQ(check(), "");
}

TEST_F(StartupTest, ThePaletteFileComesFromTheIniBeforeTheMessage) {
  writeSupportFiles();
  Write_Ini_String("PaletteFile", "RGBFile", "OTHER.RGB");
  EXPECT_EQ(check(), GetPathFolder(69, false) + "OTHER.RGB does not exist.");
  Write_Ini_String("PaletteFile", "RGBFile", "");
  EXPECT_EQ(check(), "");
}

}  // namespace
}  // namespace krvn
