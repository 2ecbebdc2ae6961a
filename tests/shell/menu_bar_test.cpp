// The menu bar as a user meets it: the shipped caption file, the real main
// window with a drawing window, the command states registered as at
// start-up.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands/command_state.h"
#include "shell/command_states.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/short_strings.h"
#include "files/file_compressor.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "commands/drawing_context.h"
#include "shell/drawing_windows.h"
#include "shell/file_commands.h"
#include "database/attributes.h"
#include "database/views.h"
#include "shell/main_window.h"
#include "shell/shell_test.h"

namespace krvn {
namespace {

namespace fs = std::filesystem;

class MenuBarTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetKeyInputTarget(nullptr);
    writeSupportFiles();
    std::ifstream shipped(fixturePath("../../support/Support Files/Messages and Labels/KRVNWIN.MNU"),
                          std::ios::binary);
    ASSERT_TRUE(shipped);
    writeFile("Support Files/Messages and Labels/KRVNWIN.MNU",
              std::string(std::istreambuf_iterator<char>(shipped), {}));
    writeDrawingDefaults();
    RegisterDrawingContext();
    RegisterDrawingWindowContext();
    RegisterCommandStates();
    InstallDrawingWindowServices();
    main = std::make_unique<TfTalvex>();
    main->show();
  }
  void TearDown() override {
    SetDrawingFileDialogHandler(nullptr);
    for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
    main.reset();
    RemoveDrawingWindowServices();
    FreeFileCompressor();
    ShellTest::TearDown();
  }
  TDrawform* NewDrawing(const std::string& name) {
    OpenDrawing(name, "", true, false);
    return FindDrawingWindow(name);
  }
  QAction* Item(const char* name) const { return main->FindMenuItem(name, false); }
  // Opens a top-level menu as the user does, which runs its refresh.
  void Open(const char* name) const { Q_EMIT Item(name)->menu()->aboutToShow(); }
  // Every item below the visible top-level menus, the top-level ones too.
  std::vector<QAction*> VisibleItems() const {
    std::vector<QAction*> items, stack;
    for (QAction* top : main->KorvaneMenu()->actions())
      if (top->isVisible()) stack.push_back(top);
    while (!stack.empty()) {
      QAction* a = stack.back();
      stack.pop_back();
      items.push_back(a);
      if (QMenu* m = a->menu())
        for (QAction* child : m->actions()) stack.push_back(child);
    }
    return items;
  }

  std::unique_ptr<TfTalvex> main;
};

TEST_F(MenuBarTest, EveryItemShowsItsCaptionNeverItsName) {
  ASSERT_NE(NewDrawing(path("Captions.kvd")), nullptr);
  for (const int mode : {kMenuModeStartup, kMenuModeDrawing}) {
    main->SetMenuMode(mode);
    for (QAction* a : VisibleItems()) {
      // Hidden items (the empty places of the recent lists) show nothing.
      if (a->isSeparator() || !a->isVisible()) continue;
      const std::string name = a->objectName().toStdString();
      EXPECT_FALSE(a->text().isEmpty()) << name;
      EXPECT_NE(a->text().toStdString(), name) << "mode " << mode;
    }
  }
  // The captions come from their lines of the caption file.
  EXPECT_EQ(Item("mLine")->text().toStdString(), "&Line");
  EXPECT_EQ(Item("mSearchReplace")->text().toStdString(), "Searc&h and Replace...");
}

TEST_F(MenuBarTest, EveryMenuOfTheBarOpensInDrawingMode) {
  ASSERT_NE(NewDrawing(path("Menus.kvd")), nullptr);
  ASSERT_EQ(main->MenuMode(), kMenuModeDrawing);
  int opened = 0;
  for (QAction* top : main->KorvaneMenu()->actions()) {
    if (!top->isVisible()) continue;
    QMenu* menu = top->menu();
    ASSERT_NE(menu, nullptr) << top->objectName().toStdString();
    menu->popup(main->mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(menu->isVisible()) << top->objectName().toStdString();
    int shown = 0;
    for (QAction* a : menu->actions()) shown += a->isVisible() && !a->isSeparator();
    EXPECT_GT(shown, 0) << top->objectName().toStdString();
    menu->hide();
    ++opened;
  }
  EXPECT_EQ(opened, 9);
  // Every submenu has items too; the add-on documents' only when there are
  // documents, which there are not here.
  for (QAction* a : VisibleItems()) {
    if (a->menu() && a->objectName() != QLatin1String("mHelpAddOn")) {
      EXPECT_FALSE(a->menu()->actions().isEmpty()) << a->objectName().toStdString();
    }
  }
  EXPECT_FALSE(Item("mHelpAddOn")->isEnabled());
}

TEST_F(MenuBarTest, ItemsWhoseCommandHasNotLandedAreDisabled) {
  ASSERT_NE(NewDrawing(path("Landed.kvd")), nullptr);
  for (const char* top : {"mFile", "mEdit", "mView", "mInsert", "mCreate", "mTools", "mToolBox", "mWindow",
                          "mHelp"})
    Open(top);
  struct Case {
    const char* item;
    bool enabled;
  };
  const Case cases[] = {
      {"mWindowIn", true},           // the zoom window
      {"mTextDisplay", true},        // a display switch of the key handler
      {"mKnockOutDisplay", true},
      {"mWalls", true},              // the wall-entry toggle
      {"mHelpAbout", true},
      {"mIdentify", true},           // the Identify command
      {"mOrthomode", false},         // codes the key handler has no command for
      {"mSnap_Grid", false},
      {"mShowKnockOutBorders", false},
      {"mInputRelPolar", true},      // the input styles
      {"mPalette", true},            // the palette and colour table dialogs
      {"mTbl", true},
      {"mHelpKorvane", true},        // the help documents
      {"mToolBoxConfigure", true},   // the configuration dialog's Toolbox page
      {"mWindowCascade", false},     // one child window: nothing to arrange
  };
  for (const Case& c : cases) EXPECT_EQ(Item(c.item)->isEnabled(), c.enabled) << c.item;
  // A second drawing gives the Window menu something to arrange.
  ASSERT_NE(NewDrawing(path("Second.kvd")), nullptr);
  Open("mWindow");
  EXPECT_TRUE(Item("mWindowCascade")->isEnabled());
  TDrawform* before = ActiveDrawingWindow();
  Item("mWindowNext")->trigger();
  EXPECT_NE(ActiveDrawingWindow(), before);
}

TEST_F(MenuBarTest, ADisplaySwitchOfTheViewMenuTogglesItsSettingAndItsTick) {
  ASSERT_NE(NewDrawing(path("Weights.kvd")), nullptr);
  Open("mView");
  for (const char* name : {"mTextDisplay", "mHatchDisplay", "mLineWeightDisplay", "mLinetypeDisplay",
                           "mDimensionTextDisplay", "mSolidFillDisplay", "mBitmapDisplay", "mKnockOutDisplay"})
    EXPECT_TRUE(Item(name)->isEnabled()) << name;
  const bool shown = SavevarLineWeightsShown();
  QAction* weights = Item("mLineWeightDisplay");
  EXPECT_EQ(weights->isChecked(), shown);
  weights->trigger();
  EXPECT_EQ(SavevarLineWeightsShown(), !shown);
  Open("mView");
  EXPECT_EQ(weights->isChecked(), !shown);
  weights->trigger();
  EXPECT_EQ(SavevarLineWeightsShown(), shown);
  // The walls item switches wall entry the same way.
  const int32_t mode = Savevar.Get<int32_t>(628);
  Item("mWalls")->trigger();
  EXPECT_NE(Savevar.Get<int32_t>(628), mode);
  Open("mView");
  EXPECT_EQ(Item("mWalls")->isChecked(), Savevar.Get<int32_t>(628) == 1);
}

TEST_F(MenuBarTest, NewOpenAndSaveStartInTheDrawingFolder) {
  const std::string documents = programDir() + "Documents\\";
  ASSERT_FALSE(platform::FolderExists(documents));
  std::vector<std::string> folders;
  std::string answer = documents + "House.kvd";
  SetDrawingFileDialogHandler([&](const DrawingFileDialog& d, std::vector<std::string>& names, int& index) {
    folders.push_back(d.folder);
    index = 1;
    names = {answer};
    return true;
  });
  Item("mStartNew")->trigger();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0], documents);  // made on first use, never the program folder
  EXPECT_TRUE(platform::FolderExists(documents));
  TDrawform* w = FindDrawingWindow(answer);
  ASSERT_NE(w, nullptr);
  // The drawing's in-use file lies beside it.
  EXPECT_TRUE(platform::FileExists(LockFileName(answer)));
  for (const auto& entry : fs::directory_iterator(programDirNative()))
    EXPECT_NE(entry.path().extension(), ".u$r") << entry.path();

  answer = documents + "House copy.kvd";
  Item("mSaveAs")->trigger();
  Item("mOpen")->trigger();
  ASSERT_EQ(folders.size(), 3u);
  // The New command stored the drawing's folder, as the folder table stores
  // folders: in capitals.
  EXPECT_TRUE(SameTextIgnoringCase(folders[1], documents)) << folders[1];
  EXPECT_TRUE(SameTextIgnoringCase(folders[2], documents)) << folders[2];
  EXPECT_TRUE(platform::FileExists(answer));
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// Plot layouts are those of a drawing imported from the interchange format
// (the drawing attribute "IMP_DWG") with a saved view marked as a sheet
// ("ACAD_SHEET" or "PSPC_VP"); the layout item waits for the outside layout
// program all the same.
TEST_F(MenuBarTest, PlotLayoutsNeedTheImportMarkAndASheetView) {
  ASSERT_NE(NewDrawing(path("Layouts.kvd")), nullptr);
  const auto addView = [](const char* name, const char* mark) {
    ViewRecord v;
    view_init(v);
    SetViewName(v, name);
    lgl_addr first = SvFirstView(), last = SvLastView();
    ASSERT_TRUE(view_new(v, first, last, false));
    SetSvFirstView(first);
    SetSvLastView(last);
    if (!mark) return;
    AtrRecord a;
    atr_init(a, kAtrLongString);
    SetAtrName(a, mark);
    lgl_addr atrFirst = v.atrFirst, atrLast = v.atrLast;
    ASSERT_TRUE(atr_linkto(a, ActiveAddrSpace(), atrFirst, atrLast));
    v.atrFirst = atrFirst;
    v.atrLast = atrLast;
    ASSERT_TRUE(view_update(v, false));
  };
  addView("PLAN", nullptr);
  addView("SHEET", "PSPC_VP");
  EXPECT_FALSE(DrawingHasPlotLayouts());  // not imported
  AtrRecord imported;
  atr_init(imported, kAtrLongString);
  SetAtrName(imported, "IMP_DWG");
  ASSERT_TRUE(atr_link2sys(imported));
  EXPECT_TRUE(DrawingHasPlotLayouts());
  Open("mFile");
  EXPECT_FALSE(Item("mLaunchLayout")->isEnabled());
}

}  // namespace
}  // namespace krvn
