// File > Export > STL of one model from whatever view the window shows:
// the file and its facets, read by admesh, are the model's, not the view's
// (the parts of symbols shown in 3D views only included), and a model with
// nothing solid says so.
#include <gtest/gtest.h>

#include <fstream>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "exchange/mesh/stl_file.h"
#include "platform/message_sink.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "support/named_layers.h"
#include "support/symbol_definition.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

std::string RunTool(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

// The facets admesh counts in the file; -1 when it reads none.
int Facets(const std::string& file) {
  const std::string report = RunTool("admesh '" + file + "'");
  std::smatch m;
  return std::regex_search(report, m, std::regex("Number of facets\\s*:\\s*(\\d+)")) ? std::stoi(m[1]) : -1;
}

class StlExportGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Model"), nullptr);
    // A block and a many-sided slab beside it.
    EntRecord box;
    EntInitDefault(box, kEntBox, 0);
    EntBox b{};
    b.corners[0] = point{0, 0, 0};
    b.corners[1] = point{3840, 0, 0};
    b.corners[2] = point{0, 3840, 0};
    b.corners[3] = point{0, 0, 3840};
    box.box = b;
    ASSERT_TRUE(ent_add(box));
    EntRecord slab;
    EntInitDefault(slab, kEntPolygon, 0);
    slab.poly.nverts = 12;
    for (int k = 0; k < 12; ++k) {
      const double a = 2 * 3.14159265358979323846 * k / 12;
      slab.poly.verts[k] = point{8000 + 1500 * std::cos(a), 1500 + 1500 * std::sin(a), 0};
      slab.poly.edgeflags[k] = 1;
    }
    slab.poly.isslab = 1;
    slab.poly.top = point{8000, 1500, 1000};
    ASSERT_TRUE(ent_add(slab));
    // A cylinder of the default division.
    EntRecord cyl;
    EntInitDefault(cyl, kEntCylinder, 0);
    cyl.cyl.divs = 0;
    cyl.cyl.radius = 1000;
    cyl.cyl.height = 2000;
    cyl.cyl.startang = 0;
    cyl.cyl.endang = 2 * 3.141592653589793;
    cyl.cyl.closed = 1;
    mat4 m;
    settran(m, 14000, 1500, 0);
    cyl.matrix = m;
    ASSERT_TRUE(ent_add(cyl));
    // A symbol whose block lies on a layer shown in 3D views only, as the
    // solid parts of doors and windows do.
    const lgl_addr solid = NamedLayer("Solid", true);
    LyrRecord l;
    ASSERT_TRUE(lyr_get(solid, l));
    lyr_setshow2d3d(l, false, true);
    WriteLayerRecord(l, true);
    SymRec def = DefineSymbol("Post");
    EntRecord post;
    EntInitDefault(post, kEntBox, 0);
    EntBox pb{};
    pb.corners[0] = point{0, 0, 0};
    pb.corners[1] = point{500, 0, 0};
    pb.corners[2] = point{0, 500, 0};
    pb.corners[3] = point{0, 0, 3000};
    post.box = pb;
    AppendToSymbol(def, post, solid);
    EntRecord placed = SymbolInstanceOf(def);
    settran(m, 0, 8000, 0);
    placed.matrix = m;
    ASSERT_TRUE(ent_add(placed));
  }

  int exportStl(const std::string& name) {
    const std::string file = drawingFile(name);
    answerFileDialog(file);
    menu("mExportSTL");
    settle();
    return fs::exists(file) ? Facets(file) : -2;
  }
};

TEST_F(StlExportGuiTest, TheSameModelGivesTheSameFacetsFromEveryView) {
  const int plan = exportStl("plan.stl");
  ASSERT_GT(plan, 24) << "the block's twelve, the post's twelve and the rest";
  menu("mViewIsometric");
  EXPECT_EQ(exportStl("iso.stl"), plan);
  menu("mViewPerspective");
  EXPECT_EQ(exportStl("perspective.stl"), plan);
  // Zoomed in on an empty corner far from the model.
  menu("mViewOrtho");
  key(Qt::Key_PageUp);
  key(Qt::Key_PageUp);
  settle();
  EXPECT_EQ(exportStl("zoomed.stl"), plan);
  // With a shade window of the drawing in front.
  menu("mglShade");
  EXPECT_EQ(exportStl("shaded.stl"), plan);
  // Twice more under one name.
  EXPECT_EQ(exportStl("again.stl"), plan);
  EXPECT_EQ(exportStl("again.stl"), plan);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

class StlNothingSolidGuiTest : public RealWindowTest {};

TEST_F(StlNothingSolidGuiTest, AModelOfLinesOnlySaysThereIsNothingSolid) {
  ASSERT_NE(newDrawing("Lines"), nullptr);
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line = EntLine{point{0, 0, 0}, point{1000, 0, 0}};
  ASSERT_TRUE(ent_add(e));
  // No file is written, and a file there already is left as it was.
  const std::string fresh = drawingFile("lines.stl"), kept = drawingFile("kept.stl");
  {
    std::ofstream f(kept, std::ios::binary);
    f << "an earlier export";
  }
  for (const std::string& target : {fresh, kept}) {
    SCOPED_TRACE(target);
    answerFileDialog(target);
    menu("mExportSTL");
    settle();
    EXPECT_NE(platform::CurrentMessageSink().panelText(platform::Panel::Error).find(msg_get(kMsgStlNothingSolid)),
              std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(fresh));
  std::ifstream f(kept, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "an earlier export");
}

}  // namespace
}  // namespace krvn::test
