// Cutting a wall drawn as lines in the real window: two clicks on a face of
// a two-line wall open it; the canvas shows the gap in both faces and the
// two jambs, and Undo closes it again.
#include <gtest/gtest.h>

#include <cmath>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "architecture/cut_wall_command.h"
#include "architecture/door_swing_settings.h"
#include "architecture/line_wall_cut.h"
#include "architecture/opening_settings.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "display/redraw.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LineWallCutGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("LineWallCut.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void Face(QPoint a, QPoint b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = drawingAt(a);
    e.line.p2 = drawingAt(b);
    EntProps p = StateRec.props;
    p.pen = kWallCodeTwoLine;
    ASSERT_TRUE(ent_add2lyr(e, p, SavevarCurrentLayer()));
    ent_draw_dl(e, 1, false);
  }
  static size_t LineCount() {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntLine;
    return n;
  }
};

TEST_F(LineWallCutGuiTest, TwoClicksOnAFaceCutTheWallThatTheCanvasShows) {
  SetSvOpeningWallLayerSearch(false);
  SetSvOpeningSearchAllLayers(false);
  SetSavevarZBase(0.0);
  SetSavevarZHeight(96.0);
  const int top = 320, bottom = 350;
  Face(QPoint(150, bottom), QPoint(650, bottom));
  Face(QPoint(150, top), QPoint(650, top));
  // The wall width setting is the wall's own: a pick on a face is near it.
  SetSavevarWallWidth(std::fabs(drawingAt(QPoint(150, top)).y - drawingAt(QPoint(150, bottom)).y));
  settle();
  mstate_result(kMenuCutWall);
  settle();
  const QPoint c1(300, top), c2(450, top);
  click(c1);
  click(c2);
  settle();
  ASSERT_EQ(LineCount(), 6u) << "both faces broken, two jambs";
  moveTo(QPoint(2, canvas()->height() - 3));
  QImage shown = screen();
  const int gapX = (c1.x() + c2.x()) / 2;
  EXPECT_FALSE(inkNear(shown, QPoint(gapX, top), 0)) << "the near face is open";
  EXPECT_FALSE(inkNear(shown, QPoint(gapX, bottom), 0)) << "the far face is open";
  EXPECT_GT(inkAlong(shown, QPoint(c1.x(), top), QPoint(c1.x(), bottom)), 0.9) << "the first jamb";
  EXPECT_GT(inkAlong(shown, QPoint(c2.x(), top), QPoint(c2.x(), bottom)), 0.9) << "the second jamb";
  EXPECT_GT(inkAlong(shown, QPoint(160, top), QPoint(c1.x() - 5, top)), 0.9);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();

  menu("mEditUndo");
  settle();
  EXPECT_EQ(LineCount(), 2u);
  moveTo(QPoint(2, canvas()->height() - 3));
  shown = screen();
  EXPECT_TRUE(inkNear(shown, QPoint(gapX, top), 1)) << "the face runs across again";
}

}  // namespace
}  // namespace krvn::test
