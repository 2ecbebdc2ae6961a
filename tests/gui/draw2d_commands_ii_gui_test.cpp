// The ellipse, polygon, parallel, freehand, divide and link commands in
// the real main window: started from the keys and menus a user takes, given
// points by real clicks on the canvas, checked by what the canvas shows and
// what the drawing stores; their previews leave no pixel behind.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "draw2d/divide.h"
#include "draw2d/freehand.h"
#include "draw2d/linkline.h"
#include "draw2d/parallel.h"
#include "draw2d/polygon.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class Draw2CommandsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Draw2.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static std::vector<EntRecord> OfKind(int kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  void exitKey() { key(Qt::Key_F10, Qt::ShiftModifier); }
  // Pixels that differ, leaving out the square about the clicked point
  // where the input's reference marker stays.
  static int Differences(const QImage& a, const QImage& b, QPoint marker) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (std::abs(x - marker.x()) > 24 || std::abs(y - marker.y()) > 24) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  double PixelsPerUnit() const {
    const point a = drawingAt(QPoint(100, 100)), b = drawingAt(QPoint(200, 100));
    return 100.0 / std::hypot(b.x - a.x, b.y - a.y);
  }
};

TEST_F(Draw2CommandsGuiTest, AnEllipseByItsBoxFromTheCurvesMenu) {
  SetSvEllipseMethod(0);
  SetSavevarDragArcs(true);
  SetSavevarEllipseAsArcs(false);
  const QImage before = restingScreen();
  key(Qt::Key_F5, Qt::ShiftModifier);  // the Curves menu
  key(Qt::Key_F5, Qt::ShiftModifier);  // the ellipse
  click(QPoint(200, 200));
  moveTo(QPoint(380, 280));
  moveTo(QPoint(400, 300));  // the preview follows
  EXPECT_TRUE(inkNear(screen(), QPoint(300, 300), 2)) << "the preview's lowest point";
  exitKey();  // back to the first corner: the preview is taken off
  // The preview is gone: its lowest point is background again, and what
  // still differs is no more than the input's markers.
  const QImage after = restingScreen();
  EXPECT_FALSE(inkNear(after, QPoint(300, 300), 1));
  EXPECT_LT(Differences(after, before, QPoint(200, 200)), 30);
  click(QPoint(200, 200));
  click(QPoint(400, 300));
  ASSERT_EQ(OfKind(kEntEllipse).size(), 1u);
  const QImage shown = restingScreen();
  for (QPoint p : {QPoint(200, 250), QPoint(400, 250), QPoint(300, 200), QPoint(300, 300)})
    EXPECT_TRUE(inkNear(shown, p, 2)) << p.x() << "," << p.y();
  EXPECT_FALSE(inkNear(shown, QPoint(300, 250), 3)) << "the middle stays empty";
  exitKey();
  exitKey();
  menu("mEditUndo");
  EXPECT_TRUE(OfKind(kEntEllipse).empty());
}

TEST_F(Draw2CommandsGuiTest, APolygonByTwoClicksWithItsPreview) {
  SetSavevarPolySides(4);
  SetSavevarPolyDrag(true);
  SetSavevarPolyCentre(true);
  SetSavevarPolyVertex(true);
  SetSavevarPolyDiameter(true);
  SetSavevarPolyInscribed(true);
  SetSavevarPolyWallstyle(false);
  const QImage before = restingScreen();
  mstate_result(kMenuPolygons);
  click(QPoint(200, 300));
  moveTo(QPoint(380, 300));
  moveTo(QPoint(400, 300));
  EXPECT_GT(inkAlong(screen(), QPoint(200, 300), QPoint(300, 200)), 0.9) << "the preview";
  exitKey();
  const QImage after = restingScreen();
  EXPECT_LT(inkAlong(after, QPoint(210, 290), QPoint(290, 210)), 0.05) << "the preview is taken off";
  EXPECT_LT(Differences(after, before, QPoint(200, 300)), 30);
  click(QPoint(200, 300));
  click(QPoint(400, 300));
  exitKey();
  ASSERT_EQ(OfKind(kEntLine).size(), 4u);
  ASSERT_EQ(OfKind(kEntPoint).size(), 1u);
  const QImage shown = restingScreen();
  for (const EntRecord& e : OfKind(kEntLine)) {
    const EntLine l = e.line;
    EXPECT_GT(inkAlong(shown, pixelOf(l.p1), pixelOf(l.p2)), 0.9);
  }
  EXPECT_GT(inkAlong(shown, QPoint(200, 300), QPoint(300, 200)), 0.9);
  EXPECT_GT(inkAlong(shown, QPoint(300, 400), QPoint(400, 300)), 0.9);
}

TEST_F(Draw2CommandsGuiTest, AParallelCopyOfALineByClicks) {
  click(QPoint(200, 300));
  click(QPoint(400, 300));
  exitKey();
  ASSERT_EQ(OfKind(kEntLine).size(), 1u);
  SetSvParTyped(true);
  SetSavevarParThrough(false);
  SetSavevarParDist(40.0 / PixelsPerUnit());
  mstate_result(kMenuParallel);
  click(QPoint(300, 300));  // the line
  click(QPoint(300, 350));  // below it
  exitKey();
  const std::vector<EntRecord> lines = OfKind(kEntLine);
  ASSERT_EQ(lines.size(), 2u);
  const EntLine copy = lines[1].line;
  const QPoint a = pixelOf(copy.p1), b = pixelOf(copy.p2);
  EXPECT_NEAR(a.y(), 340, 1);
  EXPECT_NEAR(b.y(), 340, 1);
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, QPoint(200, 340), QPoint(400, 340)), 0.95);
  EXPECT_GT(inkAlong(shown, QPoint(200, 300), QPoint(400, 300)), 0.95) << "the original stays";
  menu("mEditUndo");
  EXPECT_EQ(OfKind(kEntLine).size(), 1u);
}

TEST_F(Draw2CommandsGuiTest, AFreehandStrokeFollowsTheMouseAndIsStoredAsLines) {
  SetSavevarFreehandMode(0);
  mstate_result(kMenuFreehand);
  click(QPoint(200, 300));
  for (int x = 220; x <= 400; x += 20) moveTo(QPoint(x, 300 - (x - 200) / 2));
  EXPECT_GT(inkAlong(screen(), QPoint(210, 295), QPoint(390, 205)), 0.9) << "the stroke shows as it is drawn";
  click(QPoint(400, 200));
  exitKey();
  EXPECT_GE(OfKind(kEntLine).size(), 2u);
  EXPECT_GT(inkAlong(restingScreen(), QPoint(210, 295), QPoint(390, 205)), 0.9);
  menu("mEditUndo");
  EXPECT_TRUE(OfKind(kEntLine).empty());
  EXPECT_LT(inkAlong(restingScreen(), QPoint(210, 295), QPoint(390, 205)), 0.05);
}

TEST_F(Draw2CommandsGuiTest, DividingAPickedLineStoresThePointsBetweenItsEnds) {
  click(QPoint(200, 300));
  click(QPoint(400, 300));
  exitKey();
  ASSERT_EQ(OfKind(kEntLine).size(), 1u);
  SetSvDivCount(4);
  SetSvDivGolden(false);
  mstate_result(kMenuDivide);
  key(Qt::Key_F3);  // pick an entity
  click(QPoint(380, 300));
  std::vector<EntRecord> points = OfKind(kEntPoint);
  ASSERT_EQ(points.size(), 3u);
  std::vector<int> xs;
  for (const EntRecord& e : points) {
    const QPoint at = pixelOf(point{e.marker.p1});
    EXPECT_NEAR(at.y(), 300, 1);
    xs.push_back(at.x());
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], 250, 1);
  EXPECT_NEAR(xs[1], 300, 1);
  EXPECT_NEAR(xs[2], 350, 1);
  exitKey();
  exitKey();
  menu("mEditUndo");
  EXPECT_TRUE(OfKind(kEntPoint).empty());
  EXPECT_EQ(OfKind(kEntLine).size(), 1u);
}

TEST_F(Draw2CommandsGuiTest, LinkingTwoClickedLinesMakesOneGroup) {
  for (int y : {300, 350}) {
    click(QPoint(200, y));
    click(QPoint(400, y));
    exitKey();
  }
  ASSERT_EQ(OfKind(kEntLine).size(), 2u);
  auto groupEnds = [] {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += ent_isgrpend(ActiveAddrSpace(), e.addr) ? 1 : 0;
    return n;
  };
  ASSERT_EQ(groupEnds(), 2);
  mstate_result(kMenuLinkline);
  click(QPoint(300, 300));
  click(QPoint(300, 350));
  exitKey();  // links what is pending
  EXPECT_EQ(groupEnds(), 1);
  EXPECT_EQ(OfKind(kEntLine).size(), 2u);
  exitKey();
  menu("mEditUndo");
  EXPECT_EQ(groupEnds(), 2);
}

// Each circle item of Create > 2D Curves draws the circle it names: the
// centre and a point at the radius, the two ends of a diameter, or three
// points on the circle.
TEST_F(Draw2CommandsGuiTest, TheCreateMenusCircleItemsDrawTheCircleTheyName) {
  SetSavevarDragArcs(false);
  struct Case {
    const char* item;
    std::vector<QPoint> clicks;
    QPoint centre;
    double radiusPx;
  };
  const Case cases[] = {
      {"mRadCirc2d", {QPoint(300, 300), QPoint(360, 300)}, QPoint(300, 300), 60},
      {"mDiaCirc2d", {QPoint(300, 300), QPoint(360, 300)}, QPoint(330, 300), 30},
      {"m3ptCirc2d", {QPoint(240, 300), QPoint(300, 240), QPoint(360, 300)}, QPoint(300, 300), 60},
  };
  const double perPx = 1.0 / PixelsPerUnit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const size_t before = OfKind(kEntCircle).size();
    menu(c.item);
    for (const QPoint& p : c.clicks) click(p);
    exitKey();
    exitKey();
    const std::vector<EntRecord> circles = OfKind(kEntCircle);
    ASSERT_EQ(circles.size(), before + 1);
    const point want = drawingAt(c.centre);
    EXPECT_NEAR(circles.back().circle.centre.x, want.x, 1.5 * perPx);
    EXPECT_NEAR(circles.back().circle.centre.y, want.y, 1.5 * perPx);
    EXPECT_NEAR(circles.back().circle.radius, c.radiusPx * perPx, 1.5 * perPx);
  }
}

}  // namespace
}  // namespace krvn::test
