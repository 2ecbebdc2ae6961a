// The 3D Boolean command in the real main window: the Create menu's
// Boolean item, the two groups picked by clicks on their boxes, Shift+F2
// twice, and a click that places the new symbol.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "processing3d/boolean/boolean_command.h"
#include "database/symbol_table.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class BooleanGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Boolean.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void ShiftF2() { key(Qt::Key_F2, Qt::ShiftModifier); }

  // A box standing on the plan rectangle between two canvas pixels.
  void Box(QPoint a, QPoint b, int32_t colour) {
    const point p = drawingAt(a), q = drawingAt(b);
    const double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
    const double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
    EntRecord e;
    EntInitDefault(e, kEntSlab, 0);
    EntPolygon poly = e.poly;
    const point v[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    poly.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      poly.verts[k] = v[k];
      poly.edgeflags[k] = 1;
    }
    poly.top = point{x0, y0, x1 - x0};
    poly.isslab = 1;
    e.poly = poly;
    EntProps props = StateRec.props;
    props.color = colour;
    ASSERT_TRUE(ent_add2lyr(e, props, SavevarCurrentLayer()));
    lyr_endgroup(SavevarCurrentLayer());
  }
  static std::vector<EntRecord> OfKind(int32_t kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (Copy(e.kind) == kind) out.push_back(e);
    return out;
  }
};

TEST_F(BooleanGuiTest, TheCreateMenusBooleanItemMakesAndPlacesTheUnionOfTwoBoxes) {
  Box(QPoint(50, 250), QPoint(150, 150), 1);
  Box(QPoint(100, 250), QPoint(200, 150), 2);
  menu("mBoolean3d");
  ASSERT_TRUE(StateOnStack(kMenuBoolean));
  click(QPoint(50, 200));  // box A's left side
  ShiftF2();
  key(Qt::Key_F8);  // union
  click(QPoint(200, 200));  // box B's right side
  ShiftF2();
  settle();
  ASSERT_EQ(OfKind(kEntSymbol).size(), 0u);
  // The result on the cursor says what the click does.
  EXPECT_FALSE(messageLine().empty());
  EXPECT_EQ(messageLine(), msg_get(30));
  ASSERT_GT(canvas()->width(), 500);
  click(QPoint(400, 200));
  settle();
  const std::vector<EntRecord> placed = OfKind(kEntSymbol);
  ASSERT_EQ(placed.size(), 1u);
  // The result's outline where the instance puts it: its definition is
  // centred on the plan origin, the instance moves it to the click.
  SymRec sym;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), placed[0].sym.symname.str(), sym));
  const mat4 m = placed[0].matrix;
  const point mn = sym.extmin, mx = sym.extmax;
  const double y = m.m[3][1] + (mn.y + mx.y) / 2;
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  EXPECT_TRUE(inkNear(shown, pixelOf(point{m.m[3][0] + mn.x, y, 0}), 3)) << "the result's left side";
  EXPECT_TRUE(inkNear(shown, pixelOf(point{m.m[3][0] + mx.x, y, 0}), 3)) << "the result's right side";
  EXPECT_NEAR(mx.x - mn.x, drawingAt(QPoint(200, 200)).x - drawingAt(QPoint(50, 200)).x, 1e-6) << "both boxes";
}

}  // namespace
}  // namespace krvn::test
