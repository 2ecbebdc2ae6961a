// Automatic dimensioning in the real main window: F7 of the linear command,
// two clicks across three lines and a click for the dimension line give a
// chain of two dimensions, drawn on the canvas along the picked line; the
// exit key leaves the automatic run and then the command.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <vector>

#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/dimensions/dim_auto.h"
#include "text/dimensions/dim_linear.h"
#include "text/dimensions/dim_regen.h"

namespace krvn::test {
namespace {

class DimensionAutoGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Auto.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    const double u = drawingAt(QPoint(101, 100)).x - drawingAt(QPoint(1, 100)).x;
    SetSavevarDimtxtsz(0.14 * u);
    SetSavevarDimexo1(0.04 * u);
    SetSavevarDimexe(0.08 * u);
    SetSavevarDimOrientation(0);
    SetSavevarDimAssociative(true);
    SetSavevarDimAutoText(true);
    SetSavevarFixddis(false);
    SetSavevarDmdirect(false);
    SetSavevarAutosty(kDimSeriesChain);
    SetSavevarAutomis(0);
    SetSavevarAutolyr(false);
    SetSavevarPtsonly(false);
    SetSavevarDimPieceOutput(kDimOutDraw);
  }
  void Line(QPoint a, QPoint b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    EntLine l = e.line;
    l.p1 = drawingAt(a);
    l.p2 = drawingAt(b);
    e.line = l;
    LyrRecord layer;
    lyr_fetchcurr(layer);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    ent_draw_dl(e, 1, true);
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  static std::vector<EntRecord> Dims() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntDimension) out.push_back(e);
    return out;
  }
};

TEST_F(DimensionAutoGuiTest, F7TwoClicksAcrossLinesAndTheLinePointDrawAChain) {
  for (int x : {150, 300, 500}) Line(QPoint(x, 250), QPoint(x, 400));
  settle();
  mstate_result(kMenuDimLinear);
  settle();
  // The linear command waits for its first point; F7 stacks menu 313 on it.
  const int32_t linearDepth = MState().mstate_depth;
  key(Qt::Key_F7);
  EXPECT_EQ(MState().mstate_depth, linearDepth + 1);
  click(QPoint(100, 330));
  click(QPoint(560, 330));
  click(QPoint(330, 180));
  settle();
  const std::vector<EntRecord> dims = Dims();
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(pixelOf(Copy(dims[0].dim.p1)), QPoint(150, 330));
  EXPECT_EQ(pixelOf(Copy(dims[1].dim.p2)), QPoint(500, 330));
  // Both dimension lines show along the picked row.
  EXPECT_GT(inkAlong(screen(), QPoint(160, 180), QPoint(290, 180)), 0.5);
  EXPECT_GT(inkAlong(screen(), QPoint(310, 180), QPoint(490, 180)), 0.5);
  EXPECT_EQ(MState().mstate_depth, linearDepth + 1) << "the next measuring line is asked";
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(MState().mstate_depth, linearDepth) << "back in the linear command";
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_LT(MState().mstate_depth, linearDepth);
}

}  // namespace
}  // namespace krvn::test
