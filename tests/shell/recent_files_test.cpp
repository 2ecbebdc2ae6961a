// The recent-file and recent-folder submenus and the macro tool box, with
// the real main window and drawing windows: the lists as opening and saving
// change them, the INI sections they come from and go to, and the ToolBox
// menu built from its section.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <filesystem>

#include "shell/command_states.h"
#include "commands/dialog_commands.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "files/open_drawing.h"
#include "platform/dialogs.h"
#include "database/address_space.h"
#include "database/upcalls.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/save_drawing.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "commands/drawing_context.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"
#include "shell/recent_files.h"
#include "shell/shell_open.h"
#include "shell/shell_test.h"
#include "shell/toolbox_menu.h"

namespace krvn {
namespace {

using Entries = std::vector<std::string>;

TEST(RecentListTest, PuttingANameHeadsTheListOnceAndKeepsItsLength) {
  struct Case {
    const char* what;
    Entries before;
    std::string name;
    int limit;
    Entries after;
  };
  const Case cases[] = {
      {"third moves to the top", {"a", "b", "c", "d"}, "c", 4, {"c", "a", "b", "d"}},
      {"letter case does not matter", {"X:\\A.KVD", "X:\\B.KVD", "X:\\C.KVD", ""}, "x:\\c.kvd", 4,
       {"x:\\c.kvd", "X:\\A.KVD", "X:\\B.KVD", ""}},
      {"a new name pushes the last out", {"a", "b", "c", "d"}, "e", 4, {"e", "a", "b", "c"}},
      {"the first stays first", {"a", "b", "", ""}, "A", 4, {"A", "b", "", ""}},
      {"padded to the limit", {}, "a", 3, {"a", "", ""}},
      {"every copy goes", {"a", "A", "b", "a"}, "a", 4, {"a", "b", "", ""}},
  };
  for (const Case& c : cases) {
    Entries list = c.before;
    PutRecentEntry(list, c.name, c.limit);
    EXPECT_EQ(list, c.after) << c.what;
  }
}

class RecentFilesTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeSupportFiles();
    writeDrawingDefaults();
    RegisterDrawingContext();
    RegisterDrawingWindowContext();
    RegisterCommandStates();
    InstallDrawingWindowServices();
  }
  void TearDown() override {
    closeMain();
    RemoveDrawingWindowServices();
    FreeFileCompressor();
    ShellTest::TearDown();
  }
  void openMain() {
    main = std::make_unique<TfTalvex>();
    main->show();
  }
  void closeMain() {
    for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
    main.reset();
  }
  // A saved empty drawing on disk, with no window.
  void makeDrawingFile(const std::string& name) {
    ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
    TKVAddrSpace* space = ActiveAddrSpace();
    ASSERT_TRUE(FlushDrawing(false));
    ASSERT_EQ(WriteDrawingFile(name, space->fileName, false), 1);
    addrSpcClose(space, false, true);
    SetActiveAddrSpace(nullptr);
    delete space;
  }
  QAction* item(const char* name) const { return main->FindMenuItem(name, false); }
  // The captions of the submenu's items that show.
  static Entries shown(QAction* submenu) {
    Entries out;
    for (QAction* a : submenu->menu()->actions())
      if (a->isVisible()) out.push_back(platform::QStringToCp1252(a->text()));
    return out;
  }

  std::unique_ptr<TfTalvex> main;
};

TEST_F(RecentFilesTest, OpeningTheThirdMovesItToTheTopAndTheListKeepsItsLength) {
  for (const char* n : {"A.kvd", "B.kvd", "C.kvd"}) makeDrawingFile(path(n));
  // Written as the user's INI may hold it: a name twice, in another case.
  Write_Ini_String(kRecentFileSection, "FILE1", path("A.kvd"));
  Write_Ini_String(kRecentFileSection, "FILE2", path("B.kvd"));
  Write_Ini_String(kRecentFileSection, "FILE3", path("C.kvd"));
  Write_Ini_String(kRecentFileSection, "FILE4", path("a.KVD"));
  Entries desktop;
  DesktopLauncher launcher;
  launcher.addRecentDocument = [&](const std::string& file) { desktop.push_back(file); };
  SetDesktopLauncher(launcher);
  openMain();
  ASSERT_EQ(RecentFiles(), (Entries{path("A.kvd"), path("B.kvd"), path("C.kvd"), ""}));
  EXPECT_EQ(shown(RecentFileSubmenu()).size(), 3u);

  // The third entry, chosen from the submenu, opens under a name that
  // differs only in letter case.
  ASSERT_TRUE(OpenIfExists(path("c.KVD"), true));
  ASSERT_EQ(DrawingWindows().size(), 1u);
  const std::string opened = DrawingWindows().front()->Caption();
  EXPECT_TRUE(SameTextIgnoringCase(opened, path("C.kvd"))) << opened;
  EXPECT_EQ(RecentFiles(), (Entries{opened, path("A.kvd"), path("B.kvd"), ""}));
  EXPECT_EQ(RecentFolders().front(), programDir());
  EXPECT_EQ(desktop, Entries{opened});  // the desktop's recent documents too

  // Saving names the drawing again; the list still holds it once.
  ASSERT_EQ(SaveDrawing(false), 1);
  EXPECT_EQ(RecentFiles().size(), 4u);
  EXPECT_EQ(RecentFiles()[1], path("A.kvd"));

  // The lists reach the INI when the main window goes, the empty place too.
  closeMain();
  EXPECT_TRUE(SameTextIgnoringCase(Read_Ini_String(kRecentFileSection, "FILE1"), path("C.kvd")));
  EXPECT_EQ(Read_Ini_String(kRecentFileSection, "FILE2"), path("A.kvd"));
  EXPECT_TRUE(Ini_KeyExists(kRecentFileSection, "FILE4"));
  EXPECT_EQ(Read_Ini_String(kRecentFileSection, "FILE4"), "");
  EXPECT_EQ(Read_Ini_String(kRecentFolderSection, "DIR1"), programDir());
}

TEST_F(RecentFilesTest, AMaxOutsideTheMenusRoomIsReadAsTheDefault) {
  struct Case {
    const char* max;  // nullptr: no key
    int places;
  };
  const Case cases[] = {{nullptr, 4}, {"6", 6},   {"1", 1},       {"30", 30}, {"0", 4},
                        {"-3", 4},    {"31", 4}, {"2000000000", 4}, {"many", 4}};
  for (const Case& c : cases) {
    if (c.max) Write_Ini_String(kRecentFileSection, "Max", c.max);
    else Ini_DeleteKey(kRecentFileSection, "Max");
    EXPECT_EQ(RecentPlaces(kRecentFileSection), c.places) << (c.max ? c.max : "none");
  }
  // The submenu has one item per place.
  Write_Ini_String(kRecentFileSection, "Max", "100000");
  Write_Ini_String(kRecentFolderSection, "Max", "2");
  openMain();
  EXPECT_EQ(RecentFileSubmenu()->menu()->actions().size(), 4);
  EXPECT_EQ(RecentFolderSubmenu()->menu()->actions().size(), 2);
  EXPECT_EQ(RecentFiles().size(), 4u);
}

TEST_F(RecentFilesTest, TheSubmenusFollowTheMenuModeAndGoneFilesShowDisabled) {
  makeDrawingFile(path("Here.kvd"));
  Write_Ini_String(kRecentFileSection, "FILE1", path("Gone.kvd"));
  Write_Ini_String(kRecentFileSection, "FILE2", path("Here.kvd"));
  Write_Ini_String(kRecentFolderSection, "DIR1", path("Nowhere\\"));
  writeFile("Later/x", "");
  Write_Ini_String(kRecentFolderSection, "DIR2", path("Later\\"));
  openMain();
  QAction* files = RecentFileSubmenu();
  QAction* folders = RecentFolderSubmenu();
  ASSERT_NE(files, nullptr);
  QMenu* start = item("mStartFile")->menu();
  EXPECT_EQ(start->actions().indexOf(files), 2);
  EXPECT_EQ(start->actions().indexOf(folders), 3);
  EXPECT_FALSE(files->text().isEmpty());
  EXPECT_NE(files->text(), folders->text());

  const QList<QAction*> entries = files->menu()->actions();
  EXPECT_FALSE(entries[0]->isEnabled());  // its file is gone
  EXPECT_TRUE(entries[1]->isEnabled());
  EXPECT_FALSE(entries[2]->isVisible());
  EXPECT_TRUE(files->isEnabled());
  EXPECT_FALSE(folders->menu()->actions()[0]->isEnabled());

  main->SetMenuMode(kMenuModeDrawing);
  QMenu* file = item("mFile")->menu();
  EXPECT_EQ(file->actions().indexOf(files), 2);
  EXPECT_EQ(file->actions().indexOf(folders), 3);
  EXPECT_EQ(start->actions().indexOf(files), -1);
  main->SetMenuMode(kMenuModeStartup);
  EXPECT_EQ(start->actions().indexOf(files), 2);
  EXPECT_EQ(file->actions().indexOf(folders), -1);

  // A folder that has gone since the list showed is reported, and nothing
  // opens.
  QAction* later = folders->menu()->actions()[1];
  ASSERT_TRUE(later->isEnabled());
  std::filesystem::remove_all(nativePath("Later"));
  dialogs.clear();
  later->trigger();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtWarning);
  EXPECT_TRUE(DrawingWindows().empty());
  // A file entry opens its drawing.
  entries[1]->trigger();
  ASSERT_EQ(DrawingWindows().size(), 1u);
  EXPECT_EQ(RecentFiles().front(), DrawingWindows().front()->Caption());
}

TEST_F(RecentFilesTest, AnEmptyListShowsADisabledSubmenuAndANewDrawingIsNotListed) {
  openMain();
  EXPECT_FALSE(RecentFileSubmenu()->isEnabled());
  EXPECT_TRUE(shown(RecentFileSubmenu()).empty());
  // A drawing that has no file yet is not a recent file.
  OpenDrawing(path("Unsaved.kvd"), "", true, false);
  ASSERT_EQ(DrawingWindows().size(), 1u);
  EXPECT_EQ(RecentFiles(), (Entries{"", "", "", ""}));
}

class ToolBoxTest : public RecentFilesTest {
 protected:
  Entries macroCaptions() const {
    Entries out;
    const QList<QAction*> items = item("mToolBox")->menu()->actions();
    for (qsizetype i = 2; i < items.size(); ++i) out.push_back(platform::QStringToCp1252(items[i]->text()));
    return out;
  }
};

TEST_F(ToolBoxTest, OneDigitKeysAreRewrittenWithTwoDigitKeysInTheirOrder) {
  for (int i = 1; i <= 12; ++i)
    Write_Ini_String(kToolBoxSection, "MCR_" + std::to_string(i), path("Macros\\M" + std::to_string(i) + ".mcr"));
  openMain();
  const auto ini = OpenMainIni();
  const Entries keys = ini->ReadSection(kToolBoxSection);
  Entries expected;
  for (int i = 1; i <= 12; ++i) expected.push_back(ToolBoxKey(i));
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(expected[0], "MCR_01");
  EXPECT_EQ(expected[9], "MCR_10");
  for (int i = 1; i <= 12; ++i)
    EXPECT_EQ(ini->ReadString(kToolBoxSection, ToolBoxKey(i), ""), path("Macros\\M" + std::to_string(i) + ".mcr"));
  const Entries captions = macroCaptions();
  ASSERT_EQ(captions.size(), 12u);
  EXPECT_EQ(captions.front(), "M1");
  EXPECT_EQ(captions.back(), "M12");
}

TEST_F(ToolBoxTest, FortyFiveMacrosMakeThreeColumnsAndARebuildListsTheSectionAgain) {
  for (int i = 1; i <= 45; ++i) Write_Ini_String(kToolBoxSection, ToolBoxKey(i), path("m" + std::to_string(i) + ".mcr"));
  Write_Ini_String(kToolBoxSection, "MCR_46", "");  // an empty value is no entry
  openMain();
  const QList<QAction*> items = item("mToolBox")->menu()->actions();
  ASSERT_EQ(items.size(), 2 + 45);
  EXPECT_EQ(items[0]->objectName(), QStringLiteral("mToolBoxConfigure"));
  for (int n = 1; n <= 45; ++n) {
    QAction* a = items[1 + n];
    EXPECT_EQ(a->objectName().toStdString(), "Macro_" + std::to_string(n));
    EXPECT_EQ(a->property("barBreak").toBool(), n == 20 || n == 40) << n;
    EXPECT_EQ(platform::QStringToCp1252(a->property("hint").toString()), path("m" + std::to_string(n) + ".mcr"));
  }
  Ini_EraseSection(kToolBoxSection);
  Write_Ini_String(kToolBoxSection, ToolBoxKey(1), path("Only.mcr"));
  RebuildToolboxMenu();
  EXPECT_EQ(macroCaptions(), Entries{"Only"});
}

TEST_F(ToolBoxTest, AMacroRunsThroughTheRunCommandOnlyWhenItsFileExists) {
  writeFile("Run.mcr", "");
  Write_Ini_String(kToolBoxSection, ToolBoxKey(1), path("Missing.mcr"));
  Write_Ini_String(kToolBoxSection, ToolBoxKey(2), path("Run.mcr"));
  openMain();
  SetKeyInputTarget(&target);
  int32_t pendingAtKey = 0;
  target.onKey = [&](int32_t) { pendingAtKey = pending_cmd; };
  item("Macro_1")->trigger();
  EXPECT_TRUE(target.codes.empty());
  EXPECT_TRUE(PendingMacros().empty());
  // While a macro runs, a click does nothing either.
  struct Running : MacroHooks {
    bool MacroRunning() override { return true; }
  } running;
  SetMacroHooks(&running);
  item("Macro_2")->trigger();
  SetMacroHooks(nullptr);
  EXPECT_TRUE(target.codes.empty());
  EXPECT_TRUE(PendingMacros().empty());

  item("Macro_2")->trigger();
  EXPECT_EQ(target.codes, std::vector<int32_t>{kMacroRunKey});
  EXPECT_EQ(pendingAtKey, kMacroRunCommand);
  EXPECT_EQ(pending_cmd, 0);
  EXPECT_EQ(PendingMacros(), Entries{path("Run.mcr")});
  EXPECT_TRUE(MacroRunRequested());
  // The run command holds ten names at most.
  for (int i = 0; i < 12; ++i) PushPendingMacro("x");
  EXPECT_EQ(PendingMacros().size(), kPendingMacroLimit);
}

}  // namespace
}  // namespace krvn
