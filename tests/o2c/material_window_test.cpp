// Materials in the real main window: View > Render's load of a material
// file by colour, and the texture-origin command started from its item,
// a polygon picked and a point clicked, then Edit > Undo.
#include <gtest/gtest.h>

#include <string>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "o2c/export/texture_origins.h"
#include "o2c/materials/material_files.h"
#include "o2c/materials/material_table.h"
#include "shell/view_menu_commands.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class MaterialWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Materials.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
};

TEST_F(MaterialWindowTest, RenderLoadFillsTheMaterialListOfTheLayerManager) {
  SetSvViewerObjectsBy(1);
  RefreshViewMenuItems();
  std::string text = MatColourFileText();
  const std::string header = "Diffuse Percentage\r\n";
  const size_t at = text.find(header) + header.size();
  text.replace(at, text.find("\r\n", at) - at, "93");
  writeFile("Support Files/colours.kmf", text);
  EXPECT_TRUE(Materials().LoadedMaterials().empty());

  answerFileDialog(nativePath("Support Files/colours.kmf"));
  menu("mRenderLoadDMFMerge");
  // The none entry first, then colour 1's material (and any colour whose
  // default was the background's complement when the file was written).
  const std::vector<std::string> names = Materials().LoadedMaterials();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[1], PaletteColorNameStr(1));
  MaterialRec m;
  ASSERT_TRUE(matFindName(ActiveAddrSpace(), names[1], m));
  EXPECT_EQ(+m.diffusePct, 93);
}

TEST_F(MaterialWindowTest, TextureOriginItemStoresTheClickedPointAndUndoTakesItBack) {
  const QPoint corner(200, 300);
  const point p0 = drawingAt(corner), p1 = drawingAt(QPoint(400, 300)), p2 = drawingAt(QPoint(400, 150));
  EntRecord poly;
  ent_init(poly, kEntPolygon);
  poly.poly.nverts = 3;
  poly.poly.verts[0] = point{p0.x, p0.y, 0};
  poly.poly.verts[1] = point{p1.x, p1.y, 0};
  poly.poly.verts[2] = point{p2.x, p2.y, 0};
  LyrRecord layer;
  lyr_fetchcurr(layer);
  ASSERT_TRUE(ent_add2lyr(poly, StateRec.props, layer.addr));
  UndoSetStopPoint(GetCurrentUndoBuf());

  menu("mO2cTextureOrigin");
  click(QPoint(300, 300));  // on the polygon's first edge: selects it
  const QPoint target(250, 200);
  click(target);
  const point clicked = drawingAt(target);
  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, poly.addr, false));
  AtrRecord a;
  ASSERT_TRUE(atr_findin(ActiveAddrSpace(), stored.atrfirst, kTexOriginAtrName, a));
  EXPECT_NEAR(a.value.pntVal.x, clicked.x - p0.x, 1e-6);
  EXPECT_NEAR(a.value.pntVal.y, clicked.y - p0.y, 1e-6);
  click(target, Qt::RightButton);
  click(target, Qt::RightButton);

  menu("mEditUndo");
  ASSERT_TRUE(ent_get(stored, poly.addr, false));
  EXPECT_FALSE(atr_findin(ActiveAddrSpace(), stored.atrfirst, kTexOriginAtrName, a));
}

}  // namespace
}  // namespace krvn::test
