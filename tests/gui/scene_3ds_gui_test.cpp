// File > Export > 3DS read back by assimp's own command: with materials by
// colour each entity colour is a material of that colour, by layer each
// layer's colour; each object of the drawing is a mesh of its own.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "support/drawing_test.h"
#include "support/named_layers.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "support/real_window.h"
#include "gui/wall_gui_fixture.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class Scene3dsGuiTest : public SmartWallGuiFixture {
 protected:
  // A box of the colour with its corner at x, on the layer.
  static void Box(double x, int32_t colour, lgl_addr layer) {
    EntRecord e;
    EntInitDefault(e, kEntBox, 0);
    EntBox b{};
    b.corners[0] = point{x, 0, 0};
    b.corners[1] = point{x + 500, 0, 0};
    b.corners[2] = point{x, 500, 0};
    b.corners[3] = point{x, 0, 500};
    e.box = b;
    EntProps props = StateRec.props;
    props.color = colour;
    ASSERT_TRUE(ent_add2lyr(e, props, layer));
  }
  // A slab of the colour standing on the plan rectangle between two canvas
  // pixels.
  void Slab(QPoint a, QPoint b, int32_t colour) {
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
    poly.top = point{x0, y0, 200};
    poly.isslab = 1;
    e.poly = poly;
    EntProps props = StateRec.props;
    props.color = colour;
    ASSERT_TRUE(ent_add2lyr(e, props, SavevarCurrentLayer()));
    lyr_endgroup(SavevarCurrentLayer());
  }
  static std::string Run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    return out;
  }
  static int Count(const std::string& info, const char* what) {
    std::smatch m;
    const std::regex line(std::string(what) + ":\\s+(\\d+)");
    return std::regex_search(info, m, line) ? std::stoi(m[1]) : -1;
  }
  // The diffuse colours of the file's materials as assimp converts them to
  // an OBJ material library.
  std::set<std::string> Diffuse(const std::string& file) {
    const std::string obj = file + ".obj";
    Run("assimp export '" + file + "' '" + obj + "'");
    std::set<std::string> colours;
    std::istringstream mtl(readFile("Drawings/" + fs::path(file).filename().string() + ".mtl"));
    for (std::string l; std::getline(mtl, l);)
      if (l.rfind("Kd ", 0) == 0) colours.insert(l.substr(3));
    return colours;
  }
};

// Colours 1, 2 and 3 are red, yellow and green.
TEST_F(Scene3dsGuiTest, EachColourOrLayerColourBecomesAMaterialOfItsOwn) {
  const std::set<std::string> colours = {"1 0 0", "1 1 0", "0 1 0"};
  for (const uint8_t by : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(by == 0 ? "by layer" : "by colour");
    ASSERT_NE(newDrawing(by == 0 ? "ByLayer" : "ByColour"), nullptr);
    SetSvViewerObjectsBy(by);
    for (int32_t c = 1; c <= 3; ++c) {
      lgl_addr layer = SavevarCurrentLayer();
      if (by == 0) {
        layer = NamedLayer("Colour" + std::to_string(c), true);
        LyrRecord l;
        ASSERT_TRUE(lyr_get(layer, l));
        l.color = c;
        WriteLayerRecord(l, true);
      }
      // By layer the entity's own colour is another, which must not count.
      Box(1000.0 * c, by == 0 ? 5 : c, layer);
    }
    const std::string file = drawingFile(by == 0 ? "bylayer.3ds" : "bycolour.3ds");
    answerFileDialog(file);
    menu("mExport3ds");
    settle();
    ASSERT_TRUE(fs::exists(file));
    const std::string info = Run("assimp info '" + file + "'");
    EXPECT_EQ(Count(info, "Meshes"), 3) << info;
    EXPECT_EQ(Count(info, "Materials"), 3) << info;
    EXPECT_EQ(Diffuse(file), colours);
  }
}

// As a user draws: the toolbar's colour box set to Blue, a line clicked
// with the drawing's Z height, then the box set to Red and another line.
// The 3DS file holds a material for each colour, blue and red, and a mesh
// for each line (each object is a mesh of its own).
TEST_F(Scene3dsGuiTest, LinesDrawnAfterTheColourBoxIsSetKeepTheirColoursInTheFile) {
  ASSERT_NE(newDrawing("Coloured"), nullptr);
  gridSnapOff();
  TStatusToolbar* status = MainToolbars() ? MainToolbars()->Status() : nullptr;
  ASSERT_NE(status, nullptr);
  auto choose = [](QComboBox* box, const char* name) {
    box->showPopup();
    settle();
    for (int i = 0; i < box->count(); ++i) {
      if (box->itemText(i).trimmed() != name) continue;
      box->view()->setCurrentIndex(box->model()->index(i, 0));
      QTest::keyClick(box->view(), Qt::Key_Return);
      settle();
      return true;
    }
    box->hidePopup();
    return false;
  };
  SetSavevarZHeight(96 * 32.0);
  struct Stroke {
    const char* colour;
    QPoint a, b;
  } strokes[] = {{"Blue", {150, 200}, {450, 200}}, {"Red", {150, 320}, {450, 320}}};
  for (const Stroke& st : strokes) {
    ASSERT_TRUE(choose(status->ColorCombo(), st.colour)) << st.colour;
    click(st.a);
    click(st.b);
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
  std::set<int32_t> drawn;
  int lines = 0;
  for (const EntRecord& e : StoredEntities()) {
    drawn.insert(Copy(e.color));
    if (Copy(e.kind) == kEntLine) ++lines;
  }
  ASSERT_EQ(drawn.size(), 2u);
  const std::string file = drawingFile("coloured.3ds");
  answerFileDialog(file);
  menu("mExport3ds");
  settle();
  ASSERT_TRUE(fs::exists(file));
  const std::string info = Run("assimp info '" + file + "'");
  EXPECT_EQ(Count(info, "Meshes"), lines) << info;
  EXPECT_EQ(Count(info, "Materials"), 2) << info;
  EXPECT_EQ(Diffuse(file), (std::set<std::string>{"0 0 1", "1 0 0"}));
}

// Two blue slabs and a red smart wall drawn by clicks: the file holds three
// meshes, one for each, named after them, the slabs' blue and the wall's
// red, as assimp reads them back.
TEST_F(Scene3dsGuiTest, EachSlabAndWallIsAMeshOfItsOwnWithItsColour) {
  ASSERT_NE(newDrawing("Objects"), nullptr);
  gridSnapOff();
  SetSvViewerObjectsBy(1);
  Slab(QPoint(150, 450), QPoint(300, 350), 5);
  Slab(QPoint(350, 450), QPoint(500, 350), 5);
  StateRec.props.color = 1;
  DrawWall(QPoint(150, 250), QPoint(500, 250));
  std::map<int32_t, int> kinds;
  for (const EntRecord& e : StoredEntities()) ++kinds[Copy(e.kind)];
  ASSERT_EQ(kinds[kEntSlab], 2);
  ASSERT_EQ(kinds[kEntWall], 1);
  const std::string file = drawingFile("objects.3ds");
  answerFileDialog(file);
  menu("mExport3ds");
  settle();
  ASSERT_TRUE(fs::exists(file));
  const std::string info = Run("assimp info '" + file + "'");
  EXPECT_EQ(Count(info, "Meshes"), 3) << info;
  EXPECT_EQ(Count(info, "Materials"), 2) << info;
  // The objects by name, as the exporter names their meshes ("Scene_Slab1_0
  // (mesh 0)"), and the colour of each mesh's material, from the OBJ
  // conversion ("g 0" then "usemtl").
  std::map<std::string, std::string> meshOfObject;
  {
    std::istringstream lines(info);
    const std::regex hangs("([A-Za-z]+[0-9]+)_[0-9]+ \\(mesh ([0-9]+)\\)");
    for (std::string l; std::getline(lines, l);) {
      std::smatch m;
      if (std::regex_search(l, m, hangs)) meshOfObject[m[1]] = m[2];
    }
  }
  const std::string obj = file + ".obj";
  Run("assimp export '" + file + "' '" + obj + "'");
  std::map<std::string, std::string> colourOfMaterial, materialOfMesh;
  {
    // The exporter names the material library after the 3DS file.
    std::istringstream mtl(readFile("Drawings/" + fs::path(file).filename().string() + ".mtl"));
    std::string name;
    for (std::string l; std::getline(mtl, l);) {
      if (l.rfind("newmtl ", 0) == 0) name = l.substr(7);
      if (l.rfind("Kd ", 0) == 0) colourOfMaterial[name] = l.substr(3);
    }
    std::istringstream text(readFile("Drawings/" + fs::path(obj).filename().string()));
    std::string mesh;
    for (std::string l; std::getline(text, l);) {
      if (l.rfind("g ", 0) == 0) mesh = l.substr(2);
      if (l.rfind("usemtl ", 0) == 0) materialOfMesh[mesh] = l.substr(7);
    }
  }
  std::map<std::string, std::string> colourOfObject;
  for (const auto& [object, mesh] : meshOfObject) colourOfObject[object] = colourOfMaterial[materialOfMesh[mesh]];
  EXPECT_EQ(colourOfObject, (std::map<std::string, std::string>{
                                {"Slab1", "0 0 1"}, {"Slab2", "0 0 1"}, {"Wall1", "1 0 0"}}))
      << info;
}

}  // namespace
}  // namespace krvn::test
