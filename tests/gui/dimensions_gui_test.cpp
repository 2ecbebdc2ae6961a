// Dimensions in the real main window: a stored dimension shows the same
// pixels as its pieces stored as plain entities; the leader (menu 309)
// picked by clicks shows each segment at once; the arrow menu (307) turned
// by its function keys.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cstring>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/distances.h"
#include "database/entity_store.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/dimensions/dim_commands.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_regen.h"

namespace krvn::test {
namespace {

class DimensionsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Dims.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    SetSavevarDimensionsShown(true);
    SetSavevarDimOrientation(0);
    SetSavevarDimtic(kDimArrowHead);
    SetSavevarFilledarrow(true);
    SetSavevarDimtad(true);
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    settle();
    return screen();
  }
  // Pixels along the canvas's width a third of the way up, in drawing units.
  double unit() const { return drawingAt(QPoint(101, 100)).x - drawingAt(QPoint(1, 100)).x; }
};

// A redraw draws into the back buffer; as after every command step, the
// copy to the window follows. The dimension is erased through the display
// list before it is deleted, as the commands do, so that the list does not
// keep it; the pieces' redraw walks the drawing anew. The filled arrow
// heads show alike too.
TEST_F(DimensionsGuiTest, StoredDimensionShowsTheSameAsItsPiecesStored) {
  const double u = unit() / 100;  // drawing units per pixel
  SetSavevarDimtxtsz(14 * u);
  SetSavevarDimexo1(4 * u);
  SetSavevarDimexe(8 * u);
  const point p1 = drawingAt(QPoint(150, 300)), p2 = drawingAt(QPoint(450, 300));
  const point p3 = drawingAt(QPoint(150, 220));
  EntRecord dim;
  DimEntInit(dim, p1, p2, p3);
  ASSERT_TRUE(ent_add2lyr(dim, StateRec.props, SavevarCurrentLayer()));
  dwg_regen_all();
  MyBitBlast();
  const QImage asDimension = restingScreen();
  // The dimension line between the arrows shows.
  EXPECT_GT(inkAlong(asDimension, QPoint(200, 220), QPoint(400, 220)), 0.9);
  // A redraw from the display list shows the same.
  dwg_redraw(1, false, false);
  EXPECT_EQ(restingScreen(), asDimension);

  // The same dimension's pieces as plain entities, the dimension erased.
  EntRecord pieces = dim;
  SetSavevarDimPieceOutput(kDimOutAdd);
  PipeCtx c;
  pipe_ctx_draw(c);
  mat4 m;
  setident(m);
  DimRegenerate(c, pieces, 1, &pipe_null_line, &pipe_null_point, m);
  SetSavevarDimPieceOutput(kDimOutDraw);
  ent_draw_dl(dim, 0, true);
  ASSERT_TRUE(ent_del(dim));
  dwg_regen_all();
  MyBitBlast();
  const QImage asPieces = restingScreen();
  ASSERT_EQ(asDimension.size(), asPieces.size());
  const QRect arrows[2] = {QRect(QPoint(148, 212), QPoint(162, 228)), QRect(QPoint(438, 212), QPoint(452, 228))};
  int differ = 0;
  for (int y = 0; y < asPieces.height(); ++y)
    for (int x = 0; x < asPieces.width(); ++x) differ += asDimension.pixel(x, y) != asPieces.pixel(x, y);
  EXPECT_EQ(differ, 0);
  for (const QRect& a : arrows) {
    EXPECT_GT(inkCount(asDimension, a), 20) << "a filled head";
    EXPECT_EQ(inkCount(asDimension, a), inkCount(asPieces, a));
  }
}

TEST_F(DimensionsGuiTest, LeaderSegmentsShowAsTheyArePicked) {
  EntRecord dim;
  DimEntInit(dim, drawingAt(QPoint(100, 100)), drawingAt(QPoint(200, 100)), drawingAt(QPoint(100, 80)));
  DimLeaderArgs args{};
  args.dim = &dim;
  MState().next_args = &args;
  mstate_result(kMenuDimLeader);
  const QPoint a(200, 300), b(320, 220), c(420, 220);
  click(a);
  click(b);
  EXPECT_GT(inkAlong(restingScreen(), a, b), 0.8) << "the first segment shows at once";
  click(c);
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_NE(MState().cur_menu, kMenuDimLeader);
  ASSERT_EQ(Copy(dim.dim.nextra), 3);
  const point last = dim.dim.extrapts[2];
  EXPECT_EQ(pixelOf(last), c);
}

TEST_F(DimensionsGuiTest, ArrowMenuKeysChooseTheEndMark) {
  int32_t kind = kDimKindLinear;
  MState().next_args = &kind;
  SetSavevarDimtic(kDimTick);
  mstate_result(kMenuDimArrows);
  settle();
  key(Qt::Key_F3);
  EXPECT_EQ(SavevarDimtic(), kDimDot);
  key(Qt::Key_F1);
  EXPECT_EQ(SavevarDimtic(), kDimArrowHead);
  key(Qt::Key_F7);
  EXPECT_FALSE(SavevarFilledarrow());
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_NE(MState().cur_menu, kMenuDimArrows);
}

}  // namespace
}  // namespace krvn::test
