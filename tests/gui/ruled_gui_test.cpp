// The ruled surface in the real main window, reached from the polygon
// menu's F9 (Shift+F8 the 3D edit menu, Shift+F10 its creation page, F2 the
// polygon menu): two polylines picked by clicks, the triangles on the
// canvas, and Undo from the Edit menu taking the surface away in one step.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <string>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/redraw.h"
#include "processing3d/ruled/ruled_command.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/polygon_menu_window.h"

namespace krvn::test {
namespace {

class RuledGuiTest : public PolygonMenuWindowTest {
 protected:
  RuledGuiTest() : PolygonMenuWindowTest("Ruled.kvd") {}
  void PolylineAt(const std::vector<QPoint>& pixels) {
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    lgl_addr first = NilAddr(), last = NilAddr();
    for (QPoint px : pixels) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = drawingAt(px);
      ASSERT_TRUE(polyvert_add(v, first, last));
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    ent_draw_dl(e, 1, true);
  }
  static size_t Polygons() {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities()) n += Copy(e.kind) == kEntPolygon;
    return n;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

TEST_F(RuledGuiTest, F9MakesTheSurfaceBetweenTwoPickedPolylinesAndUndoRemovesIt) {
  const QPoint a(150, 350), a1(450, 350), b(150, 100), b1(450, 100);
  PolylineAt({a, a1});
  PolylineAt({b, b1});
  settle();
  EXPECT_LT(inkAlong(restingScreen(), a1, b), 0.1) << "no diagonal yet";
  PolygonMenuKey(9);
  ASSERT_TRUE(StateOnStack(kMenuRuledSurface));
  click(QPoint(300, 350));
  const std::vector<std::string> keys = keyCaptions();
  ASSERT_EQ(keys.size(), 20u);
  EXPECT_FALSE(keys[0].empty()) << "F1: the apex point, once a curve is picked";
  EXPECT_FALSE(keys[9].empty()) << "F10: even tracking";
  EXPECT_FALSE(keys[12].empty()) << "Shift+F3: the division size";
  click(QPoint(300, 100));
  settle();
  ASSERT_EQ(Polygons(), 2u) << "two triangles between two straight segments";
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a1, b), 0.9) << "the diagonal the triangles share";
  EXPECT_GT(inkAlong(shown, a, b), 0.9) << "a side of the surface";
  EXPECT_TRUE(StateOnStack(kMenuRuledSurface)) << "ready for the next pair";
  Exit();
  menu("mEditUndo");
  EXPECT_EQ(Polygons(), 0u);
  EXPECT_LT(inkAlong(restingScreen(), a1, b), 0.1) << "the surface is gone from the canvas";
}

}  // namespace
}  // namespace krvn::test
