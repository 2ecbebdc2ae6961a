#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "plotting/setup/pen_table.h"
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

// A settings file damaged in the ways a disk or a cut copy damages it: the
// start goes ahead, names the file and its copy in one warning, keeps the
// copy byte for byte and starts from the installation's default settings.
// A sound file is neither rewritten nor named, by the first start or the
// next.
TEST_F(StartupTest, ADamagedSettingsFileIsNamedKeptAsideAndTheDefaultsUsed) {
  writeSupportFiles();
  const std::string defaults = "; the shipped settings\r\n[General]\r\nLogging=1\r\n";
  writeFile("Support Files/Program Defaults/KRVNWIN.Ini", defaults);
  ASSERT_EQ(check(), "");
  const std::string settled = readFile("KRVNWIN.Ini");
  const auto inode = [this] {
    struct stat st {};
    ::stat(nativePath("KRVNWIN.Ini").c_str(), &st);
    return st.st_ino;
  };
  const ino_t before = inode();
  dialogs.clear();
  ASSERT_EQ(check(), "");
  EXPECT_EQ(inode(), before) << "a sound file is not written again";
  EXPECT_EQ(readFile("KRVNWIN.Ini"), settled);
  EXPECT_TRUE(dialogs.empty());

  const size_t half = settled.size() / 2;
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string zeroed = settled, flipped = settled, nul = settled;
  std::fill(zeroed.begin() + static_cast<long>(half), zeroed.begin() + static_cast<long>(half) + 8, '\0');
  flipped[settled.find('=')] = '}';
  nul.insert(half, 1, '\0');
  std::string cut = settled.substr(0, half);
  while (cut.back() == '\n' || cut.back() == '\r') cut.pop_back();
  const Case cases[] = {
      {"cut inside a line", cut}, {"eight bytes zeroed", zeroed}, {"an equals sign flipped", flipped},
      {"a NUL byte", nul},        {"zero length", ""},
  };
  const std::string ini = GetKrvnwinIniFileName();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* left : {"KRVNWIN.Ini.damaged", "KRVNWIN.Ini.damaged2"}) remove(left);
    writeFile("KRVNWIN.Ini", c.bytes);
    dialogs.clear();
    EXPECT_EQ(check(), "");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, platform::kMtWarning);
    EXPECT_EQ(dialogs[0].text.find(msg_get(14205) + ini + msg_get(14206)), 0u) << dialogs[0].text;
    EXPECT_NE(dialogs[0].text.find(msg_get(14207) + ini + ".damaged"), std::string::npos) << dialogs[0].text;
    EXPECT_EQ(readFile("KRVNWIN.Ini.damaged"), c.bytes);
    EXPECT_EQ(readFile("KRVNWIN.Ini").substr(0, defaults.size()), defaults);
    // The next start finds a sound file and says nothing.
    dialogs.clear();
    EXPECT_EQ(check(), "");
    EXPECT_TRUE(dialogs.empty());
  }
  // A second damage keeps the first copy.
  writeFile("KRVNWIN.Ini", cut);
  EXPECT_EQ(check(), "");
  EXPECT_EQ(readFile("KRVNWIN.Ini.damaged"), "");
  EXPECT_EQ(readFile("KRVNWIN.Ini.damaged2"), cut);
}

// A damaged default pen table is named at start-up, once, saying the plots
// take the built-in pens; it stays byte for byte. A sound one is not named.
TEST_F(StartupTest, ADamagedDefaultPenTableIsNamedAtStartUp) {
  writeSupportFiles();
  setMessageTexts("KrvnWin.Msg", {{2618, "KRVNWIN.KPF"}, {4217, "KPF"}, {kMsgPenFileNeitherForm, "NEITHER FORM: "},
                                  {kMsgPenFileCutShort, "CUT SHORT: "}, {14210, ". BUILT-IN PENS."}});
  std::string damaged;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/pentable-default-damaged-reset.kpf"), damaged), 0);
  ASSERT_EQ(check(), "");
  const std::string table = PathInFolder(PATH_PENTABLE, DefaultPenTableName());
  std::string sound = damaged;
  sound.replace(sound.find("Versoin"), 7, "Version");
  const size_t inColours = sound.find('\n', sound.find("[Color 40]")) + 1;
  const struct {
    const char* what;
    std::string bytes;
    int32_t named;  // 0: no warning
  } cases[] = {
      {"sound", sound, 0},
      {"its version key misspelt", damaged, kMsgPenFileNeitherForm},
      {"cut at a line end", sound.substr(0, inColours), kMsgPenFileCutShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(platform::WriteWholeFile(table, c.bytes), 0);
    dialogs.clear();
    EXPECT_EQ(check(), "");
    std::string now;
    EXPECT_EQ(platform::ReadWholeFile(table, now), 0);
    EXPECT_EQ(now, c.bytes);
    if (c.named == 0) {
      EXPECT_TRUE(dialogs.empty());
      continue;
    }
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, platform::kMtWarning);
    EXPECT_EQ(dialogs[0].text, msg_get(c.named) + "KRVNWIN.KPF" + msg_get(14210));
  }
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
