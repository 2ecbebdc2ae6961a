// Saved views, flattening a view and the quick views in the real main
// window: View > Go to View and a function key show a saved view; the 3D
// view menu's Shift+F6 and F2 leave a new layer of lines on the canvas;
// Ctrl+F12 stores and recalls a quick view. Checked by the canvas's pixels
// and the stored drawing.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/view_window.h"
#include "shell/drawform.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "views3d/saved_views.h"
#include "views3d/view_steps.h"

namespace krvn::test {
namespace {

class SavedViewsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Views2.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    w_ = view_window.max.x - view_window.min.x;
    h_ = view_window.max.y - view_window.min.y;
  }
  void Line(point a, point b, int kind = kEntLine) {
    EntRecord e;
    ent_init(e, kind);
    e.line.p1 = a;
    e.line.p2 = b;
    e.color = 1;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  QImage shown() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  double w_ = 0, h_ = 0;
};

TEST_F(SavedViewsGuiTest, GoToViewAndAFunctionKeyShowTheSavedView) {
  // A line far to the right, a view of it, and the window back where it was.
  const point a{view_window.min.x + 3 * w_ + w_ * 0.2, view_window.min.y + h_ / 2, 0};
  const point b{view_window.min.x + 3 * w_ + w_ * 0.8, a.y, 0};
  Line(a, b);
  const double x0 = ScaleTable.cornerX;
  ScaleTable.cornerX = x0 + 3 * w_;
  RedrawScaleTableView();
  ASSERT_TRUE(AddNamedView("Far"));
  ScaleTable.cornerX = x0;
  RedrawScaleTableView();
  EXPECT_LT(inkAlong(shown(), pixelOf(a), pixelOf(b)), 0.1) << "out of sight";
  SetCurrentSavedView(NilAddr());
  menu("mGotoView");
  key(Qt::Key_F1);
  settle();
  EXPECT_FALSE(isnil(CurrentSavedView())) << "the view was gone to";
  EXPECT_NEAR(ScaleTable.cornerX, x0 + 3 * w_, 1e-6);
  EXPECT_NEAR(view_window.min.x, x0 + 3 * w_, 1e-6);
  const QImage after = shown();
  EXPECT_GT(inkAlong(after, pixelOf(a), pixelOf(b)), 0.9)
      << "the saved view is shown; ink " << inkCount(after, after.rect()) << " at " << pixelOf(a).x() << ","
      << pixelOf(a).y() << " of " << after.width() << "x" << after.height();
}

TEST_F(SavedViewsGuiTest, ShiftF6ThenF2LeavesANewLayerOfLinesOnTheCanvas) {
  const point a{view_window.min.x + w_ * 0.3, view_window.min.y + h_ * 0.4, 0};
  const point b{view_window.min.x + w_ * 0.6, view_window.min.y + h_ * 0.6, h_ * 0.1};
  Line(a, b, kEntLine3D);
  const int32_t layers = numlayer();
  menu("mViewParallel");
  key(Qt::Key_F8, Qt::ShiftModifier);  // the 3D edit menu
  key(Qt::Key_F9, Qt::ShiftModifier);  // its view menu
  key(Qt::Key_F6, Qt::ShiftModifier);  // 2D lines of the view
  key(Qt::Key_F2);                     // into a new layer
  key(Qt::Key_Return);                 // the proposed name kept
  key(Qt::Key_F5);                     // Yes: shown
  settle();
  ASSERT_EQ(numlayer(), layers + 1);
  lgl_addr last = NilAddr();
  for (lgl_addr l = lyr_first(); !isnil(l); l = lyr_next(l)) last = l;
  LyrRecord made;
  ASSERT_TRUE(lyr_get(last, made));
  ASSERT_EQ(Copy(made.entcount), 1);
  EntRecord line;
  ASSERT_TRUE(ent_get(line, made.entfirst, false));
  EXPECT_EQ(line.kind, kEntLine);
  // In plan the flat line lies where the picture showed it.
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  menu("mViewOrtho");
  settle();
  const point p = line.line.p1, q = line.line.p2;
  EXPECT_GT(inkAlong(shown(), pixelOf(p), pixelOf(q)), 0.8);
}

TEST_F(SavedViewsGuiTest, CtrlF12StoresAndRecallsAQuickView) {
  const point a{view_window.min.x + w_ * 0.2, view_window.min.y + h_ / 2, 0};
  const point b{view_window.min.x + w_ * 0.8, a.y, 0};
  Line(a, b);
  menu("mRefresh");
  ASSERT_GT(ScaleTable.currentIndex, 0);
  key(Qt::Key_F12, Qt::ControlModifier);
  key(Qt::Key_F2, Qt::ShiftModifier);  // store
  key(Qt::Key_F4);                     // into view 4
  type("Here");
  key(Qt::Key_Return);
  EXPECT_EQ(ViewSlotName(SavevarViewSlot(4)), "Here");
  ScaleTable.cornerX += 3 * w_;
  RedrawScaleTableView();
  EXPECT_LT(inkAlong(shown(), pixelOf(a), pixelOf(b)), 0.1);
  key(Qt::Key_F4);  // recall view 4
  settle();
  EXPECT_GT(inkAlong(shown(), pixelOf(a), pixelOf(b)), 0.9);
}

}  // namespace
}  // namespace krvn::test
