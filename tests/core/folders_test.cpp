#include "core/folders.h"

#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <cstdlib>
#include <filesystem>

#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/message_files.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "core/short_strings.h"
#include "support/krvn_test.h"

namespace fs = std::filesystem;

namespace krvn {
namespace {

class FoldersTest : public test::KrvnTest {
 protected:
  // A main INI file whose installation folder is the program folder, plus
  // further lines of section Paths.
  void UsePaths(const std::string& lines) {
    writeFile("KRVNWIN.Ini", "[Paths]\r\nINSTALL_DIR=" + programDir() + "\r\n" + lines);
  }
  std::string stored(int32_t n) { return Read_Ini_String("Paths", PathKeyName(n)); }
  bool folderExists(const std::string& relative) const { return fs::is_directory(nativePath(relative)); }
};

TEST_F(FoldersTest, KeysOfTheTable) {
  EXPECT_EQ(PathKeyName(PATH_DRAWING), "PATH_DRAWING");
  EXPECT_EQ(PathKeyName(30), "INSTALL_DIR");
  EXPECT_EQ(PathKeyName(71), "PATH_MESSAGES_LABELS_MENU");
  EXPECT_EQ(PathKeyName(74), "PATH_LAYOUT");
  for (int32_t n : {7, 15, 26, 40, 48, 53, 75, -1}) EXPECT_EQ(PathKeyName(n), "PATH_UNKNOWN") << n;

  // Numbers without a key of their own share one stored value.
  UsePaths("PATH_UNKNOWN=SHARED\\\r\n");
  EXPECT_EQ(GetPathFolder(7, false), programDir() + "SHARED\\");
  EXPECT_EQ(GetPathFolder(53, false), programDir() + "SHARED\\");
}

TEST_F(FoldersTest, StoredValuesResolveAgainstInstallDir) {
  struct Case {
    const char* stored;  // nullptr: key missing
    std::string expected;
  };
  const std::string install = programDir();
  const Case cases[] = {
      {nullptr, install},
      {"", install},
      {"SYMBOLS\\", install + "SYMBOLS\\"},
      {"SYMBOLS", install + "SYMBOLS\\"},
      {"D:\\DATA\\", "D:\\DATA\\"},
      {"\\\\SERVER\\SHARE\\DWG\\", "\\\\SERVER\\SHARE\\DWG\\"},
      {"\\ROOT\\PATH\\", "\\ROOT\\PATH\\"},
  };
  for (const Case& c : cases) {
    UsePaths(c.stored ? std::string("PATH_SYMBOL=") + c.stored + "\r\n" : std::string());
    EXPECT_EQ(GetPathFolder(PATH_SYMBOL, false), c.expected) << (c.stored ? c.stored : "(missing)");
  }
  UsePaths("PATH_SYMBOL=" + std::string(300, 'A') + "\r\n");
  EXPECT_EQ(ReadPathKey(PATH_SYMBOL), std::string(255, 'A'));
}

TEST_F(FoldersTest, MissingFolderFallsBackBelowTheInstallationFolder) {
  // Stored drive path that does not exist, "Create Missing Folders" off:
  // the default sub-folder below INSTALL_DIR, created.
  UsePaths("PATH_SYMBOL=D:\\NO SUCH KRVN FOLDER\\\r\n");
  EXPECT_EQ(GetPathFolder(PATH_SYMBOL, true), programDir() + "Symbols\\");
  EXPECT_TRUE(folderExists("Symbols"));
  EXPECT_EQ(GetPathFolder(PATH_SYMBOL, false), "D:\\NO SUCH KRVN FOLDER\\");

  // INSTALL_DIR itself is gone: the sub-folder lands in the program folder,
  // never below the process's current folder.
  const std::string gone = programDir() + "GONE\\";
  writeFile("KRVNWIN.Ini", "[Paths]\r\nINSTALL_DIR=" + gone + "\r\n");
  const std::string oldCwd = fs::current_path().string();
  fs::create_directory(nativePath("elsewhere"));
  ASSERT_EQ(::chdir(nativePath("elsewhere").c_str()), 0);
  const std::string templates = GetPathFolder(PATH_TEMPLATE, true);
  ASSERT_EQ(::chdir(oldCwd.c_str()), 0);
  EXPECT_EQ(templates, programDir() + "Templates\\");
  EXPECT_TRUE(folderExists("Templates"));
  EXPECT_FALSE(folderExists("elsewhere/Templates"));
  EXPECT_FALSE(folderExists("GONE"));

  // An entry whose default is the program folder: that folder, also stored.
  UsePaths("PATH_FONTPOF=MISSING\\\r\n");
  EXPECT_EQ(GetPathFolder(PATH_FONTPOF, true), programDir());
  EXPECT_EQ(stored(PATH_FONTPOF), "");  // the program folder, relative to INSTALL_DIR
  EXPECT_EQ(GetPathFolder(PATH_FONTPOF, false), programDir());
}

TEST_F(FoldersTest, TheDrawingFolderIsTheUsersDocumentsFolderUntilOneIsChosen) {
  // This fixture's documents folder lies in the test's own folder.
  const std::string documents = programDir() + "Documents\\";
  UsePaths("");
  ASSERT_FALSE(folderExists("Documents"));
  EXPECT_EQ(GetPathFolder(PATH_DRAWING, false), documents);
  EXPECT_TRUE(folderExists("Documents"));  // made on first use
  EXPECT_EQ(GetPathFolder(PATH_DRAWING, true), documents);
  EXPECT_EQ(stored(PATH_DRAWING), "");  // nothing chosen yet
  // Other entries without a value still resolve to the installation folder.
  EXPECT_EQ(GetPathFolder(PATH_TEMPLATE, false), programDir());

  // A chosen folder wins; when it is gone, the documents folder stands in.
  UsePaths("PATH_DRAWING=PLANS\\\r\n");
  EXPECT_EQ(GetPathFolder(PATH_DRAWING, false), programDir() + "PLANS\\");
  EXPECT_EQ(GetPathFolder(PATH_DRAWING, true), documents);
  EXPECT_FALSE(folderExists("Drawings"));
}

TEST_F(FoldersTest, TheDocumentsFolderIsBelowTheHomeFolder) {
  // The system's answer, with a home of the test's own and no desktop
  // folder settings.
  const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QByteArray::fromStdString(programDirNative()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(nativePath("config")));
  SetUserDocumentsFolder("");
  const std::string docs = UserDocumentsFolder();
  qputenv("HOME", home);
  if (config.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", config);
  EXPECT_EQ(docs, programDir() + "Documents\\");
}

TEST_F(FoldersTest, CreateMissingFoldersSwitch) {
  UsePaths("PATH_SYMBOL=SUB\\DEEP\\\r\n[General]\r\nCreate Missing Folders=TRUE\r\n");
  EXPECT_EQ(GetPathFolder(PATH_SYMBOL, true), programDir() + "SUB\\DEEP\\");
  EXPECT_TRUE(folderExists("SUB/DEEP"));

  // A file in the way: the program folder.
  writeFile("BLOCK", "x");
  UsePaths("PATH_SYMBOL=BLOCK\\X\\\r\n[General]\r\nCreate Missing Folders=TRUE\r\n");
  EXPECT_EQ(GetPathFolder(PATH_SYMBOL, true), ExeFolder());
}

TEST_F(FoldersTest, SetPathFolderStoresUpperCaseRelativeToInstallDir) {
  UsePaths("");
  SetPathFolder(programDir() + "Sym\\Doors", PATH_SYMBOL, true);
  EXPECT_EQ(stored(PATH_SYMBOL), "SYM\\DOORS\\");
  SetPathFolder(programDir() + "Drawings\\plan.aec", PATH_DRAWING, false);
  EXPECT_EQ(stored(PATH_DRAWING), "DRAWINGS\\");
  SetPathFolder("d:\\Other\\Place\\", PATH_XREF, true);
  EXPECT_EQ(stored(PATH_XREF), "D:\\OTHER\\PLACE\\");
  SetPathFolder("\\\\srv\\share\\a.ksf", PATH_SYM_INSERT, false);
  EXPECT_EQ(stored(PATH_SYM_INSERT), "\\\\SRV\\SHARE\\");
  SetPathFolder("\\opt\\data", PATH_DXF, true);
  EXPECT_EQ(stored(PATH_DXF), "\\OPT\\DATA\\");

  // Relative texts and names without a folder store nothing.
  SetPathFolder("SYMBOLS\\", PATH_LAYER, true);
  SetPathFolder("C:plan.aec", PATH_LAYER, false);
  EXPECT_FALSE(Ini_KeyExists("Paths", "PATH_LAYER"));

  // The installation folder itself is never made relative.
  SetPathFolder(programDir() + "inner", INSTALL_DIR, true);
  EXPECT_EQ(stored(INSTALL_DIR), AnsiUpperCase(programDir() + "inner\\"));
}

TEST_F(FoldersTest, PathOperations) {
  EXPECT_EQ(PathToRelative("C:\\KRVN\\Sym\\", "C:\\krvn\\"), "Sym\\");
  EXPECT_EQ(PathToRelative(" C:/KRVN/Sym ", "C:\\KRVN"), "Sym\\");
  EXPECT_EQ(PathToRelative("C:\\KRVN2\\X", "C:\\KRVN"), "C:\\KRVN2\\X\\");
  EXPECT_EQ(PathToRelative("C:\\KRVN\\", "C:\\KRVN\\"), "");
  EXPECT_EQ(PathToRelative("\\opt\\data", "\\home\\krvn\\"), "\\opt\\data\\");
  EXPECT_EQ(PathToRelative("", "C:\\KRVN\\"), "");

  EXPECT_EQ(PathToAbsolute("", "C:\\KRVN\\"), "C:\\KRVN\\");
  EXPECT_EQ(PathToAbsolute(" Sym/Doors ", "C:\\KRVN\\"), "C:\\KRVN\\Sym\\Doors\\");
  EXPECT_EQ(PathToAbsolute("D:\\Data", "C:\\KRVN\\"), "D:\\Data\\");
  EXPECT_EQ(PathToAbsolute("\\\\srv\\s", "C:\\KRVN\\"), "\\\\srv\\s\\");
  EXPECT_EQ(PathToAbsolute("\\opt\\x", "C:\\KRVN\\"), "\\opt\\x\\");

  EXPECT_EQ(PathJoinIfRel("C:\\F\\", "  a.txt "), "C:\\F\\a.txt");
  EXPECT_EQ(PathJoinIfRel("C:\\F\\", "D:\\b.txt"), "D:\\b.txt");
  EXPECT_EQ(PathJoinIfRel("C:\\F\\", "\\\\s\\b.txt"), "\\\\s\\b.txt");
  EXPECT_EQ(PathJoinIfRel("C:\\F\\", "   "), "");

  EXPECT_EQ(StripPathPrefix("C:\\KRVN\\", "c:\\krvn\\Sym\\a.ksf"), "Sym\\a.ksf");
  EXPECT_EQ(StripPathPrefix("C:\\KRVN\\", "D:\\a.ksf"), "D:\\a.ksf");

  UsePaths("PATH_SYMBOL=SYMBOLS\\\r\n");
  fs::create_directory(nativePath("symbols"));
  EXPECT_EQ(PathInFolder(PATH_SYMBOL, "door.ksf"), programDir() + "SYMBOLS\\door.ksf");
  EXPECT_EQ(PathInFolder(PATH_SYMBOL, "D:\\door.ksf"), "D:\\door.ksf");
  EXPECT_EQ(PathRelToFolder(PATH_SYMBOL, AnsiUpperCase(programDir()) + "symbols\\door.ksf"), "door.ksf");
}

TEST_F(FoldersTest, UniqueFileInFolderCountsOn) {
  UsePaths("PATH_DRAWING=DWG\\\r\n");
  writeFile("DWG/PLAN01.X", "");
  writeFile("DWG/PLAN02.X", "");
  const std::string folder = programDir() + "DWG\\";
  EXPECT_EQ(UniqueFileInFolder(PATH_DRAWING, "C:\\Somewhere\\PLAN.X", true), folder + "PLAN03.X");
  EXPECT_EQ(UniqueFileInFolder(PATH_DRAWING, "C:\\Somewhere\\PLAN.X", false), folder + "PLAN.X");
  EXPECT_EQ(UniqueFileInFolder(PATH_DRAWING, "NOTE", true), folder + "NOTE01");
}

TEST_F(FoldersTest, ForceFolder) {
  EXPECT_TRUE(ForceFolder(""));
  EXPECT_TRUE(ForceFolder(programDir() + "a\\b\\c\\"));
  EXPECT_TRUE(folderExists("a/b/c"));
  EXPECT_TRUE(ForceFolder(programDir() + "a\\b\\c"));  // exists already
  writeFile("file", "x");
  EXPECT_FALSE(ForceFolder(programDir() + "file\\sub\\"));
  // A server or share is never made on the local disk.
  EXPECT_FALSE(ForceFolder("\\\\NO-SUCH-KRVN-SERVER\\SHARE\\"));
  EXPECT_FALSE(fs::exists("/NO-SUCH-KRVN-SERVER"));
}

TEST_F(FoldersTest, FileWritableAsksOnlyWhenToldTo) {
  const std::string fresh = programDir() + "fresh.txt";
  EXPECT_TRUE(FileWritable(fresh, false));
  EXPECT_TRUE(FileWritable(fresh, true));
  EXPECT_FALSE(fs::exists(nativePath("fresh.txt")));  // no file left behind
  EXPECT_TRUE(dialogs.empty());

  writeFile("old.txt", "keep");
  const std::string old = programDir() + "old.txt";
  EXPECT_TRUE(FileWritable(old, false));
  EXPECT_TRUE(dialogs.empty());
  dialogAnswers = {platform::kMrNo, platform::kMrYes};
  EXPECT_FALSE(FileWritable(old, true));
  EXPECT_TRUE(FileWritable(old, true));
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].text, msg_get(2670) + "\n" + msg_get(2671));
  EXPECT_EQ(dialogs[0].kind, 0);
  EXPECT_EQ(dialogs[0].buttons, 3);
  EXPECT_EQ(readFile("old.txt"), "keep");

  dialogs.clear();
  const std::string nowhere = programDir() + "no folder\\x.txt";
  EXPECT_FALSE(FileWritable(nowhere, false));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(FileWritable(nowhere, true));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, msg_get(2830));
  EXPECT_EQ(dialogs[0].kind, 1);
  EXPECT_EQ(dialogs[0].buttons, platform::kMbOK);
  EXPECT_FALSE(FileWritable(programDir(), false));  // a folder
}

TEST_F(FoldersTest, ReadableReadOnlyAndRecycle) {
  const std::string missing = programDir() + "missing.txt";
  EXPECT_TRUE(FileIsReadOnly(missing));
  EXPECT_FALSE(FileReadable(missing));
  EXPECT_FALSE(FileReadable(programDir()));
  writeFile("here.txt", "x");
  EXPECT_TRUE(FileReadable(programDir() + "HERE.TXT"));
  EXPECT_FALSE(RecycleFile(missing));

  // The trash of a home of our own, so that the test leaves nothing behind.
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const std::string saved = oldXdg ? oldXdg : "";
  fs::create_directories(nativePath("home/.local/share"));
  ::setenv("XDG_DATA_HOME", nativePath("home/.local/share").c_str(), 1);
  const bool recycled = RecycleFile(programDir() + "here.txt");
  if (oldXdg)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(recycled);
  EXPECT_FALSE(fs::exists(nativePath("here.txt")));
}

TEST_F(FoldersTest, ExtensionTests) {
  const std::string sym = msg_get(4145);
  ASSERT_FALSE(sym.empty());
  EXPECT_TRUE(IsPreviewFileExt(sym, true));
  EXPECT_TRUE(IsPreviewFileExt(AnsiUpperCase(sym.substr(1)), false));
  EXPECT_TRUE(IsPreviewFileExt(msg_get(15), true));
  EXPECT_TRUE(IsPreviewFileExt(msg_get(2853), true));
  EXPECT_FALSE(IsPreviewFileExt(".txt", true));
  EXPECT_FALSE(IsPreviewFileExt("", true));

  EXPECT_TRUE(IsAecFileExt(".aec", true));
  EXPECT_TRUE(IsAecFileExt("AEC", false));
  EXPECT_TRUE(IsAecFileExt(AnsiUpperCase(msg_get(4068)), false));
  EXPECT_TRUE(IsAecFileExt("." + msg_get(4068), true));
  EXPECT_FALSE(IsAecFileExt("AEC", true));  // no dot although one was promised

  EXPECT_TRUE(IsO2cExt(".O2C", true));
  EXPECT_TRUE(IsO2cExt("aco", false));
  EXPECT_FALSE(IsO2cExt(".o2", true));
  EXPECT_TRUE(IsIniExt("INI", false));
  EXPECT_FALSE(IsIniExt(".gui", true));
}

TEST_F(FoldersTest, StartupUpgradesTheSupportFolders) {
  UsePaths("PATH_PALETTES=MY PALETTES\\\r\n");
  fs::create_directory(nativePath("MY PALETTES"));
  StartupFolders();
  EXPECT_EQ(stored(PATH_SUPPORT), "SUPPORT FILES\\");
  EXPECT_EQ(stored(PATH_DEFAULTS), "SUPPORT FILES\\PROGRAM DEFAULTS\\");
  EXPECT_EQ(stored(PATH_MESSAGES_LABELS_MENU), "SUPPORT FILES\\MESSAGES AND LABELS\\");
  EXPECT_EQ(stored(PATH_PALETTES), "MY PALETTES\\");  // already elsewhere: kept
  EXPECT_EQ(stored(PATH_LUMBRIX), "LUMBRIX\\");
  EXPECT_EQ(stored(PATH_GUI_FILES), "SUPPORT FILES\\");
  EXPECT_EQ(stored(PATH_LAYOUT), "LAYOUT\\");
  EXPECT_TRUE(folderExists("Lumbrix"));
  EXPECT_TRUE(folderExists("Layout"));
  EXPECT_TRUE(folderExists("Support Files/Program Defaults"));

  // Upper-cased stored names reach the real files of the program folder.
  const std::string install = GetPathFolder(INSTALL_DIR, false);
  EXPECT_TRUE(platform::FileExists(
      PathJoinIfRel(install, "SUPPORT FILES\\MESSAGES AND LABELS\\krvnwin.msg")));
  EXPECT_TRUE(platform::FileExists(GetPathFolder(PATH_MESSAGES_LABELS_MENU, true) + "KRVNWIN.MSG"));
  EXPECT_EQ(msg_reload(), 0);
}

TEST_F(FoldersTest, StartupFromAFreshMainIniFile) {
  // What the shell's start-up check does on a first run: the program folder
  // becomes INSTALL_DIR, then the support folders are stored below it.
  writeFile("KRVNWIN.Ini", "[General]\r\nLogging=1\r\n");
  ResetGlobalState();
  SetProgramFolder(programDir());
  StartupFolders();
  EXPECT_EQ(stored(INSTALL_DIR), AnsiUpperCase(programDir()));
  EXPECT_EQ(stored(PATH_MESSAGES_LABELS_MENU), "SUPPORT FILES\\MESSAGES AND LABELS\\");
  EXPECT_EQ(msg_load(), 0);
  EXPECT_GT(MainMessageCount(), 4145u);
}

TEST_F(FoldersTest, AnInstallDirNamingAnotherFolderGivesWayToTheProgramFolder) {
  // The INI of a copied program folder still names the folder it came from:
  // the support folders are taken below the folder the program runs from.
  const std::string other = programDir() + "ORIGINAL\\";
  fs::create_directories(nativePath("ORIGINAL/Support Files/Messages and Labels"));
  writeFile("KRVNWIN.Ini", "[Paths]\r\nINSTALL_DIR=" + other + "\r\n");
  ResetGlobalState();
  SetProgramFolder(programDir());
  StartupFolders();
  EXPECT_TRUE(SameTextIgnoringCase(GetPathFolder(PATH_MESSAGES_LABELS_MENU, false),
                                   programDir() + "Support Files\\Messages and Labels\\"))
      << GetPathFolder(PATH_MESSAGES_LABELS_MENU, false);
}

}  // namespace
}  // namespace krvn
