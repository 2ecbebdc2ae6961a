#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "core/folders.h"
#include "core/message_lines.h"
#include "database/db_errors.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/edit_commands.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "shell/render_menu_actions.h"
#include "shell/shell_open.h"
#include "shell/shell_test.h"
#include "views3d/global_keys.h"

namespace krvn {
namespace {

class MenuTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeSupportFiles();
    std::string lines;
    for (int n = 1; n <= 374; ++n) lines += captions.count(n) ? captions.at(n) + "\r\n" : "\r\n";
    writeFile("Support Files/Messages and Labels/KRVNWIN.MNU", lines);
    window = std::make_unique<TfTalvex>();
  }
  void TearDown() override {
    window.reset();
    ShellTest::TearDown();
  }
  std::vector<std::string> visibleTopLevel() const {
    std::vector<std::string> out;
    for (QAction* a : window->KorvaneMenu()->actions())
      if (a->isVisible()) out.push_back(a->objectName().toStdString());
    return out;
  }

  std::map<int, std::string> captions = {
      {1, "&File"}, {2, "&New|Ctrl+N|Start a new drawing"}, {6, "|Ctrl+ S|"}, {20, "Exit"}, {48, "&View"}};
  std::unique_ptr<TfTalvex> window;
};

using Names = std::vector<std::string>;

TEST_F(MenuTest, CaptionLines) {
  window->SetMenuMode(kMenuModeDrawing);  // shortcuts only below the visible menus
  QAction* save = window->FindMenuItem("mSave", false);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->text().toStdString(), "mSave");
  EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_TRUE(save->statusTip().isEmpty());

  QAction* exit = window->FindMenuItem("mExit", false);
  EXPECT_EQ(exit->text().toStdString(), "Exit");
  EXPECT_TRUE(exit->shortcut().isEmpty());
  EXPECT_TRUE(exit->statusTip().isEmpty());

  QAction* newItem = window->FindMenuItem("MNEW", false);  // names ignore case
  ASSERT_TRUE(newItem);
  EXPECT_EQ(newItem->text().toStdString(), "&New");
  EXPECT_EQ(newItem->statusTip().toStdString(), "Start a new drawing");

  TMenuItemClass* m = MenuItems();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->CaptionOf(0), kCaptionDummyLine);
  EXPECT_EQ(m->CaptionOf(1), "&File");
  EXPECT_EQ(m->CaptionText(1), "File");
  EXPECT_EQ(m->CaptionOf(-1), "");
  EXPECT_EQ(m->CaptionOf(10000), "");
  // A line beyond the file: the component name.
  EXPECT_EQ(window->FindMenuItem("mStartRepair", false)->text().toStdString(), "mStartRepair");
}

TEST_F(MenuTest, FieldSplitting) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;  // caption, shortcut, hint with default "d"
  };
  const Case cases[] = {{"|Ctrl+ S|", {"d", "Ctrl+ S", "d"}},
                        {"Word", {"Word", "d", "d"}},
                        {"  a | b | c  ", {"a ", "b ", "c"}},
                        {"", {"d", "d", "d"}}};
  for (const Case& c : cases) {
    std::string rest = c.line;
    std::vector<std::string> got;
    for (int i = 0; i < 3; ++i) got.push_back(NextCaptionField(rest, '|', "d"));
    EXPECT_EQ(got, c.fields) << c.line;
  }
}

TEST_F(MenuTest, StartUpModeShowsTheStartUpMenusOnly) {
  EXPECT_EQ(window->MenuMode(), kMenuModeStartup);
  EXPECT_EQ(visibleTopLevel(), (Names{"mStartFile", "mStartupTools", "mStartUpHelp"}));
  window->SetMenuMode(kMenuModeDrawing);
  EXPECT_EQ(visibleTopLevel(), (Names{"mFile", "mEdit", "mView", "mInsert", "mCreate", "mTools", "mToolBox",
                                      "mWindow", "mHelp"}));
  window->SetMenuMode(kMenuModeShading);
  EXPECT_EQ(visibleTopLevel(), (Names{"mShaderFile", "mWindow", "mShaderHelp"}));
}

TEST_F(MenuTest, KeyCodeItemsDispatchTheirCode) {
  QAction* txtOut = window->FindMenuItem("mTxtOut", false);
  ASSERT_TRUE(txtOut);
  EXPECT_EQ(MenuTag(txtOut), 7104);
  txtOut->trigger();
  window->FindMenuItem("mViewParallel", false)->trigger();
  EXPECT_EQ(Copy(target.codes), (std::vector<int32_t>{7104, 384}));
  // A code whose command the key handler has is there.
  EXPECT_TRUE(window->FindMenuItem("mViewSetOblique", false)->isEnabled());
  EXPECT_TRUE(window->FindMenuItem("mPDFMerge", false)->isEnabled());
  EXPECT_TRUE(window->FindMenuItem("mOpen", false)->isEnabled());
  // Handlers of commands the program does not have yet wait disabled.
  EXPECT_FALSE(window->FindMenuItem("mToScale", false)->isEnabled());
  EXPECT_TRUE(window->FindMenuItem("mStartExit", false)->isEnabled());
  EXPECT_TRUE(window->FindMenuItem("mStartUpHelpAbout", false)->isEnabled());
}

TEST_F(MenuTest, FindMenuItemPlaceholder) {
  EXPECT_EQ(window->FindMenuItem("mNoSuchItem", false), nullptr);
  QAction* placeholder = window->FindMenuItem("mNoSuchItem", true);
  ASSERT_TRUE(placeholder);
  EXPECT_FALSE(placeholder->isVisible());
  EXPECT_FALSE(placeholder->isEnabled());
  window->EnableMenuItems(false);
  EXPECT_FALSE(window->FindMenuItem("mCrunchFile", false)->isEnabled());
  window->EnableMenuItems(true);
  EXPECT_TRUE(window->FindMenuItem("mSave", false)->isEnabled());
}

TEST_F(MenuTest, ShortcutsFollowTheVisibleMenus) {
  TMenuItemClass* m = MenuItems();
  QAction* newItem = window->FindMenuItem("mNew", false);     // drawing mode: hidden now
  QAction* startNew = window->FindMenuItem("mStartNew", false);
  EXPECT_EQ(m->ShortcutOf("mNew"), QKeySequence(Qt::CTRL | Qt::Key_N)[0].toCombined());
  EXPECT_TRUE(newItem->shortcut().isEmpty());
  EXPECT_EQ(startNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  m->EnableShortcuts(false);
  EXPECT_TRUE(startNew->shortcut().isEmpty());
  window->SetMenuMode(kMenuModeDrawing);
  EXPECT_EQ(newItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  EXPECT_TRUE(startNew->shortcut().isEmpty());
}

TEST_F(MenuTest, ToolWindowsTakeTheirCaptionLines) {
  QDockWidget* message = window->ToolWindow("TBMessage");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->property("tag").toInt(), 267);
  ASSERT_TRUE(window->ToolWindow("TBError"));
  ASSERT_TRUE(window->ToolWindow("TBMacroComment"));
  ASSERT_TRUE(window->ToolWindow("TBCoordinate"));
  ASSERT_TRUE(window->ToolWindow("TBKorvaneMenu"));
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// The inclined surfaces and slabs: one handler per family, the tag (0-6)
// choosing the shape before the family's key code starts the command.
TEST_F(MenuTest, InclinedSurfaceAndSlabItemsSetTheShapeByTagAndFeedTheirFamilysKey) {
  struct Family {
    int32_t key;
    std::vector<const char*> items;
  };
  const Family families[] = {
      {7073,
       {"msurface4EdgeParallelgm", "msurface4edgetrapez", "msurface4EdgeGenIncline", "msurface3edgebotincline",
        "msurface3edgetopincline", "msurface4edgedVertIncline", "msurface3edgepoly"}},
      {7085,
       {"mSolid4EdgedParallelogram", "msolid4EdgedTrapezoid", "msolid4EdgedGeneralIncline",
        "msolid3EdgedBottomIncline", "msolid3EdgedTopIncline", "msolid4EdgedVerticalIncline",
        "msolid3EdgedPolygon"}},
  };
  for (const Family& f : families) {
    QAction* first = window->FindMenuItem(f.items[0], false);
    ASSERT_TRUE(first);
    const QMenu* submenu = first->associatedObjects().isEmpty() ? nullptr
                                                                 : qobject_cast<QMenu*>(first->associatedObjects()[0]);
    ASSERT_TRUE(submenu);
    ASSERT_EQ(submenu->actions().size(), 7);  // the whole submenu, in tag order
    for (int32_t tag = 0; tag < 7; ++tag) {
      QAction* item = window->FindMenuItem(f.items[static_cast<size_t>(tag)], false);
      ASSERT_EQ(submenu->actions()[tag], item);
      EXPECT_EQ(MenuTag(item), tag);
      target.codes.clear();
      EditCommandHandler(window.get(), f.items[static_cast<size_t>(tag)])(item);
      EXPECT_EQ(ShapeFamilyNumber(), tag);
      EXPECT_EQ(Copy(target.codes), (std::vector<int32_t>{f.key}));
    }
  }
}

// Two View items carry tag 7, the material assignment and the save of the
// material file: each is chosen by its name.
TEST_F(MenuTest, ItemsSharingTagSevenRunTheirOwnRenderAction) {
  QAction* assign = window->FindMenuItem("mMaterialAssign", false);
  QAction* save = window->FindMenuItem("mRenderSaveDMF", false);
  ASSERT_TRUE(assign && save);
  EXPECT_EQ(MenuTag(assign), 7);
  EXPECT_EQ(MenuTag(save), 7);
  EXPECT_EQ(RenderItemAction("mMaterialAssign"), RenderAction::AssignMaterials);
  EXPECT_EQ(RenderItemAction("mRenderSaveDMF"), RenderAction::SaveMaterials);
  EXPECT_EQ(RenderItemAction("mRenderLoadDMFReplace"), RenderAction::LoadMaterialsReplace);
  EXPECT_EQ(RenderItemAction("mRefresh"), RenderAction::None);
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// The Help menu's add-on documents: the help files, then the PDF files, of
// the help folder's "add-ons" folder, each named without its extension,
// its path as hint; other files are not listed. A click opens the file.
TEST_F(MenuTest, AddOnDocumentsAreListedHelpFilesFirstAndOpenedByTheirHint) {
  window.reset();
  const std::string folder = GetPathFolder(29, true);
  const std::string addOns = folder + "add-ons\\";
  ASSERT_EQ(platform::MakeFolder(addOns), 0);
  for (const char* file : {"Walls.pdf", "Guide.hlp", "notes.txt", "setup.sh"})
    ASSERT_EQ(platform::WriteWholeFile(addOns + file, "x"), 0);
  window = std::make_unique<TfTalvex>();
  QAction* menu = window->FindMenuItem("mHelpAddOn", false);
  ASSERT_TRUE(menu && menu->menu());
  EXPECT_TRUE(menu->isEnabled());
  std::vector<std::string> captions, hints;
  for (QAction* a : menu->menu()->actions()) {
    captions.push_back(a->text().toStdString());
    hints.push_back(platform::QStringToCp1252(a->property("hint").toString()));
  }
  EXPECT_EQ(captions, (Names{"Guide", "Walls"}));
  EXPECT_EQ(hints, (Names{addOns + "Guide.hlp", addOns + "Walls.pdf"}));
  std::vector<std::string> opened;
  DesktopLauncher launcher;
  launcher.open = [&opened](const std::string& file) {
    opened.push_back(file);
    return kShellOpened;
  };
  SetDesktopLauncher(launcher);
  menu->menu()->actions()[1]->trigger();
  SetDesktopLauncher({});
  EXPECT_EQ(opened, (Names{addOns + "Walls.pdf"}));
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// A handler that fails ends there: the click returns, the error line says
// why (a database error that was shown as it was raised is not repeated).
TEST_F(MenuTest, AFailingHandlerEndsWithItsErrorLineAndTheProgramGoesOn) {
  struct Case {
    std::function<void()> fail;
    std::string errorLine;
  };
  const Case cases[] = {
      {[] { throw EKorvaneInvalidOperation("Reference damaged", false); }, "  Reference damaged"},
      {[] { throw std::runtime_error("out of room"); }, "  out of room"},
      {[] { throw EKorvaneInvalidOperation("Already shown", true); }, ""},
  };
  QAction* top = window->FindMenuItem("mToolBox", false);
  for (const Case& c : cases) {
    clrerr();
    QAction* item = MenuItems()->AddSubItem(top, "mFailing", [&c](QAction*) { c.fail(); }, 0, "Failing");
    EXPECT_NO_THROW(item->trigger());
    EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error), c.errorLine);
  }
}

}  // namespace
}  // namespace krvn
