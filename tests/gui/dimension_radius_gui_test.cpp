// The radius and diameter commands (menus 304 and 303) in the real main
// window: a click on a drawn circle, Enter at the offered text, and the
// dimension's plain pieces are stored and drawn inside the circle; a text
// that does not fit waits for the leader's click.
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
#include "text/dimensions/dim_radial.h"

namespace krvn::test {
namespace {

class DimensionRadiusGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Radius.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    u = drawingAt(QPoint(101, 100)).x - drawingAt(QPoint(1, 100)).x;  // per 100 pixels
    SetSavevarDimtxtsz(0.14 * u);
    SetSavevarDimasz(1);
    SetSavevarArratio(3);
    SetSavevarDimtic(1);
    SetSavevarFilledarrow(false);
    SetSavevarDimtol(false);
    SetSavevarDimlim(false);
    SetSavevarDimAutoText(true);
    SetSavevarDimCenterMark(0.1 * u);
  }
  // A circle of 100 pixels' radius around the pixel.
  void Circle(QPoint centre) {
    EntRecord e;
    EntInitDefault(e, kEntCircle, 0);
    EntCircle c = e.circle;
    c.centre = drawingAt(centre);
    c.radius = u;
    c.startang = 0;
    c.endang = 2 * 3.14159265358979323846;
    e.circle = c;
    LyrRecord layer;
    lyr_fetchcurr(layer);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    ent_draw_dl(e, 1, true);  // drawn and listed, as the drawing commands leave it
    UndoSetStopPoint(GetCurrentUndoBuf());
    settle();
  }
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntText) out.push_back(e.text.text.str());
    return out;
  }
  static int Lines() {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntLine;
    return n;
  }
  double u = 1;
};

TEST_F(DimensionRadiusGuiTest, AClickOnACircleAndEnterDrawTheRadiusInside) {
  Circle(QPoint(300, 250));
  mstate_result(kMenuDimRadius);
  settle();
  click(QPoint(400, 250));
  key(Qt::Key_Return);
  settle();
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, 1), "R");
  EXPECT_EQ(Lines(), 5) << "two radius pieces, the tick and the centre cross";
  // From the centre to the text box the radius line is drawn.
  EXPECT_GT(inkAlong(screen(), QPoint(311, 250), QPoint(318, 250)), 0.8);
  const int32_t depth = MState().mstate_depth;
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_LT(MState().mstate_depth, depth) << "the exit key leaves the command";
}

TEST_F(DimensionRadiusGuiTest, ADiameterWithoutRoomInsideWaitsForTheLeadersClick) {
  SetSavevarDimAutoText(false);
  Circle(QPoint(300, 250));
  mstate_result(kMenuDimDiameter);
  settle();
  click(QPoint(400, 250));
  key(Qt::Key_Return);
  EXPECT_TRUE(Texts().empty()) << "the text waits for its place";
  click(QPoint(500, 250));
  settle();
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0][0], static_cast<char>(216)) << "the diameter sign";
  // The leader runs from the circle to the click, level: no shoulder.
  EXPECT_GT(inkAlong(screen(), QPoint(405, 250), QPoint(495, 250)), 0.8);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
