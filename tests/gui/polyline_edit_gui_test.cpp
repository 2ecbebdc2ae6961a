// The polyline editor in the real main window: four lines joined into a
// polyline and one of its vertices moved by real clicks, checked by what the canvas shows and what the drawing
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
#include "draw2d/polyline_edit.h"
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

}  // namespace
}  // namespace krvn::test
