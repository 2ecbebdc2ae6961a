// The drop mesh and the contours in the real main window, reached from the
// polygon menu's keys (Shift+F8 the 3D edit menu, Shift+F10 its creation
// page, F2 the polygon menu, then F8 or Shift+F4): entities selected by an
// area of two clicks, the result on the canvas, and Undo taking each run
// back in one step.
#include <gtest/gtest.h>

#include <cctype>
#include <utility>

#include <QtGui/QImage>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/drop_mesh_settings.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "processing3d/site/contour_command.h"
#include "processing3d/site/drop_mesh_command.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/polygon_menu_window.h"

namespace krvn::test {
namespace {

class TerrainMeshGuiTest : public PolygonMenuWindowTest {
 protected:
  TerrainMeshGuiTest() : PolygonMenuWindowTest("Mesh.kvd") {}
  void SelectAll() {
    Fn(3);
    click(QPoint(100, 400));
    click(QPoint(500, 50));
    settle();
  }
  static size_t Count(int kind) {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities()) n += Copy(e.kind) == kind;
    return n;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  const QPoint bl{150, 350}, br{450, 350}, tr{450, 100}, tl{150, 100};
};

TEST_F(TerrainMeshGuiTest, F8DrapesAMeshOverSelectedPointsAndUndoTakesItBack) {
  const point lo = drawingAt(bl), hi = drawingAt(tr);
  ASSERT_GE(hi.x - lo.x, 384) << "the corners lie at least a foot apart";
  ASSERT_GE(hi.y - lo.y, 384);
  int i = 0;
  for (QPoint px : {bl, br, tr, tl}) {
    point p = drawingAt(px);
    p.z = i++ == 2 ? 120 : 0;
    EntRecord e;
    EntInitDefault(e, kEntPoint, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p, sizeof p);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  SetSvMeshDivX(2);
  SetSvMeshDivY(2);
  SetSvMeshDropEdge(false);
  PolygonMenuKey(8);
  ASSERT_TRUE(StateOnStack(kMenuDropMesh));
  SelectAll();
  Fn(18);
  settle();
  EXPECT_EQ(Count(kEntPolygon), 8u);
  const QPoint midBottom((bl.x() + br.x()) / 2, bl.y()), midTop((tl.x() + tr.x()) / 2, tl.y());
  EXPECT_GT(inkAlong(restingScreen(), midBottom, midTop), 0.9) << "the grid line through the middle";
  Exit();
  ASSERT_FALSE(StateOnStack(kMenuDropMesh));
  menu("mEditUndo");
  settle();
  EXPECT_EQ(Count(kEntPolygon), 0u);
  EXPECT_EQ(Count(kEntPoint), 4u);
}

TEST_F(TerrainMeshGuiTest, ShiftF4DrawsContoursOverSelectedTrianglesAndUndoTakesThemBack) {
  // One triangle rising from 0 at the lower left to 1000 at the others; the
  // drawing's first contour (384) runs across it.
  EntRecord t;
  EntInitDefault(t, kEntPolygon, 0);
  t.poly.nverts = 3;
  const point v[3] = {point{drawingAt(bl).x, drawingAt(bl).y, 0}, point{drawingAt(br).x, drawingAt(br).y, 1000},
                      point{drawingAt(tl).x, drawingAt(tl).y, 1000}};
  std::memcpy(reinterpret_cast<uint8_t*>(&t) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), v, sizeof v);
  ASSERT_TRUE(ent_add2lyr(t, StateRec.props, SavevarCurrentLayer()));
  PolygonMenuKey(14);
  ASSERT_TRUE(StateOnStack(kMenuContours));
  Fn(17);  // the source: polygons
  SelectAll();
  ASSERT_EQ(Count(kEntPolyline), 2u) << "levels 384 and 768";
  // The 384 contour crosses the lower edge and the left edge at 38.4 %.
  const QPoint a(bl.x() + (br.x() - bl.x()) * 384 / 1000, bl.y());
  const QPoint b(bl.x(), bl.y() + (tl.y() - bl.y()) * 384 / 1000);
  const QPoint d = b - a;
  EXPECT_GT(inkAlong(restingScreen(), a + d / 10, a + d * 9 / 10), 0.8);
  Exit();
  ASSERT_FALSE(StateOnStack(kMenuContours));
  menu("mEditUndo");
  settle();
  EXPECT_EQ(Count(kEntPolyline), 0u);
  EXPECT_EQ(Count(kEntPolygon), 1u);
}

// The selection prompt of each command is one sentence: the way of picking
// and the command's own ending, not two prompts run together.
TEST_F(TerrainMeshGuiTest, TheMeshAndContourSelectionsAskInOneSentence) {
  for (const auto& [key, state] : {std::pair{8, kMenuDropMesh}, std::pair{14, kMenuContours}}) {
    PolygonMenuKey(key);
    ASSERT_TRUE(StateOnStack(state));
    const std::string line = messageLine();
    ASSERT_FALSE(line.empty());
    for (size_t i = 1; i < line.size(); ++i)
      EXPECT_FALSE(std::islower(static_cast<unsigned char>(line[i - 1])) &&
                   std::isupper(static_cast<unsigned char>(line[i])))
          << "two prompts run together: " << line;
    Exit();
    ASSERT_FALSE(StateOnStack(state));
  }
}

}  // namespace
}  // namespace krvn::test
