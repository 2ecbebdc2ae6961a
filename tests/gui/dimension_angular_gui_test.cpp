// The angular dimension command (menu 302) in the real main window: clicks
// on two drawn lines, the arc's place and Enter at the angle text, then the
// exit key centring the text in the arc's gap; the arc is drawn.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cmath>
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
#include "text/dimensions/dim_angular.h"

namespace krvn::test {
namespace {

class DimensionAngularGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Angular.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    u = drawingAt(QPoint(101, 100)).x - drawingAt(QPoint(1, 100)).x;
    SetSavevarDimtxtsz(0.14 * u);
    SetSavevarDimasz(1);
    SetSavevarArratio(3);
    SetSavevarFilledarrow(false);
    SetSavevarDimtol(false);
    SetSavevarAngleType(0);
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
    ent_draw_dl(e, 1, true);  // drawn and listed, as the drawing commands leave it
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  static int Count(int kind) {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kind;
    return n;
  }
  double u = 1;
};

TEST_F(DimensionAngularGuiTest, TwoLinesTheArcAndEnterStoreTheDimension) {
  Line(QPoint(150, 350), QPoint(550, 350));
  Line(QPoint(250, 100), QPoint(250, 420));
  settle();
  mstate_result(kMenuDimAngular);
  settle();
  click(QPoint(450, 350));
  click(QPoint(250, 150));
  click(QPoint(400, 200));  // 45 degrees from the crossing
  key(Qt::Key_Return);
  key(Qt::Key_F10, Qt::ShiftModifier);  // the text centred in the gap
  settle();
  EXPECT_EQ(Count(kEntText), 1);
  EXPECT_GE(Count(kEntArc), 1);
  EXPECT_EQ(Count(kEntLine), 2 + 4) << "the two lines and two open arrows";
  // The arc near its start, 5 degrees above the first line.
  const double r = std::hypot(150.0, 150.0);
  const QPoint onArc(250 + static_cast<int>(std::lround(r * std::cos(0.087))),
                     350 - static_cast<int>(std::lround(r * std::sin(0.087))));
  EXPECT_TRUE(inkNear(screen(), onArc, 2)) << "the arc is drawn";
  const int32_t depth = MState().mstate_depth;
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_LT(MState().mstate_depth, depth) << "the exit key leaves the command";
}

}  // namespace
}  // namespace krvn::test
