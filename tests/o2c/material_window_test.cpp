// Materials in the real main window: View > Render's load of a material
// file by colour, the texture-origin command started from its item, a
// polygon picked and a point clicked, then Edit > Undo; the material editor
// from View > Render > Settings, and the material assignment from a
// polygon's popup and from the layer manager's material button.
#include <gtest/gtest.h>

#include <string>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "core/folders.h"
#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "controls/colour_palette_dialog.h"
#include "dialogs/layer_manager_dialog.h"
#include "o2c/materials/material_assign.h"
#include "o2c/export/texture_origins.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "shell/context_menus.h"
#include "shell/main_window.h"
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
  int16_t Add(const std::string& name) {
    MaterialRec m = MatNoneDefaults();
    SetMatName(m, name);
    return matTableGet(ActiveAddrSpace(), m, false);
  }
  // A triangle on the current layer with its corner at the pixel, its own
  // undo step.
  EntRecord Triangle(QPoint corner) {
    const point p0 = drawingAt(corner), p1 = drawingAt(corner + QPoint(200, 0)),
                p2 = drawingAt(corner + QPoint(200, -150));
    EntRecord poly;
    ent_init(poly, kEntPolygon);
    poly.poly.nverts = 3;
    poly.poly.verts[0] = point{p0.x, p0.y, 0};
    poly.poly.verts[1] = point{p1.x, p1.y, 0};
    poly.poly.verts[2] = point{p2.x, p2.y, 0};
    LyrRecord layer;
    lyr_fetchcurr(layer);
    EXPECT_TRUE(ent_add2lyr(poly, StateRec.props, layer.addr));
    UndoSetStopPoint(GetCurrentUndoBuf());
    return poly;
  }
  static QAction* Find(const QMenu* m, const std::string& name) {
    for (QAction* a : m->actions()) {
      if (a->objectName().toStdString() == name) return a;
      if (a->menu() && a->menu() != m)
        if (QAction* found = Find(a->menu(), name)) return found;
    }
    return nullptr;
  }
  static void Choose(QListWidget* list, const std::string& name) {
    const auto found = list->findItems(QString::fromStdString(name), Qt::MatchFixedString);
    ASSERT_FALSE(found.isEmpty()) << name;
    const QRect at = list->visualItemRect(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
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

TEST_F(MaterialWindowTest, RenderSettingsEditsAColourAndGlossySavesTheFileAndOkStoresIt) {
  Add("Brick");
  const std::string file = GetPathFolder(PATH_O2CMATERIALBASEPATH, true) + "Brick.ini";
  SetMatFileRequest([&](MatFileDialog, const std::string&) { return std::vector<std::string>{file}; });
  const uint32_t chosen = PushDisplayRGB(ClrDisplayRGB(12));
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    auto* editor = dynamic_cast<TFo2cParams*>(w);
    ASSERT_NE(editor, nullptr);
    shown = true;
    const int at = editor->CBMaterial->findText("Brick");
    ASSERT_GE(at, 0);
    editor->CBMaterial->setCurrentIndex(at);
    Q_EMIT editor->CBMaterial->activated(at);
    whenModalShows([](QWidget* palette) {
      auto* dialog = dynamic_cast<TfColorDlg*>(palette);
      ASSERT_NE(dialog, nullptr);
      dialog->KVColorGridSelectCell(12);
      dialog->BtnOkClick();
    });
    QTest::mouseClick(editor->DiffuseColorPanel, Qt::LeftButton);
    QTest::mouseClick(editor->BtnMatGlossy, Qt::LeftButton);
    QTest::mouseClick(editor->BtnMaterialSaveAs, Qt::LeftButton);
    QTest::mouseClick(editor->OKButton, Qt::LeftButton);
  });
  menu("mRenderSettings");
  SetMatFileRequest(nullptr);
  ASSERT_TRUE(shown);
  MaterialRec m;
  ASSERT_TRUE(matFindName(ActiveAddrSpace(), "Brick", m));
  EXPECT_EQ(static_cast<uint32_t>(m.diffuseColor), chosen);
  EXPECT_EQ(+m.specularPct, 70);
  EXPECT_EQ(+m.highlightSize, 10);
  MaterialRec saved;
  ASSERT_TRUE(MatReadIniFile(file, saved));
  EXPECT_EQ(static_cast<uint32_t>(saved.diffuseColor), chosen);
  EXPECT_EQ(+saved.specularPct, 70);
}

TEST_F(MaterialWindowTest, APolygonsPopupAssignsItsMaterialAndUndoTakesItBack) {
  Add("Brick");
  const int16_t glass = Add("Glass");
  SetSvViewerObjectsBy(0);
  const EntRecord poly = Triangle(QPoint(200, 300));
  const QPoint edge(300, 300);
  moveTo(edge);
  press(edge, Qt::RightButton, Qt::ControlModifier);
  release(edge, Qt::RightButton, Qt::ControlModifier);
  settle();
  QMenu* popup = mainWindow().CrcMenu();
  ASSERT_TRUE(popup->isVisible());
  QAction* item = Find(popup, "mCrco2cSettingsEntity");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  EXPECT_NE(Find(popup, "mCrco2cSettingsLayer"), nullptr) << "materials follow layers";
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    auto* dialog = dynamic_cast<TFo2cAssign*>(w);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    Choose(dialog->LBMaterial, "Glass");
    QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
  });
  item->trigger();
  popup->hide();
  settle();
  ASSERT_TRUE(shown);
  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, poly.addr, false));
  EXPECT_EQ(stored.material, glass);
  menu("mEditUndo");
  ASSERT_TRUE(ent_get(stored, poly.addr, false));
  EXPECT_EQ(stored.material, 0);
}

TEST_F(MaterialWindowTest, TheLayerManagersMaterialButtonStoresTheLayersMaterial) {
  const int16_t glass = Add("Glass");
  SetSvViewerObjectsBy(0);  // the button assigns while materials follow layers
  LyrRecord current;
  lyr_fetchcurr(current);
  bool assigned = false;
  whenModalShows([&](QWidget* w) {
    auto* manager = dynamic_cast<TLyrMgr*>(w);
    ASSERT_NE(manager, nullptr);
    int row = -1;
    for (int r = 0; r < manager->List.Count(); ++r)
      if (manager->List.Item(r).Address.page == current.addr.page &&
          manager->List.Item(r).Address.offset == current.addr.offset)
        row = r;
    ASSERT_GE(row, 0);
    manager->List.SelectOnly(row);
    manager->ShowSelection();
    manager->UpdateControls();
    ASSERT_TRUE(manager->BtnMaterials->isEnabled());
    whenModalShows([&](QWidget* inner) {
      auto* dialog = dynamic_cast<TFo2cAssign*>(inner);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->Mode(), 0);
      Choose(dialog->LBMaterial, "Glass");
      QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
      assigned = true;
    });
    QTest::mouseClick(manager->BtnMaterials, Qt::LeftButton);
    QTest::mouseClick(manager->OkButton, Qt::LeftButton);
  });
  menu("mLayers");
  ASSERT_TRUE(assigned);
  LyrRecord after;
  ASSERT_TRUE(ReadLayerRecord(ActiveAddrSpace(), current.addr, after));
  const int16_t material = after.material;  // a packed field
  EXPECT_EQ(material, glass);
}

}  // namespace
}  // namespace krvn::test
