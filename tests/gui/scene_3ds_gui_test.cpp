// File > Export > 3DS read back by assimp's own command: with materials by
// colour each entity colour is a material of that colour, by layer each
// layer's colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "support/drawing_test.h"
#include "support/named_layers.h"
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

}  // namespace
}  // namespace krvn::test
