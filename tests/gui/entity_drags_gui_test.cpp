// Previews and edits whose pixels the user sees: the next smart wall of a
// run following the mouse in the real window, and the canvas after a fillet
// between two arc segments of a polyline, which must hold what a full
// redraw of the drawing shows.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <cmath>
#include <vector>

#include "architecture/walls.h"
#include "commands/cursor_snap.h"
#include "commands/drag_objects.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "draw2d/polyline_edit.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class EntityDragsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Drags.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static size_t Count(uint8_t kind) {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) ++n;
    return n;
  }
  // Pixels of a that differ from b within the rectangle.
  static int Differ(const QImage& a, const QImage& b, QRect r) {
    int n = 0;
    r = r.intersected(a.rect()).intersected(b.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

// After the side pick the next wall follows the mouse from the end of the
// first: it shows where the mouse is and is gone where the mouse was.
TEST_F(EntityDragsGuiTest, TheNextWallOfARunFollowsTheMouse) {
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(true);
  click(QPoint(60, 60));  // ends the root's wait; the walls start
  settle();
  const QPoint a(200, 350), b(450, 350), side(325, 250);
  click(a);
  click(b);
  click(side);
  settle();
  ASSERT_EQ(Count(kEntWall), 1u);
  EXPECT_EQ(drag_mode, -kDragEntNext);
  const QImage resting = restingScreen();

  const QPoint up(450, 120);
  moveTo(up);
  settle();
  const QImage dragged = screen();
  // The wall from b up to the mouse: ink half-way along it that the resting
  // canvas does not have.
  EXPECT_GT(Differ(dragged, resting, QRect(400, 200, 100, 60)), 20);
  moveTo(QPoint(650, 350));
  settle();
  const QImage moved = screen();
  EXPECT_EQ(Differ(moved, resting, QRect(400, 200, 100, 60)), 0) << "the earlier preview is gone";
  EXPECT_GT(Differ(moved, resting, QRect(520, 300, 60, 100)), 20);

  click(QPoint(650, 350));
  settle();
  EXPECT_EQ(Count(kEntWall), 2u);
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// A fillet between two arc segments leaves the canvas as a full redraw of
// the drawing shows it: nothing of the old arcs stays near the corner.
TEST_F(EntityDragsGuiTest, AnArcArcCornerLeavesNoPixelOfTheOldArcs) {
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
  MyBitBlast();
  settle();

  SetSavevarFilletRadius(std::fabs(drawingAt(v).x - drawingAt(p).x) / 10);
  mstate_result(kMenuPolyEdit);
  settle();
  key(Qt::Key_F6, Qt::ShiftModifier);
  click(QPoint(300, 340));
  click(QPoint(360, 200));
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const QImage after = restingScreen();
  ASSERT_FALSE(inkNear(after, v, 1)) << "the sharp corner is gone";

  dwg_redraw(1, false, false);
  MyBitBlast();
  settle();
  const QImage redrawn = restingScreen();
  const QRect corner(v.x() - 60, v.y() - 60, 120, 120);
  EXPECT_EQ(Differ(after, redrawn, corner), 0);
}

}  // namespace
}  // namespace krvn::test
