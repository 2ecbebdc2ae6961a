// The plot-layout popup in the real window: with the plot-layout display
// on, a Ctrl+right click on a layout opens the popup for it, the layout's
// address is the right-click address, and making the layout current shows
// its view.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include "commands/pick_state.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "display/redraw.h"
#include "plotting/layout_view_frames.h"
#include "shell/context_menus.h"
#include "shell/drawform.h"
#include "shell/dynamic_snap_services.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "shell/plot_layout_menu.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// The pick state's plot-layout popup opened at the mouse and built for
// what lies there, as the drawing window opens it.
class PopupAtMouse : public ShellPickServices {
 public:
  explicit PopupAtMouse(QMenu* plot) : plot_(plot) {}
  void ShowPopup(int32_t which) override {
    if (which != 1) return;
    MenuItems()->PltMenuPopup();
    plot_->popup(QCursor::pos());
  }

 private:
  QMenu* plot_;
};

class PltMenuGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Sheets.kvd"), nullptr);
    gridSnapOff();
    popups = std::make_unique<PopupAtMouse>(mainWindow().PltMenu());
    SetPickServices(popups.get());
  }
  void TearDown() override {
    if (popups) {
      mainWindow().PltMenu()->close();
      InstallShellPickServices();
    }
    PickWindow().plot_layout_mode = 0;
    RealWindowTest::TearDown();
  }
  // A layer named Hidden with a line between two pixels, drawn.
  lgl_addr LayerWithALine(QPoint from, QPoint to) {
    EXPECT_TRUE(lyr_create("Hidden"));
    lgl_addr hidden;
    EXPECT_TRUE(lyr_find("Hidden", hidden));
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = drawingAt(from);
    e.line.p2 = drawingAt(to);
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, hidden));
    ent_draw_dl(e, 1, true);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return hidden;
  }
  QImage resting() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }

  std::unique_ptr<PopupAtMouse> popups;
};

TEST_F(PltMenuGuiTest, ACtrlRightClickOnALayoutOpensItsPopupAndMakeCurrentShowsIt) {
  const QPoint a(150, 200), b(500, 200);
  const lgl_addr hidden = LayerWithALine(a, b);
  // The layout shows every layer but Hidden.
  lgl_addr layout = NilAddr();
  {
    LyrRecord r;
    ASSERT_TRUE(lyr_get(hidden, r));
    r.on = 0;
    lyr_put(r);
    ViewRecord v;
    view_init(v);
    view_fromcurr(v);
    SetViewName(v, "Ground floor");
    v.isSheet = 1;
    ASSERT_TRUE(view_add(v));
    layout = v.addr;
    r.on = 1;
    lyr_put(r);
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  // Its frame covers the left half of the canvas.
  const QPoint corner1(20, 20), corner2(canvas()->width() / 2, canvas()->height() - 20);
  RegisterLayoutFrame(true, LayoutFrameWindowPoint(drawingAt(QPoint(corner1.x(), corner2.y()))),
                      LayoutFrameWindowPoint(drawingAt(QPoint(corner2.x(), corner1.y()))), 1, "Ground floor",
                      layout);
  window()->RebuildView();
  ASSERT_GT(inkAlong(resting(), a, b), 0.9);

  PickWindow().plot_layout_mode = 1;
  const QPoint inside(100, 120);
  click(inside, Qt::RightButton, Qt::ControlModifier);
  settle();
  QMenu* popup = mainWindow().PltMenu();
  ASSERT_TRUE(popup->isVisible());
  ASSERT_FALSE(popup->actions().isEmpty());
  EXPECT_EQ(popup->actions().front()->text().toStdString(), "Ground floor");
  lgl_addr exported = NilAddr();
  ctrlRightClickEntAddr(&exported);
  EXPECT_TRUE(eq_lgl_addr(exported, layout));

  // Make current, chosen with the mouse.
  QAction* makeCurrent = nullptr;
  for (QAction* item : popup->actions())
    if (item->objectName() == "mpltMakeCurr") makeCurrent = item;
  ASSERT_NE(makeCurrent, nullptr);
  ASSERT_TRUE(makeCurrent->isEnabled());
  QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(makeCurrent).center());
  settle();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(lyr_ontest(hidden, ActiveAddrSpace()));
  EXPECT_LT(inkAlong(resting(), a, b), 0.05) << "the layout's hidden layer still shows";

  // One step back shows the layer again.
  menu("mEditUndo");
  EXPECT_TRUE(lyr_ontest(hidden, ActiveAddrSpace()));
  EXPECT_GT(inkAlong(resting(), a, b), 0.9);
}

TEST_F(PltMenuGuiTest, ACtrlRightClickBesideEveryLayoutLeavesThePopupEmpty) {
  PickWindow().plot_layout_mode = 1;
  RightClickAddress() = NilAddr();
  click(QPoint(100, 120), Qt::RightButton, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(mainWindow().PltMenu()->actions().isEmpty());
  lgl_addr exported = NilAddr();
  ctrlRightClickEntAddr(&exported);
  EXPECT_TRUE(isnil(exported));
}

}  // namespace
}  // namespace krvn::test
