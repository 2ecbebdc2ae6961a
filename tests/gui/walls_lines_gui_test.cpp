// Walls drawn as lines in the real window: the walls switch on and smart
// walls off, clicks at the root draw an L of two-line walls, mitred at the
// corner, and the canvas shows every line.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <cmath>
#include <utility>

#include "architecture/line_walls.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class WallLinesGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("WallLines.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static std::vector<EntLine> Lines() {
    std::vector<EntLine> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntLine) out.push_back(e.line);
    return out;
  }
};

TEST_F(WallLinesGuiTest, ClicksDrawAnLOfLineWallsThatTheCanvasShows) {
  // The switch is turned on while the root waits: its first click ends the
  // wait, and the next one starts the run.
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(false);
  SetSavevarWallLineset(1);
  SetSavevarWallSide(1);
  SetSavevarWallCleanup(0);
  SetSavevarFaceOverride(false);
  SetSavevarWallWidth(30.0 * pixsize());
  const QPoint idle(60, 60);
  click(idle);
  settle();
  click(QPoint(200, 350));
  click(QPoint(550, 350));
  click(QPoint(550, 120));
  key(Qt::Key_F10, Qt::ShiftModifier);  // the exit key ends the run
  settle();
  const std::vector<EntLine> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  // The corner's mitre: the first segment's faces end where the second's start.
  EXPECT_TRUE(samepnt2(lines[0].p2, lines[2].p1, 1e-6));
  EXPECT_TRUE(samepnt2(lines[1].p2, lines[3].p1, 1e-6));
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  for (const EntLine& l : lines) {
    const QPoint p = pixelOf(l.p1), q = pixelOf(l.p2);
    EXPECT_GT(inkAlong(shown, p, q), 0.9) << p.x() << "," << p.y() << " - " << q.x() << "," << q.y();
  }
}

// The walls switch is one: Create > Wall > 2-line wall turns walls on, the
// Create menu then ticks Wall, Create > Line turns them off, and the next
// clicks draw a plain line with no side of a wall asked; a new drawing starts
// without walls whatever the last one did.
TEST_F(WallLinesGuiTest, CreateLineAfterWallsDrawsPlainLinesAndTheMenuTicksFollow) {
  auto ticks = [this] {
    QAction* create = mainWindow().FindMenuItem("mCreate", false);
    if (create && create->menu()) Q_EMIT create->menu()->aboutToShow();
    QAction* line = mainWindow().FindMenuItem("mLine", false);
    QAction* wall = mainWindow().FindMenuItem("mWall", false);
    return std::make_pair(line && line->isChecked(), wall && wall->isChecked());
  };
  menu("m2LnWall");
  EXPECT_EQ(SavevarWallsOn(), 1);
  EXPECT_EQ(ticks(), std::make_pair(false, true)) << "Wall ticked while walls are on";
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();

  menu("mLine");
  EXPECT_EQ(SavevarWallsOn(), 0);
  EXPECT_EQ(ticks(), std::make_pair(true, false)) << "Line ticked once walls are off";
  const QPoint a(200, 350), b(550, 350), c(550, 150);
  click(a);
  click(b);
  click(c);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const std::vector<EntLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << "two plain lines, no wall faces and no side pick";
  EXPECT_TRUE(samepnt2(lines[0].p1, drawingAt(a), 1e-6));
  EXPECT_TRUE(samepnt2(lines[0].p2, drawingAt(b), 1e-6));
  EXPECT_TRUE(samepnt2(lines[1].p2, drawingAt(c), 1e-6));

  menu("m2LnWall");
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(SavevarWallsOn(), 1);
  ASSERT_NE(newDrawing("WallLines2.kvd"), nullptr);
  EXPECT_EQ(SavevarWallsOn(), 0) << "a new drawing draws lines";
  EXPECT_EQ(ticks(), std::make_pair(true, false));
}

// A new drawing's first wall from the menu has two faces 4 1/2" apart, not
// one line: the side click lays the second face off towards it.
TEST_F(WallLinesGuiTest, ANewDrawingsFirstWallHasTwoFacesTheDefaultWidthApart) {
  menu("m2LnWall");
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(SavevarWallsOn(), 1);
  click(QPoint(200, 300));
  click(QPoint(550, 300));
  click(QPoint(380, 360));  // the side of the wall
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const std::vector<EntLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(std::fabs(lines[0].p1.y - lines[1].p1.y), 144.0, 1e-6);
  EXPECT_NEAR(std::fabs(lines[0].p2.y - lines[1].p2.y), 144.0, 1e-6);
}

}  // namespace
}  // namespace krvn::test
