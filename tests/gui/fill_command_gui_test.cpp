// The fill command as a user reaches it in the real main window: the Create
// menu's hatch item, the fill key of the hatch command, a boundary drawn
// with the mouse.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"
#include "shell/drawform.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class FillCommandGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Filled.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void exitKey() { key(Qt::Key_F10, Qt::ShiftModifier); }
};

TEST_F(FillCommandGuiTest, TheHatchMenusFillKeyFillsAClosedPolylineDrawnWithTheMouse) {
  SetSvFillOutline(true);
  menu("mHatch");
  key(Qt::Key_F6, Qt::ShiftModifier);  // key 16: the fill command
  const std::vector<std::string> keys = keyCaptions();
  EXPECT_FALSE(keys[7].empty()) << "F8 draws a boundary";
  EXPECT_FALSE(keys[16].empty()) << "key 17 switches remove mode";
  key(Qt::Key_F8);
  const QPoint a(200, 400), b(500, 400), c(500, 200);
  click(a);
  click(b);
  click(c);
  exitKey();  // the boundary is finished and filled
  exitKey();  // back to the selection
  exitKey();  // the fill command ends
  std::vector<EntRecord> plines;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntPolyline) plines.push_back(e);
  ASSERT_EQ(plines.size(), 1u);
  EXPECT_EQ(EntPolyline(plines[0].pline).closed, 1);
  AtrRecord fill;
  ASSERT_TRUE(FindFillAttribute(plines[0], fill));
  EXPECT_EQ(AtrName(fill), kFillAtrName);
  EXPECT_EQ(Copy(fill.marked), 1);
  // The outline is drawn with the fill.
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, a, b), 0.9);
  EXPECT_GT(inkAlong(shown, b, c), 0.9);
}

}  // namespace
}  // namespace krvn::test
