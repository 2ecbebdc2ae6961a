// The line-type command in the real main window: reached from the root
// menu, a type chosen by its function key, a new type defined from two
// lines clicked on the canvas.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cmath>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "display/redraw.h"
#include "styles/line_type_commands/line_type_command.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LineTypeGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Types.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    setMessageTexts("KrvnWin.Msg",
                    {{135, "Solid"}, {136, "Dotted"}, {137, "Dashed"}, {138, "Dash-dot"}, {kMsgLineTypeExt, ".klt"}});
    Write_Ini_Bool("LineTypes", "ShowExternal", true);
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  void AddLine(QPoint a, QPoint b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = drawingAt(a);
    e.line.p2 = drawingAt(b);
    e.line.p1.z = e.line.p2.z = 0;
    LyrRecord l;
    lyr_fetchcurr(l);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, l.addr));
    ent_draw_dl(e, 1, true);
  }
};

TEST_F(LineTypeGuiTest, TheCommandChoosesATypeAndDefinesOneFromClickedLines) {
  key(Qt::Key_F7, Qt::ShiftModifier);  // the root menu's line types
  const std::vector<std::string> keys = keyCaptions();
  ASSERT_GE(keys.size(), 20u);
  EXPECT_EQ(keys[0], "Solid");
  EXPECT_EQ(keys[1], "Dashed");  // type 2
  key(Qt::Key_F3);
  EXPECT_EQ(StateRec.props.ltype, 3);

  const QPoint a(150, 250), b(250, 250), c(350, 250), d(450, 250), end(550, 250);
  AddLine(a, b);
  AddLine(c, d);
  key(Qt::Key_F3, Qt::ShiftModifier);  // key 13: define
  type("Clicked");
  key(Qt::Key_Return);
  click(a);                             // start
  click(QPoint(200, 250));              // the first line
  click(QPoint(400, 250));              // the second
  key(Qt::Key_F8, Qt::ShiftModifier);   // key 18: the selection is done
  click(end);                           // end
  TKVAddrSpace* space = ActiveAddrSpace();
  int32_t n = 0;
  ASSERT_TRUE(FindLineType(space, "Clicked", n));
  const line_desc* def = LineTypeSlot(space, n);
  ASSERT_NE(def, nullptr);
  // Clicks land on pixels: a hair of pen-up may lead the two dashes.
  int drawn = 0;
  for (const Point2D& seg : def->segments)
    if (seg.x < 50 && std::fabs(seg.x - 0.25) < 0.01) ++drawn;
  EXPECT_EQ(drawn, 2);
  Exit();
}

}  // namespace
}  // namespace krvn::test
