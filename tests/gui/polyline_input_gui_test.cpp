// The Curves menu's polylines in the real main window: the menu opened by
// its root key, Shift+F6, vertices clicked on the canvas, the exit key; then
// the stored polyline and the pixels checked.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

// Whether a state is on the command stack (the state that asked for input
// lies below the pick state or the key wait that holds the input).

class PolylineInputGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Polylines.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

TEST_F(PolylineInputGuiTest, ClickedVerticesAreStoredAndShown) {
  const QPoint a(150, 300), b(450, 300), c(450, 120);
  key(Qt::Key_F5, Qt::ShiftModifier);  // the Curves menu
  ASSERT_TRUE(StateOnStack(360) && !StateOnStack(16));
  key(Qt::Key_F6, Qt::ShiftModifier);
  ASSERT_TRUE(StateOnStack(16));
  click(a);
  click(b);
  click(c);
  Exit();
  ASSERT_TRUE(StateOnStack(16)) << "the next polyline is asked for";
  const std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(Copy(stored[0].kind), kEntPolyline);
  const EntPolyline pl = stored[0].pline;
  const std::vector<PvertRecord> chain = polyvert_readchain(ActiveAddrSpace(), pl.vfirst);
  ASSERT_EQ(chain.size(), 3u);
  const QPoint shownAt[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const QPoint at = pixelOf(point{chain[i].pnt});
    EXPECT_LE((at - shownAt[i]).manhattanLength(), 2) << "vertex " << i;
  }
  Exit();
  EXPECT_TRUE(StateOnStack(360) && !StateOnStack(16));
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, b), 0.95);
  EXPECT_GT(inkAlong(shown, b, c), 0.95);
  EXPECT_LT(inkAlong(shown, c, a), 0.05) << "an open polyline has no closing side";
  Exit();
}

// Erased by the root menu's F7 and brought back by Edit > Undo: the
// polyline returns with every vertex, on the screen too.
TEST_F(PolylineInputGuiTest, AnErasedPolylineComesBackWithUndo) {
  const QPoint a(150, 300), b(450, 300), c(450, 120);
  key(Qt::Key_F5, Qt::ShiftModifier);
  key(Qt::Key_F6, Qt::ShiftModifier);
  click(a);
  click(b);
  click(c);
  Exit();
  Exit();
  Exit();
  ASSERT_FALSE(StateOnStack(360)) << "back in the root menu";
  ASSERT_EQ(StoredEntities().size(), 1u);

  key(Qt::Key_F7);
  click(QPoint(300, 300));
  Exit();
  Exit();
  ASSERT_TRUE(StoredEntities().empty()) << "the picked polyline is erased";
  EXPECT_LT(inkAlong(restingScreen(), a, b), 0.05);

  menu("mEditUndo");
  const std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(Copy(stored[0].kind), kEntPolyline);
  const EntPolyline pl = stored[0].pline;
  EXPECT_EQ(polyvert_readchain(ActiveAddrSpace(), pl.vfirst).size(), 3u);
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, b), 0.95);
  EXPECT_GT(inkAlong(shown, b, c), 0.95);
}

TEST_F(PolylineInputGuiTest, RectangleModeDrawsAClosedOutline) {
  const QPoint a(150, 350), b(400, 150);
  key(Qt::Key_F5, Qt::ShiftModifier);
  key(Qt::Key_F6, Qt::ShiftModifier);
  key(Qt::Key_F1);
  click(a);
  click(b);
  const std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(EntPolyline(stored[0].pline).closed, 1);
  Exit();
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, QPoint(b.x(), a.y())), 0.95);
  EXPECT_GT(inkAlong(shown, QPoint(a.x(), b.y()), a), 0.95);
  Exit();
  SetSavevarPlineInMode(0);
}

// A rectangle closes its chain; back to vertices with F1, the next
// polyline is open again, as the closed key showed it before.
TEST_F(PolylineInputGuiTest, APolylineAfterARectangleIsOpenAsBefore) {
  menu("mPolyline");
  key(Qt::Key_F1);  // rectangles
  click(QPoint(150, 350));
  click(QPoint(400, 150));
  key(Qt::Key_F1);  // vertices again
  click(QPoint(450, 350));
  click(QPoint(550, 350));
  click(QPoint(550, 200));
  Exit();
  const std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(EntPolyline(stored[0].pline).closed, 1) << "the rectangle";
  EXPECT_EQ(EntPolyline(stored[1].pline).closed, 0) << "the polyline after it";
  Exit();
  Exit();
  SetSavevarPlineInMode(0);
}

// The hatch command's boundary prompt follows the polyline's own lead as a
// sentence apart, not run into it.
TEST_F(PolylineInputGuiTest, ABoundaryPromptIsSetApartFromThePolylinesLead) {
  menu("mHatch");
  key(Qt::Key_F8);  // draw a boundary
  const std::string line = messageLine();
  ASSERT_EQ(line.rfind(msg_get(1550), 0), 0u) << line;
  EXPECT_EQ(line.find(msg_get(1550) + msg_get(1678)), std::string::npos) << line;
  EXPECT_NE(line.find(msg_get(1678)), std::string::npos) << line;
  Exit();
  Exit();
  Exit();
}

// The pointer leaving the canvas for the key column takes the cross-hair
// along: none stays drawn where it left.
TEST_F(PolylineInputGuiTest, TheCrossHairGoesWhenThePointerLeavesTheCanvas) {
  const QPoint at(300, 200);
  const QRect around(at.x() - 20, at.y() - 20, 41, 41);
  moveTo(QPoint(2, canvas()->height() - 3));
  const int clean = inkCount(screen(), around);
  moveTo(at);
  ASSERT_GT(inkCount(screen(), around), clean) << "the cross-hair is drawn";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(canvas(), &leave);
  settle();
  EXPECT_EQ(inkCount(screen(), around), clean);
}

}  // namespace
}  // namespace krvn::test
