// The main menu bar in the real window: the menus each mode shows, every
// enabled item run as a click runs it, and the handlers of the Insert,
// Tools, View and File menus that do more than start a command.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>

#include <cstdlib>
#include <cstring>
#include <set>

#include "commands/command_state.h"
#include "commands/drag_text_mode.h"
#include "commands/root_menu.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "support/drawing_test.h"
#include "dialogs/orphan_manager.h"
#include "files/xref_walk.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "shell/alpha_blend_command.h"
#include "shell/drawform.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "shell/toolbars.h"
#include "shell/window_image.h"
#include "shading/glshade/shade_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class MainMenuGuiTest : public RealWindowTest {
 protected:
  QAction* Item(const char* name) const { return mainWindow().FindMenuItem(name, false); }
  std::vector<std::string> VisibleTops() const {
    std::vector<std::string> names;
    for (QAction* top : mainWindow().KorvaneMenu()->actions())
      if (top->isVisible()) names.push_back(top->objectName().toStdString());
    return names;
  }
  // The items below the visible top-level menus, each menu refreshed first
  // as opening it does.
  std::vector<QAction*> ItemsToRun() const {
    std::vector<QAction*> items, stack;
    for (QAction* top : mainWindow().KorvaneMenu()->actions()) {
      if (!top->isVisible()) continue;
      Q_EMIT top->menu()->aboutToShow();
      stack.push_back(top);
    }
    while (!stack.empty()) {
      QAction* a = stack.back();
      stack.pop_back();
      if (QMenu* m = a->menu()) {
        for (QAction* child : m->actions()) stack.push_back(child);
        continue;
      }
      if (!a->isSeparator() && a->isVisible() && a->isEnabled()) items.push_back(a);
    }
    return items;
  }
  // Presses Escape, then the exit key, until the command machine waits at
  // its root again with the root's function keys; false when it does not.
  // The 3D edit menu, through which the 3D items' key sequences run, turns
  // its pages with the exit key and is left with Shift+F8 from its first
  // page: when the walk ends in it, that is pressed too.
  bool BackToRoot(int32_t root, const std::vector<std::string>& rootKeys) {
    const auto atRoot = [&] { return MState().cur_menu == root && keyCaptions() == rootKeys; };
    for (int i = 0; i < 8 && !atRoot(); ++i)
      key(i < 4 ? Qt::Key_Escape : Qt::Key_F10, i < 4 ? Qt::NoModifier : Qt::ShiftModifier);
    const auto inEdit3D = [] {
      if (MState().cur_menu == kMenuEdit3DMenu) return true;
      int32_t frame = MState().mstate_frame;
      for (int32_t i = 0; i < MState().mstate_depth; ++i) {
        MStateHeader h;
        std::memcpy(&h, MStateArena() + frame, sizeof h);
        if (h.prev_menu == kMenuEdit3DMenu) return true;
        frame = h.prev_frame;
      }
      return false;
    };
    for (const int k : {Qt::Key_F8, Qt::Key_F10, Qt::Key_F8})
      if (!atRoot() && inEdit3D()) key(k, Qt::ShiftModifier);
    return atRoot();
  }
  static constexpr int32_t kMenuEdit3DMenu = 1063;
};

// Items a walk of the menus must not click, each with its reason.
const std::set<std::string>& Skipped() {
  static const std::set<std::string> kSkipped = {
      // Ending the program ends the test.
      "mExit", "mStartExit", "mShaderExit",
      // Closing the drawing takes the walk's window; File > Close is
      // covered by the drawing window's own cases.
      "mClose", "mCloseall",
      // Help documents and web pages open in the desktop's own programs,
      // outside this process.
      "mHelpKorvane", "mWhatsNew1", "mRevHist1", "mUpdate", "mKorvaneForumMain", "mStartUpHelpKorvane",
      "mStartUpWhatsNew", "mStartUpRevHist", "mStartUpKorvaneForum", "mStartUpUpdate",
  };
  return kSkipped;
}

// With no drawing only the start-up menus show; a drawing shows the
// drawing menus from File to Help, and closing it the start-up ones again.
TEST_F(MainMenuGuiTest, EachMenuModeShowsItsOwnMenus) {
  const std::vector<std::string> startup{"mStartFile", "mStartupTools", "mStartUpHelp"};
  EXPECT_EQ(VisibleTops(), startup);
  ASSERT_NE(newDrawing("Modes.kvd"), nullptr);
  EXPECT_EQ(VisibleTops(), (std::vector<std::string>{"mFile", "mEdit", "mView", "mInsert", "mCreate", "mTools",
                                                     "mToolBox", "mWindow", "mHelp"}));
  menu("mClose");
  EXPECT_EQ(VisibleTops(), startup);
}

// Every enabled item of every menu, in start-up mode and with a drawing,
// clicked as the user clicks it: a dialog it opens is closed, a command it
// starts is left with Escape, and the program is ready for the next.
TEST_F(MainMenuGuiTest, EveryEnabledItemStartsWithoutLeavingTheProgramStuck) {
  int dialogs = 0;
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++dialogs;
      d->reject();
    }
  });
  closer.start();
  std::vector<std::string> stuck, ran;
  const auto walk = [&](bool withDrawing) {
    const int32_t root = MState().cur_menu;
    const std::vector<std::string> rootKeys = keyCaptions();
    for (QAction* item : ItemsToRun()) {
      const std::string name = item->objectName().toStdString();
      if (Skipped().count(name)) continue;
      item->trigger();
      settle();
      // A shade window the item opened is closed like a dialog.
      for (TShadeFrm* shade : ShadeWindows()) shade->close();
      settle();
      ran.push_back(name);
      if (!BackToRoot(root, rootKeys)) stuck.push_back(name);
      if (withDrawing && !ActiveDrawingWindow()) {
        stuck.push_back(name + " (closed the drawing)");
        closer.stop();
        ASSERT_NE(openDrawing("Walk.kvd"), nullptr);
        closer.start();
      }
      if (!withDrawing && ActiveDrawingWindow()) stuck.push_back(name + " (opened a drawing)");
    }
  };
  walk(false);
  const size_t startupItems = ran.size();
  // The name dialog of the new drawing is answered, not closed.
  closer.stop();
  ASSERT_NE(newDrawing("Walk.kvd"), nullptr);
  menu("mSave");
  closer.start();
  walk(true);
  closer.stop();
  EXPECT_TRUE(stuck.empty()) << ::testing::PrintToString(stuck);
  EXPECT_GE(startupItems, 3u);
  EXPECT_GT(ran.size() - startupItems, 100u);
  EXPECT_GT(dialogs, 5);
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
}

// Create > Polyline and Create > Ellipse start the commands the Curves
// keys start: a rectangle and an ellipse in a box drawn from the menu
// items are stored as a polyline and an ellipse.
TEST_F(MainMenuGuiTest, CreatePolylineAndEllipseStartTheirCurvesCommands) {
  ASSERT_NE(newDrawing("Curves.kvd"), nullptr);
  gridSnapOff();
  const int32_t root = MState().cur_menu;
  QAction* create = Item("mCreate");
  ASSERT_NE(create, nullptr);
  Q_EMIT create->menu()->aboutToShow();
  menu("mPolyline");
  key(Qt::Key_F1);  // the rectangle of the polyline input
  click(QPoint(150, 350));
  click(QPoint(400, 150));
  key(Qt::Key_F10, Qt::ShiftModifier);
  std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(int32_t{stored[0].kind}, int32_t{kEntPolyline});
  SetSavevarPlineInMode(0);
  for (int i = 0; i < 3 && MState().cur_menu != root; ++i) key(Qt::Key_F10, Qt::ShiftModifier);

  Q_EMIT create->menu()->aboutToShow();
  menu("mEllipse");
  ASSERT_FALSE(SavevarEllipseAsArcs());
  key(Qt::Key_F5);  // the ellipse in a box
  click(QPoint(500, 350));
  click(QPoint(700, 200));
  stored = StoredEntities();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(int32_t{stored[1].kind}, int32_t{kEntEllipse});
  for (int i = 0; i < 3 && MState().cur_menu != root; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
}

// Create > Dimension > Linear and Create > Text > Line Text start the
// commands of the Dimensions and Text keys: a dimension between two clicks
// and a typed text are stored, and the text settings show the aspect as the
// ratio it is.
TEST_F(MainMenuGuiTest, CreateDimensionAndTextItemsStartTheirKeyCommands) {
  ASSERT_NE(newDrawing("DimText.kvd"), nullptr);
  gridSnapOff();
  // The text command runs inside the root's state: the root is known by its
  // keys.
  const std::vector<std::string> rootKeys = keyCaptions();
  auto backToRoot = [&] {
    for (int i = 0; i < 4 && keyCaptions() != rootKeys; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  };
  QAction* create = Item("mCreate");
  ASSERT_NE(create, nullptr);
  Q_EMIT create->menu()->aboutToShow();
  menu("mLinearDim");
  click(QPoint(200, 300));
  click(QPoint(450, 300));
  click(QPoint(320, 220));
  std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(int32_t{stored[0].kind}, int32_t{kEntDimension});
  backToRoot();
  ASSERT_EQ(keyCaptions(), rootKeys);

  Q_EMIT create->menu()->aboutToShow();
  menu("mLineText");
  const std::string settings = mainWindow().panelText(platform::Panel::Error);
  const std::string aspect = msg_get(847);
  const size_t at = settings.find(aspect);
  ASSERT_NE(at, std::string::npos) << settings;
  char* end = nullptr;
  const char* value = settings.c_str() + at + aspect.size();
  EXPECT_EQ(std::strtod(value, &end), 1.0) << settings;
  EXPECT_TRUE(end != value && *end == ' ') << settings;
  click(QPoint(250, 420));
  type("Room");
  key(Qt::Key_Return);
  key(Qt::Key_Return);
  stored = StoredEntities();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(int32_t{stored[1].kind}, int32_t{kEntText});
  backToRoot();
  EXPECT_EQ(keyCaptions(), rootKeys);
  EXPECT_EQ(drag_text_mode, 0) << "no text cell follows the mouse at the root";
}

// The dock lock: 0 and 1 alternate; any other stored value changes sign.
TEST_F(MainMenuGuiTest, TheToolbarLockAlternatesAndOtherValuesChangeSign) {
  ASSERT_NE(newDrawing("Lock.kvd"), nullptr);
  struct Case {
    int32_t stored;
    std::vector<int32_t> after;
  };
  const Case cases[] = {{0, {1, 0, 1}}, {5, {-5, 5, -5}}, {-1, {1, 0}}};
  for (const Case& c : cases) {
    Write_Ini_Integer("Toolbars", "Locked", c.stored);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < c.after.size(); ++i) {
      menu("mLockToolbarsToggle");
      seen.push_back(Read_Ini_Integer("Toolbars", "Locked", 0));
    }
    EXPECT_EQ(seen, c.after) << c.stored;
  }
  // The docks follow at once: locked, the standard toolbar cannot be moved.
  Write_Ini_Integer("Toolbars", "Locked", 0);
  menu("mLockToolbarsToggle");
  EXPECT_FALSE(mainWindow().Toolbars()->Bar("TBStandard")->isMovable());
  menu("mLockToolbarsToggle");
  EXPECT_TRUE(mainWindow().Toolbars()->Bar("TBStandard")->isMovable());
}

// Without a printer both printing items say that one is needed, in one
// message of four lines, and start nothing.
TEST_F(MainMenuGuiTest, PrintItemsWithoutAPrinterSayThatOneIsNeeded) {
  if (PrinterInstalled()) GTEST_SKIP() << "a printer is installed here";
  ASSERT_NE(newDrawing("Print.kvd"), nullptr);
  const int32_t root = MState().cur_menu;
  for (const char* name : {"mPrint", "mPrintSetup"}) {
    dialogs.clear();
    Q_EMIT Item("mFile")->menu()->aboutToShow();
    menu(name);
    ASSERT_EQ(dialogs.size(), 1u) << name;
    std::string expected;
    for (int32_t n = kMsgNoPrinterFirst; n <= kMsgNoPrinterLast; ++n) expected += msg_get(n);
    EXPECT_EQ(dialogs[0].text, expected) << name;
    EXPECT_EQ(MState().cur_menu, root);
  }
}

// The reference manager holds the command progress state at 1 while it is
// shown and puts back what it found.
TEST_F(MainMenuGuiTest, TheReferenceManagerHoldsTheProgressStateWhileShown) {
  ASSERT_NE(newDrawing("Manager.kvd"), nullptr);
  int32_t during = -1;
  whenModalShows([&during](QWidget* w) {
    during = CommandProgressState();
    static_cast<QDialog*>(w)->reject();
  });
  menu("mXrefManager");
  EXPECT_EQ(during, 1);
  EXPECT_EQ(CommandProgressState(), 0);
}

// The orphan manager opens on its references page from the reference
// submenu and on its images page from the Insert menu.
TEST_F(MainMenuGuiTest, TheOrphanItemsOpenTheirOwnPage) {
  ASSERT_NE(newDrawing("Orphans.kvd"), nullptr);
  for (const auto& [item, page] : {std::pair{"mXrefOrphans", 0}, std::pair{"mBmpOrphan", 1}}) {
    int shown = -1;
    whenModalShows([&shown](QWidget* w) {
      if (auto* f = dynamic_cast<TFOrphanManager*>(w)) shown = f->PageOrphans->currentIndex();
      static_cast<QDialog*>(w)->reject();
    });
    menu(item);
    EXPECT_EQ(shown, page) << item;
  }
}

}  // namespace
}  // namespace krvn::test
