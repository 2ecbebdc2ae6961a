// The projection of each drawing window as a user meets it with two
// drawings open: the projection toolbar's buttons and the Window menu, a
// circle drawn by clicks, checked by the canvas's pixels and the pad's lit
// button.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "shell/toolbars.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "support/drawing_test.h"
#include "support/polygon_menu_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ProjectionWindowsGuiTest : public PolygonMenuWindowTest {
 protected:
  ProjectionWindowsGuiTest() : PolygonMenuWindowTest("First.kvd") {}
  QToolButton* pad(const char* name) const {
    QToolBar* bar = mainWindow().Toolbars()->Bar("TBProjection");
    return bar ? bar->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
  }
  // A click on the pad's button, as the user gives it.
  void pressPad(const char* name) {
    QToolButton* b = pad(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
  }
  // The pad's buttons that are lit.
  std::vector<std::string> lit() const {
    std::vector<std::string> out;
    for (const char* name : {"parallel", "frontelev", "perspective", "leftelev", "plan", "rightelev", "isometric",
                             "rearelev", "oblique"})
      if (QToolButton* b = pad(name); b && b->isChecked()) out.emplace_back(name);
    return out;
  }
  // Chooses the drawing of the Window menu's list, as a click on it does.
  void chooseWindow(const char* item) {
    QMenu* list = mainWindow().FindMenuItem("mWindow", false)->menu();
    list->popup(QPoint(0, 0));
    settle();
    list->hide();
    settle();
    menu(item);
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  static bool Identity(const mat4& m) {
    mat4 ident;
    setident(ident);
    return std::memcmp(&m, &ident, sizeof m) == 0;
  }
  // The Curves menu's circle by centre and radius, drawn by two clicks.
  void drawCircle(QPoint centre, int radius) {
    key(Qt::Key_F5, Qt::ShiftModifier);
    key(Qt::Key_F1, Qt::ShiftModifier);
    click(centre);
    click(centre + QPoint(radius, 0));
    // Back at the root, where the view keys are taken.
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
  }
  // The one circle of the drawing shown round about that centre.
  void expectCircleShownAt(QPoint centre, int radius) {
    int circles = 0;
    for (const EntRecord& e : StoredEntities()) circles += e.kind == kEntCircle;
    ASSERT_EQ(circles, 1);
    const QImage shown = restingScreen();
    for (QPoint off : {QPoint(radius, 0), QPoint(-radius, 0), QPoint(0, radius), QPoint(0, -radius)})
      EXPECT_TRUE(inkNear(shown, centre + off, 1)) << "the circle passes " << off.x() << "," << off.y();
    EXPECT_FALSE(inkNear(shown, centre + QPoint(radius / 2, radius / 2), 3)) << "nothing inside but its centre";
  }
};

// A second drawing made while the first shows the isometric view starts in
// the plan: it says plan, lights the plan button alone and draws in the
// plan (a circle, which goes through the view's matrix even there); the
// first keeps its isometric view, and both switch on.
TEST_F(ProjectionWindowsGuiTest, ASecondDrawingAfterAnIsometricOneShowsAndDrawsThePlan) {
  TDrawform* first = window();
  pressPad("isometric");
  ASSERT_EQ(SvViewMode(), kViewParallel);
  const mat4 iso = CurMat;
  ASSERT_FALSE(Identity(iso));
  EXPECT_EQ(lit(), std::vector<std::string>{"parallel"}) << "the isometric view is a parallel projection";

  TDrawform* second = newDrawing("Second.kvd");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  gridSnapOff();
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_TRUE(Identity(CurMat)) << "the new drawing's view is the plan it says it shows";
  EXPECT_EQ(lit(), std::vector<std::string>{"plan"});
  drawCircle(QPoint(400, 300), 60);
  expectCircleShownAt(QPoint(400, 300), 60);

  chooseWindow("mWindowList1");
  ASSERT_EQ(window(), first);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_EQ(std::memcmp(&CurMat, &iso, sizeof iso), 0) << "the first window keeps its isometric view";
  EXPECT_EQ(lit(), std::vector<std::string>{"parallel"});
  pressPad("plan");
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_TRUE(Identity(CurMat));
  EXPECT_EQ(lit(), std::vector<std::string>{"plan"});

  chooseWindow("mWindowList2");
  ASSERT_EQ(window(), second);
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_TRUE(Identity(CurMat));
  EXPECT_EQ(lit(), std::vector<std::string>{"plan"});
  pressPad("isometric");
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_FALSE(Identity(CurMat));
  pressPad("plan");
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_TRUE(Identity(CurMat));
  EXPECT_EQ(lit(), std::vector<std::string>{"plan"});
}

// The same for a drawing saved in the plan and opened beside one in the
// isometric view.
TEST_F(ProjectionWindowsGuiTest, ADrawingOpenedAfterAnIsometricOneShowsItsPlan) {
  drawCircle(QPoint(400, 300), 60);
  menu("mSave");
  menu("mClose");
  ASSERT_EQ(window(), nullptr);
  ASSERT_NE(newDrawing("Iso.kvd"), nullptr);
  pressPad("isometric");
  ASSERT_EQ(SvViewMode(), kViewParallel);
  ASSERT_NE(openDrawing("First.kvd"), nullptr);
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_TRUE(Identity(CurMat));
  EXPECT_EQ(lit(), std::vector<std::string>{"plan"});
  expectCircleShownAt(QPoint(400, 300), 60);
}

// The walk that found it: contours made in the second drawing lie in its
// plan where the triangle they cross is shown.
TEST_F(ProjectionWindowsGuiTest, ContoursInASecondDrawingAfterAnIsometricOneLieOnTheirTriangle) {
  pressPad("isometric");
  ASSERT_EQ(SvViewMode(), kViewParallel);
  ASSERT_NE(newDrawing("Second.kvd"), nullptr);
  gridSnapOff();
  // One triangle rising from 0 at the lower left to 1000 at the others; the
  // drawing's first contour (384) runs across it at 38.4 % of each edge.
  const QPoint bl(150, 350), br(450, 350), tl(150, 100);
  EntRecord t;
  EntInitDefault(t, kEntPolygon, 0);
  t.poly.nverts = 3;
  const point v[3] = {point{drawingAt(bl).x, drawingAt(bl).y, 0}, point{drawingAt(br).x, drawingAt(br).y, 1000},
                      point{drawingAt(tl).x, drawingAt(tl).y, 1000}};
  std::memcpy(reinterpret_cast<uint8_t*>(&t) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), v, sizeof v);
  ASSERT_TRUE(ent_add2lyr(t, StateRec.props, SavevarCurrentLayer()));
  menu("mRefresh");
  PolygonMenuKey(14);
  Fn(17);  // the source: polygons
  Fn(3);
  click(QPoint(100, 400));
  click(QPoint(500, 50));
  settle();
  int contours = 0;
  for (const EntRecord& e : StoredEntities()) contours += e.kind == kEntPolyline;
  ASSERT_EQ(contours, 2) << "levels 384 and 768";
  const QPoint a(bl.x() + (br.x() - bl.x()) * 384 / 1000, bl.y());
  const QPoint b(bl.x(), bl.y() + (tl.y() - bl.y()) * 384 / 1000);
  const QPoint d = b - a;
  EXPECT_GT(inkAlong(restingScreen(), a + d / 10, a + d * 9 / 10), 0.8) << "the 384 contour across the triangle";
  Exit();
}

}  // namespace
}  // namespace krvn::test
