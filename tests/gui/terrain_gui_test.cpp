// The triangulation and the terrain edits in the real main window, reached
// from the polygon menu's keys (Shift+F8 the 3D edit menu, Shift+F10 its
// creation page, F2 the polygon menu, then F10 or Shift+F1): point entities
// selected by an area of two clicks, the triangles on the canvas, the
// settings dialog on F8, and an edge flipped by a click.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QWidget>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "processing3d/site/terrain_edit.h"
#include "processing3d/site/tin_command.h"
#include "processing3d/site/tin_dialog.h"
#include "processing3d/site/tin_params.h"
#include "shell/main_window.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/polygon_menu_window.h"

namespace krvn::test {
namespace {

class TerrainGuiTest : public PolygonMenuWindowTest {
 protected:
  TerrainGuiTest() : PolygonMenuWindowTest("Terrain.kvd") {}
  void PointAtPixel(QPoint px, double z) {
    point p = drawingAt(px);
    p.z = z;
    EntRecord e;
    EntInitDefault(e, kEntPoint, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p, sizeof p);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  static std::vector<EntRecord> Polygons() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (Copy(e.kind) == kEntPolygon) out.push_back(e);
    return out;
  }
  bool HasCornerAt(const EntRecord& e, QPoint px) const {
    const point want = drawingAt(px);
    point v[3];
    std::memcpy(v, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), sizeof v);
    for (const point& p : v)
      if (std::fabs(p.x - want.x) < 1e-6 && std::fabs(p.y - want.y) < 1e-6) return true;
    return false;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }

  const QPoint bl{150, 350}, br{450, 350}, tr{450, 100}, tl{150, 100}, mid{300, 200};
  void Survey() {
    PointAtPixel(bl, 1);
    PointAtPixel(br, 2);
    PointAtPixel(tr, 3);
    PointAtPixel(tl, 4);
    PointAtPixel(mid, 9);
  }
};

TEST_F(TerrainGuiTest, F10TriangulatesPointsSelectedByAnAreaAndShowsTheTriangles) {
  Survey();
  PolygonMenuKey(10);
  ASSERT_TRUE(StateOnStack(kMenuTin));
  Fn(3);
  click(QPoint(100, 400));
  click(QPoint(500, 50));
  settle();
  const std::vector<EntRecord> tris = Polygons();
  ASSERT_EQ(tris.size(), 4u);
  for (const EntRecord& t : tris) EXPECT_TRUE(HasCornerAt(t, mid));
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, bl, mid), 0.9) << "an inner edge";
  EXPECT_GT(inkAlong(shown, bl, br), 0.9) << "an outer edge";
  EXPECT_TRUE(StateOnStack(kMenuTin)) << "ready for the next selection";
}

TEST_F(TerrainGuiTest, F8OpensTheSettingsDialogAndOKStoresItsChoice) {
  PolygonMenuKey(10);
  ASSERT_TRUE(StateOnStack(kMenuTin));
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    auto* dlg = dynamic_cast<TFTinSettings*>(w);
    if (!dlg) return;
    shown = true;
    dlg->tbEdgFactor->setValue(30);
    dlg->BtnOk->click();
  });
  Fn(8);
  settle();
  EXPECT_TRUE(shown);
  TinParams p{};
  LoadTinParams(p);
  EXPECT_EQ(Copy(p.EdgeFactor), 30);
  EXPECT_TRUE(StateOnStack(kMenuTin));
}

TEST_F(TerrainGuiTest, ShiftF1FlipsTheEdgePickedByAClick) {
  Survey();
  PolygonMenuKey(10);
  Fn(3);
  click(QPoint(100, 400));
  click(QPoint(500, 50));
  Exit();
  ASSERT_FALSE(StateOnStack(kMenuTin));
  Fn(11);
  ASSERT_TRUE(StateOnStack(kMenuFlipEdge));
  // The edge from the lower left corner to the middle point.
  click(QPoint((bl.x() + mid.x()) / 2, (bl.y() + mid.y()) / 2));
  settle();
  bool flipped = false;
  for (const EntRecord& t : Polygons()) flipped = flipped || (HasCornerAt(t, tl) && HasCornerAt(t, br));
  EXPECT_TRUE(flipped) << "the other diagonal of the two triangles";
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, QPoint(tl.x() + 20, tl.y() + 17), QPoint(br.x() - 20, br.y() - 17)), 0.8);
}

}  // namespace
}  // namespace krvn::test
