// The sun-shading plug-in from the real window, with the stand-in module in
// the plug-in folder: the menu item runs a whole run on the drawing (its
// settings file written before the launch and taken back after it, the
// program's interface and drawing input off while it runs, the run one undo
// step), the navigation key and the dialog command run it the same way, and
// a missing module leaves the window as it was.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenuBar>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "commands/entity_highlight.h"
#include "commands/input_delivery.h"
#include "core/ini_file.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/symbol_table.h"
#include "core/messages.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "support/drawing_test.h"
#include "views3d/edit3d_common.h"
#include "platform/paths.h"
#include "shading/lumbrix_nx/drawing_ini.h"
#include "shading/lumbrix_nx/lumbrix_delegate.h"
#include "shading/lumbrix_stand_in.h"
#include "shading/quick/qs_command.h"
#include "shell/drawform.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class LumbrixWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    drawing = newDrawing("HOUSE.kvd");
    ASSERT_NE(drawing, nullptr);
    LumbrixStandIn::Remove();
    startMenus = Menus();
    ASSERT_TRUE(std::count(startMenus.begin(), startMenus.end(), true) > 0);
  }
  void TearDown() override {
    LumbrixStandIn::Remove();
    RealWindowTest::TearDown();
  }
  // The enabled state of the menu bar's menus.
  std::vector<bool> Menus() {
    std::vector<bool> on;
    for (QAction* top : mainWindow().KorvaneMenu()->actions())
      if (top->menu()) on.push_back(top->isEnabled());
    return on;
  }
  // As the window started: some menus on.
  bool MenusEnabled() { return Menus() == startMenus; }
  bool MenusDisabled() {
    const std::vector<bool> now = Menus();
    return !now.empty() && std::none_of(now.begin(), now.end(), [](bool on) { return on; });
  }
  static int LmxAttributes() {
    int n = 0;
    AtrRecord r;
    for (const LmxIniKey& k : LmxIniKeys()) n += atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), k.attribute, r);
    return n;
  }
  std::string IniPath() const { return platform::ToNativePath(DrawingIniPath(drawing->Caption())); }

  TDrawform* drawing = nullptr;
  std::vector<bool> startMenus;
  LumbrixStandIn standIn;
};

TEST_F(LumbrixWindowTest, AMissingModuleLeavesTheWindowAndTheDrawingAsTheyWere) {
  menu("mLumbrix");
  settle();
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(LumbrixNXLoaded());
  EXPECT_TRUE(MenusEnabled());
  EXPECT_TRUE(IsDrawingWindowActive());
  EXPECT_EQ(LmxAttributes(), 0);
  EXPECT_EQ(LumbrixStandIn::LogLines().back(), "Loading LumbrixNX.dll");
}

// A drawing that never ran the plug-in: the file holds the five lights and
// the north angle only; the plug-in's change comes back, and afterwards the
// drawing holds every attribute of the file, all undone in one step.
TEST_F(LumbrixWindowTest, TheMenuItemRunsAWholeRunOnTheDrawing) {
  const std::string ini = IniPath();
  std::set<std::string> sections;
  std::vector<std::string> display;
  bool loaded = false, menusOff = false, input = true;
  standIn.Install(KRVN_TEST_LUMBRIX_WHOLE, [&] {
    loaded = LumbrixNXLoaded();
    menusOff = MenusDisabled();
    input = IsDrawingWindowActive();
    TKVIniFile file(ini);
    for (const std::string& s : file.ReadSections()) sections.insert(s);
    display = file.ReadSection("DISPLAY SETTINGS");
    file.WriteString("LOCATION", "CITY", "Oslo");
  });
  menu("mLumbrix");
  settle();

  EXPECT_TRUE(loaded);
  EXPECT_TRUE(menusOff) << "the program's menus are off while the plug-in runs";
  EXPECT_FALSE(input) << "and the drawing takes no input";
  EXPECT_EQ(sections, (std::set<std::string>{"CUSTOM_LIGHT_1", "CUSTOM_LIGHT_2", "CUSTOM_LIGHT_3", "CUSTOM_LIGHT_4",
                                             "CUSTOM_LIGHT_5", "DISPLAY SETTINGS"}));
  EXPECT_EQ(display, std::vector<std::string>{"KRVN NORTH ANG"});

  const std::vector<std::string> calls = standIn.Calls();
  ASSERT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls[6], "mode 0");
  EXPECT_EQ(calls[8], "launch " + platform::ToNativePath(drawing->Caption()) + " host");
  EXPECT_EQ(calls[9], "close");
  const std::vector<std::string> log = LumbrixStandIn::LogLines();
  ASSERT_EQ(log.size(), 3u + 1u + 20u + 2u);
  EXPECT_EQ(log[3], "Loading LumbrixNX.dll");
  EXPECT_EQ(log[4], "Getting process address of  setKorvaneRootDir");
  EXPECT_EQ(log[log.size() - 2], "Closing Lumbrix");
  EXPECT_EQ(log.back(), "        : Successful");

  EXPECT_FALSE(LumbrixNXLoaded());
  EXPECT_TRUE(MenusEnabled());
  EXPECT_TRUE(IsDrawingWindowActive());
  EXPECT_FALSE(fs::exists(ini)) << "the settings file lasts for the run only";
  EXPECT_EQ(LmxAttributes(), 85);
  AtrRecord city;
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), "LMXCity", city));
  EXPECT_EQ(AtrString(city), "Oslo");

  // The next wait for input offers the step to undo.
  key(Qt::Key_Escape);
  settle();
  menu("mEditUndo");
  settle();
  EXPECT_EQ(LmxAttributes(), 0) << "the run undoes as one step";
}

// The navigation key and the dialog command run the plug-in on the drawing
// as the menu item does.
TEST_F(LumbrixWindowTest, TheKeyAndTheDialogCommandRunItAsTheMenuItemDoes) {
  standIn.Install(KRVN_TEST_LUMBRIX_WHOLE);
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"key 7108", [] { DispatchKey(7108); }},
      {"command 1053", [] { menu_cmd_run(1053); }},
  };
  for (const auto& [name, run] : ways) {
    SCOPED_TRACE(name);
    const size_t before = standIn.Calls().size();
    run();
    settle();
    const std::vector<std::string> calls = standIn.Calls();
    ASSERT_EQ(calls.size(), before + 10);
    EXPECT_EQ(calls[before + 6], "mode 0");
    EXPECT_EQ(calls[before + 8], "launch " + platform::ToNativePath(drawing->Caption()) + " host");
    EXPECT_TRUE(MenusEnabled());
  }
}

// Removing the references bound for the run says so while it works; once
// the plug-in has closed, the Message Line asks again what it asked before.
TEST_F(LumbrixWindowTest, TheMessageLineAsksAgainOnceThePlugInHasClosed) {
  standIn.Install(KRVN_TEST_LUMBRIX_WHOLE);
  const std::string before = messageLine();
  menu("mLumbrix");
  settle();
  ASSERT_EQ(standIn.Calls().size(), 10u) << "a whole run";
  EXPECT_NE(messageLine(), msg_get(kMsgDeletingTempSymbols));
  EXPECT_EQ(messageLine(), before);
}

// The plug-in imports only the highlighted entities when any are. A command
// still running when the plug-in is started (3D Move with the entity it
// marked, alone or under the quick shade) ends first and takes its
// highlight with it, so the run gets the whole drawing; a highlight made at
// rest stays the run's selection. The View menu's item, the toolbar's
// button (its navigation key) and the dialog command end it alike.
TEST_F(LumbrixWindowTest, EveryWayInEndsARunningCommandSoItsHighlightsAreNoSelection) {
  int32_t seen = -1;
  standIn.Install(KRVN_TEST_LUMBRIX_WHOLE, [&] { seen = ssLength(kSetHilite); });
  EntRecord e;
  ent_init(e, kEntLine3D);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{1000, 0, 0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  menu("mViewIsometric");
  struct Case {
    const char* name;
    bool inMove;          // 3D Move (the root's F1 in a 3D view) marks the entity
    const char* over;     // a menu item started over it
    bool shaded;          // the quick shade has shaded the view and was left
    int32_t highlighted;  // what the plug-in finds in set 10
  } cases[] = {
      {"3D Move", true, nullptr, false, 0},
      {"the quick shade over 3D Move", true, "mQuickShade", false, 0},
      {"3D Move after the quick shade", true, "mQuickShade", true, 0},
      {"at rest", false, nullptr, false, 1},
  };
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"the View menu", [this] { menu("mLumbrix"); }},
      {"the toolbar's key 7108", [] { DispatchKey(7108); }},
      {"dialog command 1053", [] { menu_cmd_run(1053); }},
  };
  for (const auto& [way, run] : ways) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way) + ", " + c.name);
      if (c.inMove) {
        key(Qt::Key_F1);
        ASSERT_TRUE(StateOnStack(kMenuMove3D));
      }
      ASSERT_TRUE(ent_get(e, e.addr, false));
      hi_lite(true, e, true, true);
      ASSERT_EQ(ssLength(kSetHilite), 1);
      if (c.over) {
        menu(c.over);
        settle();
        ASSERT_TRUE(StateOnStack(kMenuQuickShade));
      }
      if (c.shaded) {
        key(Qt::Key_F1);
        settle();
        key(Qt::Key_F10, Qt::ShiftModifier);
        settle();
        ASSERT_TRUE(StateOnStack(kMenuMove3D));
      }
      seen = -1;
      run();
      settle();
      EXPECT_EQ(seen, c.highlighted);
      EXPECT_FALSE(StateOnStack(kMenuMove3D)) << "the command ended";
      EXPECT_FALSE(StateOnStack(kMenuQuickShade));
      EXPECT_TRUE(MenusEnabled());
      unhilite_all(true, true, false);
      // The root waits again, as after any other command.
      key(Qt::Key_F1);
      ASSERT_TRUE(StateOnStack(kMenuMove3D)) << "the root takes its keys again";
      key(Qt::Key_F10, Qt::ShiftModifier);
      settle();
      ASSERT_FALSE(StateOnStack(kMenuMove3D));
    }
  }
}

}  // namespace
}  // namespace krvn::test
