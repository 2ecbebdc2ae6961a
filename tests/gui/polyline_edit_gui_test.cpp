// The polyline editor in the real main window: four lines joined into a
// polyline, one of its vertices moved by real clicks (with its live preview)
// and a corner rounded, checked by what the canvas shows and what the drawing
// stores. No menu or key of the landed menus leads to menu 18 yet, so the
// case enters it as a menu number, the way a key string or a toolbar button
// delivers one.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cmath>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "draw2d/polyline_edit.h"
#include "styles/hatch/hatch_command.h"
#include "display/hatch_records.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PolylineEditGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Pedit.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  // One line drawn at the root by two clicks.
  void DrawLine(QPoint a, QPoint b) {
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
  static std::vector<EntRecord> Polylines() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntPolyline) out.push_back(e);
    return out;
  }
  static EntRecord ReadPline(const EntRecord& pl) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, lgl_addr{pl.addr}, false));
    return e;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

TEST_F(PolylineEditGuiTest, JoinFourLinesThenMoveAVertexByTwoClicks) {
  const QPoint a(200, 300), b(400, 300), c(400, 150), d(200, 150);
  DrawLine(a, b);
  DrawLine(b, c);
  DrawLine(c, d);
  DrawLine(d, a);
  QImage before = restingScreen();
  ASSERT_GT(inkAlong(before, b, c), 0.9);

  const std::vector<std::string> root = keyCaptions();
  mstate_result(kMenuPolyEdit);
  settle();
  EXPECT_NE(keyCaptions(), root) << "the editor's keys show";
  key(Qt::Key_F3, Qt::ShiftModifier);  // join
  click(QPoint(a.x() + 20, a.y()));     // near one end of the first line
  key(Qt::Key_F10, Qt::ShiftModifier);  // back to the editor's main keys
  ASSERT_EQ(Polylines().size(), 1u) << "the four lines became one polyline";
  const EntRecord pl = Polylines()[0];
  EXPECT_EQ(int{pl.pline.closed}, 1);

  key(Qt::Key_F3);  // move vertex
  click(c);         // picks the polyline and its vertex
  const QPoint moved(500, 100);
  click(moved);

  EntRecord now;
  ASSERT_TRUE(ent_get(now, lgl_addr{pl.addr}, false));
  ASSERT_EQ(Copy(now.kind), kEntPolyline);
  std::vector<PvertRecord> chain = polyvert_readchain(ActiveAddrSpace(), lgl_addr{now.pline.vfirst});
  ASSERT_EQ(chain.size(), 4u);
  const point want = drawingAt(moved);
  EXPECT_NEAR(point{chain[2].pnt}.x, want.x, 1e-6);
  EXPECT_NEAR(point{chain[2].pnt}.y, want.y, 1e-6);
  EXPECT_NEAR(point{chain[1].pnt}.x, drawingAt(b).x, 1e-6) << "the other vertices stay";

  key(Qt::Key_F10, Qt::ShiftModifier);
  QImage after = restingScreen();
  EXPECT_GT(inkAlong(after, b, moved), 0.9);
  EXPECT_GT(inkAlong(after, moved, d), 0.9);
  EXPECT_LT(inkAlong(after, QPoint(400, 290), QPoint(400, 160)), 0.1) << "the old edge is gone";
}


// The square of the first case, joined from four lines.
TEST_F(PolylineEditGuiTest, ALiveVertexDragThenACornerFilletByClicks) {
  const QPoint a(200, 300), b(400, 300), c(400, 150), d(200, 150);
  DrawLine(a, b);
  DrawLine(b, c);
  DrawLine(c, d);
  DrawLine(d, a);
  mstate_result(kMenuPolyEdit);
  settle();
  key(Qt::Key_F3, Qt::ShiftModifier);
  click(QPoint(a.x() + 20, a.y()));
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Polylines().size(), 1u);
  const EntRecord pl = Polylines()[0];

  // Move vertex: while the cursor moves, the two sides follow it.
  key(Qt::Key_F3);
  click(c);
  const QPoint moved(500, 100);
  moveTo(moved);
  const QImage dragging = screen();
  EXPECT_GT(inkAlong(dragging, b, moved), 0.9) << "the side from the previous vertex follows the cursor";
  EXPECT_GT(inkAlong(dragging, moved, d), 0.9);
  click(moved);
  std::vector<PvertRecord> chain = polyvert_readchain(ActiveAddrSpace(), lgl_addr{ReadPline(pl).pline.vfirst});
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_NEAR(point{chain[2].pnt}.x, drawingAt(moved).x, 1e-6);

  // Corner fillet at b: Shift+F6, then the two sides that meet there.
  const double side = std::fabs(drawingAt(b).x - drawingAt(a).x);
  SetSavevarFilletRadius(side / 4);
  key(Qt::Key_F6, Qt::ShiftModifier);
  click(QPoint((a.x() + b.x()) / 2, a.y()));
  click(QPoint((b.x() + moved.x()) / 2, (b.y() + moved.y()) / 2));
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  // The corner rebuilds the polyline.
  ASSERT_EQ(Polylines().size(), 1u);
  const EntRecord now = Polylines()[0];
  chain = polyvert_readchain(ActiveAddrSpace(), lgl_addr{now.pline.vfirst});
  ASSERT_EQ(chain.size(), 5u) << "one more vertex";
  EXPECT_NE(Copy(chain[1].bulge), 0.0) << "the corner became an arc";
  const QImage after = restingScreen();
  EXPECT_FALSE(inkNear(after, b, 2)) << "the sharp corner is gone";
  EXPECT_GT(inkAlong(after, a, QPoint(a.x() + 100, a.y())), 0.9) << "the rest of the side stays";
}

// Two arc segments meeting at a corner, filleted by Shift+F6 and two
// clicks on the arcs: the polyline is made through the drawing's own
// routines, then shown and edited as the user does.
TEST_F(PolylineEditGuiTest, AFilletBetweenTwoArcSegmentsByClicks) {
  const QPoint p(200, 300), v(400, 300), n(400, 100);
  PvertRecord w;
  lgl_addr first = NilAddr(), last = NilAddr();
  const double bulges[3] = {0.4, -0.4, 0.0};
  const QPoint pts[3] = {p, v, n};
  for (int i = 0; i < 3; ++i) {
    polyvert_init(w);
    w.pnt = drawingAt(pts[i]);
    w.bulge = bulges[i];
    w.shape = bulges[i] != 0.0 ? kPvertArc : kPvertStraight;
    ASSERT_TRUE(polyvert_add(w, first, last));
  }
  EntRecord pl = DrawnBoundaryPolyline(first, last, false);
  ASSERT_TRUE(ent_add2lyr(pl, StateRec.props, SavevarCurrentLayer()));
  dwg_redraw(1, false, false);
  MyBitBlast();  // the back buffer reaches the window as after a command step
  settle();
  ASSERT_TRUE(inkNear(restingScreen(), v, 1)) << "the sharp corner shows";

  SetSavevarFilletRadius(std::fabs(drawingAt(v).x - drawingAt(p).x) / 10);
  mstate_result(kMenuPolyEdit);
  settle();
  key(Qt::Key_F6, Qt::ShiftModifier);
  click(QPoint(300, 340));  // the middle of the first arc
  click(QPoint(360, 200));  // the middle of the second
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Polylines().size(), 1u);
  const std::vector<PvertRecord> chain =
      polyvert_readchain(ActiveAddrSpace(), lgl_addr{Polylines()[0].pline.vfirst});
  ASSERT_EQ(chain.size(), 4u) << "the fillet's end is a new vertex";
  const QImage after = restingScreen();
  // The fillet shows: its middle lies inside the corner, off both arcs.
  point fc{};
  double fr = 0.0, s0 = 0.0, e0 = 0.0;
  bool ccw = true;
  bulgearc_calc(point{chain[1].pnt}, point{chain[1].nextPnt}, Copy(chain[1].bulge), fc, fr, s0, e0, ccw);
  const double midAng = (s0 + e0) / 2;
  EXPECT_TRUE(inkNear(after, pixelOf(point{fc.x + fr * std::cos(midAng), fc.y + fr * std::sin(midAng), 0}), 2));
  EXPECT_TRUE(inkNear(after, QPoint(300, 340), 2)) << "the arcs stay";
  EXPECT_TRUE(inkNear(after, QPoint(360, 200), 2));
  // Nothing of the sharp corner is left on the screen, before any redraw:
  // the old polyline, drawn while the list did not hold it, is erased.
  for (int dx = -5; dx <= 5; ++dx)
    for (int dy = -5; dy <= 5; ++dy) EXPECT_FALSE(inkNear(after, v + QPoint(dx, dy), 0)) << dx << "," << dy;
}

// A hatched polyline whose boundary is not drawn shows its outline while
// the editor runs, so that it can be seen and picked, and hides it again
// when the editor is left.
TEST_F(PolylineEditGuiTest, AnInvisibleHatchBoundaryShowsWhileTheEditorRuns) {
  const QPoint a(200, 300), b(400, 300), c(400, 150), d(200, 150);
  lgl_addr first = NilAddr(), last = NilAddr();
  for (QPoint q : {a, b, c, d}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = drawingAt(q);
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  EntRecord pl = DrawnBoundaryPolyline(first, last, true);
  ASSERT_TRUE(ent_add2lyr(pl, StateRec.props, SavevarCurrentLayer()));
  HatchRec h;
  HatchRecDefaults(h);
  SetHatchRecName(h, "NoSuchPattern");  // no lines: only the outline could show
  h.bndVisible = 0;
  WriteEntHatch(pl, h, 0, false);
  dwg_redraw(1, false, false);
  MyBitBlast();  // the back buffer reaches the window as after a command step
  settle();
  const QPoint mid((a.x() + b.x()) / 2, a.y());
  ASSERT_FALSE(inkNear(restingScreen(), mid, 1)) << "the boundary is hidden";

  mstate_result(kMenuPolyEdit);
  settle();
  EXPECT_TRUE(inkNear(restingScreen(), mid, 1)) << "shown while editing";
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_FALSE(inkNear(restingScreen(), mid, 1)) << "hidden again";
}

}  // namespace
}  // namespace krvn::test
