// The elevation, edit-plane and plane-snap commands and the context menu's
// view onto an entity as a user reaches them in the real main window: the
// 3D view menu's keys, clicks on the canvas, checked by where the canvas
// draws a known point of the drawing.
#include <gtest/gtest.h>

#include <cstring>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QMenu>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "attributes/links/entity_links.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "shell/context_entity_actions.h"
#include "shell/context_menus.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ElevationPlaneGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Elevations.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    w_ = view_window.max.x - view_window.min.x;
    h_ = view_window.max.y - view_window.min.y;
    // A line across the upper part of the window.
    line_ = addLine(at(0.2, 0.75), at(0.8, 0.75));
    menu("mRefresh");
  }
  point at(double fx, double fy) const { return point{view_window.min.x + w_ * fx, view_window.min.y + h_ * fy, 0}; }
  static EntRecord addLine(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    e.color = 1;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e;
  }
  QImage shownAfterMove() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  // Where the current view puts a point of the model, in canvas pixels.
  QPoint shownAt(point p) const {
    point s;
    pnt_xform(p, s, CurMat);
    return pixelOf(s);
  }
  // The 3D menu from the root keys and its view menu.
  void viewMenu() {
    key(Qt::Key_F8, Qt::ShiftModifier);
    key(Qt::Key_F9, Qt::ShiftModifier);
  }
  point middle() const {
    const EntLine l = line_.line;
    return point{(l.p1.x + l.p2.x) / 2, (l.p1.y + l.p2.y) / 2, 0};
  }
  double w_ = 0, h_ = 0;
  EntRecord line_{};
};

TEST_F(ElevationPlaneGuiTest, AnElevationFromTheViewMenuLooksAlongThePickedLine) {
  menu("mViewIsometric");
  viewMenu();
  key(Qt::Key_F7);  // the elevation
  key(Qt::Key_F1);  // pick an eye
  click(pixelOf(at(0.5, 0.1)));
  click(pixelOf(at(0.5, 0.5)));
  EXPECT_EQ(SvViewMode(), kViewParallel);
  const QPoint m = shownAt(middle());
  ASSERT_TRUE(canvas()->rect().contains(m));
  EXPECT_NEAR(m.x(), pixelOf(point{ScreenBox.centre.x, 0, 0}).x(), 2) << "straight ahead of the eye";
  EXPECT_TRUE(inkNear(shownAfterMove(), m, 2)) << "the line is seen edge on where the view puts it";
}

TEST_F(ElevationPlaneGuiTest, TheEditPlaneFromTheViewMenuTurnsTheView) {
  menu("mViewIsometric");
  viewMenu();
  key(Qt::Key_F9);  // the edit plane
  const QImage before = shownAfterMove();
  const mat4 start = CurMat;
  click(pixelOf(at(0.3, 0.3)));
  click(pixelOf(at(0.6, 0.5)));
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_NE(std::memcmp(&start, &CurMat, sizeof start), 0);
  EXPECT_NE(shownAfterMove(), before);
}

// Three picks in plan: the plan seen straight on again, the picks moved to
// the window's middle.
TEST_F(ElevationPlaneGuiTest, ThreePicksOfThePlaneSnapTurnTheView) {
  viewMenu();
  key(Qt::Key_F10);  // the plane snap
  const QImage before = shownAfterMove();
  const mat4 start = CurMat;
  click(QPoint(canvas()->width() / 3, canvas()->height() / 2));
  click(QPoint(canvas()->width() / 2, canvas()->height() / 2));
  click(QPoint(canvas()->width() / 2, canvas()->height() / 3));
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_NE(std::memcmp(&start, &CurMat, sizeof start), 0);
  EXPECT_NE(shownAfterMove(), before);
}

// The context menu's item on a line gives the plan centred on it.
TEST_F(ElevationPlaneGuiTest, TheContextItemCentresThePlanOnALine) {
  menu("mViewIsometric");
  EntRecord e;
  ASSERT_TRUE(ent_get(e, line_.addr, false));
  RightClickEntity() = e;
  RightClickAddress() = e.addr;
  ssClear(kSelSetContext);
  ssAdd(kSelSetContext, e);
  MenuHandler handler = EntityContextHandler("mCrcGetPlane");
  ASSERT_TRUE(handler);
  QAction item;
  item.setObjectName("mCrcGetPlane");
  handler(&item);
  settle();
  EXPECT_EQ(SvViewMode(), kViewPlan);
  const QPoint m = pixelOf(middle());
  EXPECT_NEAR(m.x(), canvas()->width() / 2, 2);
  EXPECT_NEAR(m.y(), canvas()->height() / 2, 2);
  EXPECT_TRUE(inkNear(shownAfterMove(), m, 2));
}

// The View menu ticks the projection in force, whichever way it came.
TEST_F(ElevationPlaneGuiTest, TheProjectionItemFollowsTheView) {
  auto ticked = [this](const char* name) {
    QAction* item = mainWindow().FindMenuItem(name, false);
    return item && item->isChecked();
  };
  menu("mViewIsometric");
  EXPECT_TRUE(ticked("mViewParallel"));
  EXPECT_FALSE(ticked("mViewOrtho"));
  menu("mViewOrtho");
  EXPECT_TRUE(ticked("mViewOrtho"));
  EXPECT_FALSE(ticked("mViewParallel"));
}

// Two drawings in two views: each window is drawn through its own.
TEST_F(ElevationPlaneGuiTest, EachDrawingKeepsItsOwnView) {
  menu("mViewIsometric");
  const mat4 iso = CurMat;
  TDrawform* first = window();
  ASSERT_NE(newDrawing("Second.kvd"), nullptr);
  menu("mViewFront");
  ASSERT_NE(SvViewMode(), kViewPlan);
  const mat4 front = CurMat;
  ASSERT_NE(std::memcmp(&iso, &front, sizeof iso), 0);
  // The Window menu enables its items as it opens.
  QMenu* windows = mainWindow().FindMenuItem("mWindow", false)->menu();
  windows->popup(QPoint(0, 0));
  settle();
  windows->hide();
  settle();
  menu("mWindowNext");
  ASSERT_EQ(window(), first);
  EXPECT_EQ(std::memcmp(&CurMat, &iso, sizeof iso), 0);
  EXPECT_EQ(std::memcmp(&view_matrix, &iso, sizeof iso), 0) << "the pipeline draws through the first drawing's view";
  menu("mRefresh");
  const QPoint m = shownAt(middle());
  ASSERT_TRUE(canvas()->rect().contains(m));
  EXPECT_TRUE(inkNear(shownAfterMove(), m, 2));
}

}  // namespace
}  // namespace krvn::test
