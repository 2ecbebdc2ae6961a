#include "core/settings.h"

#include <cmath>
#include <filesystem>

#include "core/folders.h"
#include "core/main_ini_snapshot.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/program_folder.h"
#include "platform/paths.h"
#include "core/short_strings.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class SettingsTest : public test::KrvnTest {
 protected:
  // Replaces the main INI file; INSTALL_DIR is kept so that the folder table
  // stays in the program folder.
  void UseIni(const std::string& body) {
    writeFile("KRVNWIN.Ini", "[Paths]\r\nINSTALL_DIR=" + programDir() + "\r\n" + body);
  }
  std::string mainIni() const { return programDir() + "KRVNWIN.Ini"; }
};

TEST_F(SettingsTest, FirstNameRequestStoresTheProgramFolderAsInstallDir) {
  writeFile("KRVNWIN.Ini", "; settings\r\n[General]\r\nLogging=1\r\n");
  ResetGlobalState();  // forget the name, as at program start
  SetProgramFolder(programDir());

  EXPECT_EQ(GetKrvnwinIniFileName(), mainIni());
  EXPECT_EQ(readFile("KRVNWIN.Ini"),
            "; settings\r\n[General]\r\nLogging=1\r\n\r\n[Paths]\r\nINSTALL_DIR=" +
                AnsiUpperCase(programDir()) + "\r\n");

  // A stored INSTALL_DIR naming another folder (the INI came along with a
  // copied or moved program folder) is replaced by the program folder; the
  // one naming it already is left as it is, in any case.
  Write_Ini_String("Paths", "INSTALL_DIR", "D:\\ELSEWHERE\\");
  ResetGlobalState();
  SetProgramFolder(programDir());
  EXPECT_EQ(GetKrvnwinIniFileName(), mainIni());
  EXPECT_EQ(Read_Ini_String("Paths", "INSTALL_DIR"), AnsiUpperCase(programDir()));
  const std::string lower = programDir().substr(0, programDir().size() - 1);
  Write_Ini_String("Paths", "INSTALL_DIR", lower);
  ResetGlobalState();
  SetProgramFolder(programDir());
  EXPECT_EQ(GetKrvnwinIniFileName(), mainIni());
  EXPECT_EQ(Read_Ini_String("Paths", "INSTALL_DIR"), lower);
}

TEST_F(SettingsTest, BooleanReadRule) {
  struct Case {
    const char* stored;  // nullptr: key missing
    bool withFalse;      // result with default false
    bool withTrue;       // result with default true
  };
  const Case cases[] = {
      {"TRUE", true, true},   {"true", true, true},     {"TrUe", true, true},
      {"FALSE", false, false}, {"DEFAULT", false, true}, {"default", false, true},
      {"", false, true},      {nullptr, false, true},   {"1", false, false},
      {"YES", false, false},  {"on", false, false},
  };
  for (const Case& c : cases) {
    UseIni(c.stored ? std::string("[S]\r\nb=") + c.stored + "\r\n" : std::string());
    const char* label = c.stored ? c.stored : "(missing)";
    EXPECT_EQ(Read_Ini_Bool("S", "b", false), c.withFalse) << label;
    EXPECT_EQ(Read_Ini_Bool("s", "B", true), c.withTrue) << label;
  }
  EXPECT_TRUE(IniStrToBool("  true ", false));

  for (bool v : {true, false}) {
    Write_Ini_Bool("S", "w", v);
    EXPECT_EQ(Read_Ini_Bool("S", "w", !v), v);
    EXPECT_EQ(Read_Ini_String("S", "w"), BoolToIniStr(v));
  }
  Write_Ini_Bool("Debug", "InHouseTesting", true);
  EXPECT_TRUE(IsInHouseTesting());
  EXPECT_TRUE(Read_Debug_Bool("inhousetesting", false));
}

TEST_F(SettingsTest, IntegersAndStrings) {
  UseIni("[S]\r\nhex=0x10\r\ndollar=$20\r\nbad=12ab\r\nempty=\r\n");
  EXPECT_EQ(Read_Ini_Integer("S", "hex", -1), 16);
  EXPECT_EQ(Read_Ini_Integer("S", "dollar", -1), 32);
  EXPECT_EQ(Read_Ini_Integer("S", "bad", -1), -1);
  EXPECT_EQ(Read_Ini_Integer("S", "missing", -1), -1);
  Write_Ini_Integer("S", "n", -7);
  EXPECT_EQ(Read_Ini_String("S", "n"), "-7");
  EXPECT_EQ(Read_Ini_String("S", "empty"), "");
  EXPECT_EQ(Read_Ini_String("S", "missing"), "");
}

TEST_F(SettingsTest, RealsWhateverTheDecimalSeparator) {
  UseIni("[R]\r\ndot=2.5\r\ncomma=2,5\r\nword=abc\r\nlong=" + std::string(255, '1') + "9\r\n");
  EXPECT_EQ(Read_Ini_aFloat("R", "dot", -1), 2.5);
  EXPECT_EQ(Read_Ini_aFloat("R", "comma", -1), -1);
  EXPECT_EQ(Read_Ini_aFloat("R", "word", -1), -1);
  EXPECT_EQ(Read_Ini_aFloat("R", "long", -1), std::stod(std::string(255, '1')));  // cut to 255
  const double def = 0.1 + 0.2;  // needs 17 digits to come back exactly
  EXPECT_EQ(Read_Ini_aFloat("R", "missing", def), def);

  SetSystemDecimalSeparator(',');
  EXPECT_EQ(Read_Ini_aFloat("R", "dot", -1), 2.5);
  EXPECT_EQ(Read_Ini_aFloat("R", "comma", -1), 2.5);
  EXPECT_EQ(Read_Ini_aFloat("R", "missing", def), def);
  Write_Ini_aFloat("R", "w", 1.25);
  EXPECT_EQ(Read_Ini_String("R", "w"), "1,25");

  SetSystemDecimalSeparator('.');
  for (double v : {1.0 / 3.0, -1e-9, 6.02214076e23, 384.0}) {
    Write_Ini_aFloat("R", "w", v);
    EXPECT_EQ(Read_Ini_aFloat("R", "w", 0), v) << Read_Ini_String("R", "w");
  }
  Write_Ini_aFloat("R", "w", 1.25);
  EXPECT_EQ(Read_Ini_String("R", "w"), "1.25");
}

TEST_F(SettingsTest, KeysAndSectionsChangeOnDiskAtOnce) {
  UseIni("[Keep]\r\n; comment\r\nk=1\r\n");
  const auto held = OpenMainIni();  // opened before the changes below
  Write_Ini_String("Other", "Name", "value");
  EXPECT_EQ(held->ReadString("OTHER", "name", "-"), "value");
  EXPECT_TRUE(Ini_KeyExists("other", "NAME"));
  EXPECT_TRUE(Ini_SectionExists("OTHER"));

  Ini_DeleteKey("Other", "Name");
  EXPECT_FALSE(Ini_KeyExists("Other", "Name"));
  EXPECT_TRUE(Ini_SectionExists("Other"));
  Ini_EraseSection("other");
  EXPECT_FALSE(Ini_SectionExists("Other"));
  EXPECT_EQ(held->ReadString("Keep", "k", "-"), "1");
  EXPECT_NE(readFile("KRVNWIN.Ini").find("[Keep]\r\n; comment\r\nk=1\r\n"), std::string::npos);
}

// Readers asked per polygon or per entity keep one reading of the file
// while it stays as it was, and see every change: a write of this program,
// a file written by another one, the file gone.
TEST_F(SettingsTest, TheKeptReadingFollowsEveryChangeOfTheFile) {
  UseIni("[o2cViewer]\r\nTexture_Z_Angle=90\r\n");
  const auto first = MainIniSnapshot();
  EXPECT_EQ(first->ReadString("o2cViewer", "Texture_Z_Angle", "-"), "90");
  EXPECT_EQ(MainIniSnapshot(), first);

  Write_Ini_String("o2cViewer", "Texture_Z_Angle", "45");
  const auto second = MainIniSnapshot();
  EXPECT_NE(second, first);
  EXPECT_EQ(second->ReadString("o2cViewer", "Texture_Z_Angle", "-"), "45");

  UseIni("[o2cViewer]\r\nTexture_Z_Angle=180.5\r\n");
  EXPECT_EQ(MainIniSnapshot()->ReadString("o2cViewer", "Texture_Z_Angle", "-"), "180.5");
  std::filesystem::remove(nativePath("KRVNWIN.Ini"));
  EXPECT_EQ(MainIniSnapshot()->ReadString("o2cViewer", "Texture_Z_Angle", "-"), "-");
}

TEST_F(SettingsTest, DialogBooleansAreIntegersInTheDialogsFile) {
  UseIni("");
  const std::string gui = DialogsGuiFileName();
  EXPECT_EQ(gui, GetPathFolder(PATH_GUI_FILES, true) + "KrvnwinDialogs.gui");
  EXPECT_EQ(ToolbarsGuiFileName(), GetPathFolder(PATH_GUI_FILES, true) + "KrvnwinToolbars.gui");

  TKVIniFile file(gui);
  file.WriteString("fPrint", "Word", "TRUE");
  file.WriteString("fPrint", "Two", "2");
  file.WriteString("fPrint", "Zero", "0");
  EXPECT_FALSE(Read_Dlg_Bool("fPrint", "Word", false));  // not an integer: the default
  EXPECT_TRUE(Read_Dlg_Bool("fPrint", "Word", true));
  EXPECT_TRUE(Read_Dlg_Bool("FPRINT", "two", false));
  EXPECT_FALSE(Read_Dlg_Bool("fPrint", "Zero", true));
  EXPECT_TRUE(Read_Dlg_Bool("fPrint", "missing", true));

  // An INI object reads its file once; a fresh one sees what was written.
  Write_Dlg_Bool("fPrint", "Flag", true);
  EXPECT_EQ(TKVIniFile(gui).ReadString("fPrint", "Flag", ""), "1");
  Write_Dlg_Bool("fPrint", "Flag", false);
  EXPECT_EQ(TKVIniFile(gui).ReadString("fPrint", "Flag", ""), "0");
  // Nothing of it lands in the main INI file.
  EXPECT_FALSE(Ini_SectionExists("fPrint"));
}

TEST_F(SettingsTest, ClipFlags) {
  UseIni("");
  EXPECT_FALSE(ClipCubeDisplay);
  EXPECT_TRUE(ClipCubeExtents);
  EXPECT_TRUE(SnapClipping);
  for (int kind = 0; kind <= 2; ++kind) ReadClipFlag(kind);
  EXPECT_TRUE(ClipCubeDisplay);  // read with default true
  EXPECT_TRUE(ClipCubeExtents);
  EXPECT_TRUE(SnapClipping);

  ClipCubeDisplay = false;
  ClipCubeExtents = false;
  SnapClipping = false;
  for (int kind = 0; kind <= 3; ++kind) WriteClipFlag(kind);
  EXPECT_EQ(Read_Ini_String("General", "CLIPCUBE_DISPLAY"), "FALSE");
  EXPECT_EQ(Read_Ini_String("MSP", "ClipCube Extents"), "FALSE");
  EXPECT_EQ(Read_Ini_String("General", "Snap Clipping"), "FALSE");

  Write_Ini_Bool("MSP", "ClipCube Extents", true);
  ReadClipFlag(1);
  ReadClipFlag(7);  // no such flag: nothing happens
  EXPECT_TRUE(ClipCubeExtents);
  EXPECT_FALSE(SnapClipping);
}

TEST_F(SettingsTest, RefusedWriteThrowsAndReadsGiveDefaults) {
  UseIni("[S]\r\nk=1\r\n");
  EXPECT_EQ(GetKrvnwinIniFileName(), mainIni());
  std::filesystem::remove(nativePath("KRVNWIN.Ini"));
  std::filesystem::create_directory(nativePath("KRVNWIN.Ini"));
  EXPECT_EQ(Read_Ini_Integer("S", "k", 9), 9);
  EXPECT_FALSE(Ini_SectionExists("S"));
  try {
    Write_Ini_String("S", "k", "2");
    FAIL() << "no exception";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + mainIni());
  }
}

TEST_F(SettingsTest, O2cTextureBaseFolder) {
  UseIni("PATH_O2CTEXTUREBASEPATH=TEX\\\r\n");  // inside [Paths]
  std::filesystem::create_directory(nativePath("TEX"));
  EXPECT_EQ(O2cTextureBasePath(), "");
  LoadO2cTextureBasePath();
  EXPECT_EQ(O2cTextureBasePath(), programDir() + "TEX\\");
  EXPECT_TRUE(platform::FolderExists(O2cTextureBasePath()));
}

}  // namespace
}  // namespace krvn
