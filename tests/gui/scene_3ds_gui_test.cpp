// File > Export > 3DS read back by assimp's own command: with materials by
// colour each entity colour is a material of that colour, by layer each
// layer's colour.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>

#include <cstdio>
#include <filesystem>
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

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class Scene3dsGuiTest : public RealWindowTest {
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
// The 3DS file holds a mesh and a material for each colour, blue and red.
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
  for (const EntRecord& e : StoredEntities()) drawn.insert(Copy(e.color));
  ASSERT_EQ(drawn.size(), 2u);
  const std::string file = drawingFile("coloured.3ds");
  answerFileDialog(file);
  menu("mExport3ds");
  settle();
  ASSERT_TRUE(fs::exists(file));
  const std::string info = Run("assimp info '" + file + "'");
  EXPECT_EQ(Count(info, "Meshes"), 2) << info;
  EXPECT_EQ(Count(info, "Materials"), 2) << info;
  EXPECT_EQ(Diffuse(file), (std::set<std::string>{"0 0 1", "1 0 0"}));
}

}  // namespace
}  // namespace krvn::test
