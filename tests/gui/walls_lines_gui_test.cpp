// Walls drawn as lines in the real window: the walls switch on and smart
// walls off, clicks at the root draw an L of two-line walls, mitred at the
// corner, and the canvas shows every line.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "architecture/line_walls.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"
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

}  // namespace
}  // namespace krvn::test
