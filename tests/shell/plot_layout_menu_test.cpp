// The plot-layout popup: which layout lies under the cursor, the items it
// shows for it, and making the layout the drawing's current view.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "platform/qt_text.h"
#include "plotting/layout_view_frames.h"
#include "shell/context_menus.h"
#include "shell/drawing_mouse.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "shell/plot_layout_menu.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A layout view of the active drawing showing the layers that are on now,
// with a plot scale, a window corner and optionally a pen table.
lgl_addr AddLayout(const std::string& name, const char* pen = nullptr) {
  ViewRecord v;
  view_init(v);
  view_fromcurr(v);
  SetViewName(v, name);
  v.isSheet = 1;
  v.scaleIndex = 5;
  v.winX = 100.0;
  v.winY = -40.0;
  EXPECT_TRUE(view_add(v));
  if (pen) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, kPltPenAtr);
    SetAtrString(a, pen);
    EXPECT_TRUE(atr_link2view(a, v, ActiveAddrSpace()));
    EXPECT_TRUE(view_update(v, false));
  }
  return v.addr;
}

// The frame a drawn layout view leaves, from two drawing corners.
void AddFrame(const std::string& name, lgl_addr view, point lo, point hi) {
  RegisterLayoutFrame(true, LayoutFrameWindowPoint(lo), LayoutFrameWindowPoint(hi), 5, name, view);
}

// ---- the layout under a point ------------------------------------------------------------------

class LayoutFramesTest : public test::CommandTest {};

TEST_F(LayoutFramesTest, ThePointPicksTheFrameWhoseCentreIsNearestAndBordersAreOutside) {
  const lgl_addr a{10, 0}, b{11, 0}, c{12, 0};
  AddFrame("A", a, {0, 0, 0}, {100, 100, 0});    // centre (50, 50)
  AddFrame("B", b, {40, 40, 0}, {120, 120, 0});  // centre (80, 80)
  AddFrame("C", c, {0, 0, 0}, {100, 100, 0});    // same centre as A: A stays
  struct Case {
    point at;
    bool found;
    const char* name;
  };
  const Case cases[] = {
      {{45, 45, 0}, true, "A"},   // inside A, B and C; A's centre is nearest
      {{75, 75, 0}, true, "B"},   // inside all three; B's centre is nearest
      {{110, 110, 0}, true, "B"}, // only in B
      {{100, 50, 0}, true, "B"},  // on A's border: only B holds it
      {{0, 50, 0}, false, ""},    // on the border of A and C
      {{150, 10, 0}, false, ""},
  };
  for (const Case& k : cases) {
    detailrectype f;
    EXPECT_EQ(LayoutFrameAt(k.at, f), k.found) << k.at.x << "," << k.at.y;
    if (k.found) {
      EXPECT_EQ(f.name, k.name) << k.at.x << "," << k.at.y;
    }
  }

  // Removing a view's frame takes the first one of that view only.
  RegisterLayoutFrame(false, {}, {}, 0, "", b);
  EXPECT_EQ(LayoutFrameCount(), 2);
  detailrectype f;
  ASSERT_TRUE(LayoutFrameAt({110 - 20, 110 - 20, 0}, f));
  EXPECT_EQ(f.name, "A");
}

TEST_F(LayoutFramesTest, TheCursorFindsTheLayoutNameAndAddressAndNothingWithoutADrawing) {
  const lgl_addr north = AddLayout("North");
  AddFrame("North", north, {10, 10, 0}, {60, 40, 0});
  cursor_point_raw = point{20, 20, 0};
  std::string name;
  lgl_addr view = NilAddr();
  ASSERT_TRUE(PlotLayoutAtCursor(name, view));
  EXPECT_EQ(name, "North");
  EXPECT_TRUE(eq_lgl_addr(view, north));

  cursor_point_raw = point{70, 20, 0};
  EXPECT_FALSE(PlotLayoutAtCursor(name, view));

  // The frames are the drawing's: with no drawing active none is found.
  cursor_point_raw = point{20, 20, 0};
  SetActiveAddrSpace(nullptr);
  EXPECT_FALSE(PlotLayoutAtCursor(name, view));
  SetActiveAddrSpace(&space);
  EXPECT_TRUE(PlotLayoutAtCursor(name, view));
}

// ---- make current ------------------------------------------------------------------------------

class PlotLayoutMakeCurrentTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    MessageTexts({{kMsgPltMadeCurrent, "Made current: "}});
    // The layout shows the current layer and "shown", not "hidden".
    QuietUndo quiet;
    shown = NewLayer();
    hidden = NewLayer();
    SetOn(hidden.addr, false);
    layout = AddLayout("North          ");
    SetOn(hidden.addr, true);
  }
  static void SetOn(lgl_addr addr, bool on) {
    LyrRecord r;
    ASSERT_TRUE(lyr_get(addr, r));
    r.on = on ? 1 : 0;
    lyr_put(r);
  }
  static bool IsOn(lgl_addr addr) { return lyr_ontest(addr, ActiveAddrSpace()); }
  std::vector<uint8_t> DrawingBytes() {
    addrSpcFlush(&space);
    const auto bytes = stream.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }

  LyrRecord shown{};
  LyrRecord hidden{};
  lgl_addr layout{-1, 0};
};

TEST_F(PlotLayoutMakeCurrentTest, TheLayoutBecomesTheViewAsOneUndoStepAndTheErrorLineNamesIt) {
  undo->AddStop();
  const std::vector<uint8_t> before = DrawingBytes();
  ASSERT_TRUE(IsOn(hidden.addr));

  PlotLayoutMakeCurrent(layout);
  undo->AddStop();
  EXPECT_FALSE(IsOn(hidden.addr));
  EXPECT_TRUE(IsOn(shown.addr));
  EXPECT_EQ(Copy(ScaleTable.cornerX), 100.0);
  EXPECT_EQ(Copy(ScaleTable.cornerY), -40.0);
  EXPECT_EQ(SavevarPlotScaleIndex(), 5);
  EXPECT_EQ(sink.line(platform::Panel::Error), "Made current: North");
  EXPECT_TRUE(NormalInputMode());
  const std::vector<uint8_t> after = DrawingBytes();
  ASSERT_NE(after, before);

  undo->UndoStep();
  EXPECT_TRUE(IsOn(hidden.addr));
  EXPECT_EQ(DrawingBytes(), before);
  undo->RedoStep();
  EXPECT_FALSE(IsOn(hidden.addr));
  EXPECT_EQ(DrawingBytes(), after);
}

TEST_F(PlotLayoutMakeCurrentTest, ARotatedLayoutShowsItsModelAreaThroughItsOtherMatrix) {
  mat4 turned, ident;
  setrotate(turned, kPi / 2.0, 2);
  setident(ident);
  struct Case {
    bool rotated;
    uint8_t clipOn;
    bool expectTurned;  // the current view matrix is the turned one
  };
  // The layout keeps the turned matrix as its second one and the plain one
  // first; without a clip cube it displays the first.
  const Case cases[] = {{false, 0, false}, {true, 0, true}};
  for (const Case& k : cases) {
    ViewRecord v;
    ASSERT_TRUE(view_get(v, layout));
    v.viewMat = ident;
    v.clipMat = turned;
    v.clipOn = k.clipOn;
    ASSERT_TRUE(view_update(v, false));
    AtrRecord a;
    if (k.rotated && !atr_viewfind(v, kPltAngleAtr, a)) {
      atr_init(a, kAtrReal);
      SetAtrName(a, kPltAngleAtr);
      a.value.realVal = kPi / 2.0;
      ASSERT_TRUE(atr_link2view(a, v, ActiveAddrSpace()));
      ASSERT_TRUE(view_update(v, false));
    }
    PlotLayoutMakeCurrent(layout);
    const mat4 current = CurViewMat;
    const mat4 expected = k.expectTurned ? turned : ident;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(current.m[r][c], expected.m[r][c], 1e-12) << k.rotated << " " << r << c;
    // The stored layout keeps both matrices as they were.
    ViewRecord stored;
    ASSERT_TRUE(view_get(stored, layout));
    const mat4 second = stored.clipMat;
    EXPECT_NEAR(second.m[0][1], turned.m[0][1], 1e-12);
  }
}

TEST_F(PlotLayoutMakeCurrentTest, ALayoutThatCannotBeReadChangesNothing) {
  const std::vector<uint8_t> before = DrawingBytes();
  const size_t writes = sink.writes.size();
  PlotLayoutMakeCurrent(NilAddr());
  PlotLayoutMakeCurrent(lgl_addr{9999, 64});
  EXPECT_EQ(DrawingBytes(), before);
  EXPECT_TRUE(IsOn(hidden.addr));
  EXPECT_EQ(sink.writes.size(), writes);
}

// ---- the popup ---------------------------------------------------------------------------------

class PltMenuTest : public test::RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Layouts.kvd"), nullptr);
  }
  QMenu* popup() const { return mainWindow().PltMenu(); }
  // The items as (name, caption, enabled); separators as "-".
  struct Item {
    std::string name;
    std::string caption;
    bool enabled;
    bool operator==(const Item& o) const {
      return name == o.name && caption == o.caption && enabled == o.enabled;
    }
  };
  static std::vector<Item> ItemsOf(QMenu* menu) {
    std::vector<Item> out;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) {
        out.push_back({"-", "", true});
        continue;
      }
      out.push_back({a->objectName().toStdString(), platform::QStringToCp1252(a->text()), a->isEnabled()});
    }
    return out;
  }
  static std::string Msg(int n) { return msg_get(n); }
};

TEST_F(PltMenuTest, TheItemsNameTheLayoutUnderTheCursorWithItsPenTable) {
  const lgl_addr north = AddLayout("North & East", "Pens A3");
  const lgl_addr south = AddLayout("South");
  AddFrame("North & East", north, {0, 0, 0}, {100, 100, 0});
  AddFrame("South", south, {200, 0, 0}, {300, 100, 0});

  struct Case {
    point cursor;
    lgl_addr layout;
    std::string name;
    std::string pen;
  };
  const Case cases[] = {
      {{50, 50, 0}, north, "North & East", "Pens A3"},
      {{250, 50, 0}, south, "South", Msg(kMsgPltNoPenTable)},
  };
  for (const Case& k : cases) {
    cursor_point_raw = k.cursor;
    MenuItems()->PltMenuPopup();
    const std::vector<Item> expected = {
        {"mpltname", k.name == "North & East" ? "North && East" : k.name, true},
        {"-", "", true},
        // Rename, update and rotate wait for their dialog commands.
        {"mpltRename", Msg(kMsgPltRename), false},
        {"mpltUpdate", Msg(kMsgPltUpdate), false},
        {"mpltMakeCurr", Msg(kMsgPltMakeCurrent), true},
        {"mpltRotate", Msg(kMsgPltRotate), false},
        {"mpltPenTable", Msg(kMsgPltPenTable), true},
    };
    const std::vector<Item> items = ItemsOf(popup());
    ASSERT_EQ(items.size(), expected.size()) << k.name;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].name, expected[i].name) << k.name << " " << i;
      EXPECT_EQ(items[i].caption, expected[i].caption) << k.name << " " << i;
      EXPECT_EQ(items[i].enabled, expected[i].enabled) << k.name << " " << i;
    }
    QMenu* pens = popup()->actions().back()->menu();
    ASSERT_NE(pens, nullptr);
    const std::vector<Item> penItems = ItemsOf(pens);
    ASSERT_EQ(penItems.size(), 1u);
    // It opens the pen-table scales window for the layout.
    EXPECT_EQ(penItems[0].name, "mpltPenTableName");
    EXPECT_EQ(penItems[0].caption, k.pen);
    EXPECT_TRUE(penItems[0].enabled);
    std::string opened;
    whenModalShows([&opened](QWidget* w) {
      opened = w->objectName().toStdString();
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    });
    pens->actions().front()->trigger();
    settle();
    EXPECT_EQ(opened, "TFPenTableScales") << k.name;

    lgl_addr exported = NilAddr();
    ctrlRightClickEntAddr(&exported);
    EXPECT_TRUE(eq_lgl_addr(exported, k.layout)) << k.name;
  }
}

TEST_F(PltMenuTest, NoLayoutUnderTheCursorLeavesThePopupEmptyAndTheOldItemsFreed) {
  const lgl_addr north = AddLayout("North");
  AddFrame("North", north, {0, 0, 0}, {100, 100, 0});
  cursor_point_raw = point{50, 50, 0};
  MenuItems()->PltMenuPopup();
  ASSERT_FALSE(popup()->actions().isEmpty());
  QPointer<QAction> title = popup()->actions().front();
  QPointer<QMenu> pens = popup()->actions().back()->menu();

  cursor_point_raw = point{150, 50, 0};
  MenuItems()->PltMenuPopup();
  EXPECT_TRUE(popup()->actions().isEmpty());
  EXPECT_TRUE(title.isNull());
  EXPECT_TRUE(pens.isNull());
}

TEST_F(PltMenuTest, ALayoutWhoseViewCannotBeReadHasNoPenTableSubmenu) {
  AddFrame("Gone", lgl_addr{9999, 64}, {0, 0, 0}, {100, 100, 0});
  cursor_point_raw = point{50, 50, 0};
  MenuItems()->PltMenuPopup();
  const std::vector<Item> items = ItemsOf(popup());
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items.front().caption, "Gone");
  EXPECT_EQ(items.back().name, "mpltRotate");
}

}  // namespace
}  // namespace krvn
