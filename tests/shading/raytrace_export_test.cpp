// The ray-trace scene file: the chunks in their order with lengths that
// match their content, the materials of the surfaces once each and named by
// the material mode, the sixteen lights, the view left out when the
// perspective is switched off, and the geometry chunk's tables.
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "shading/glshade/raytrace_export.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

struct Chunk {
  int32_t id;
  std::string content;
};

// The chunks of the file; a length that runs past the end fails the test.
std::vector<Chunk> Chunks(const std::string& bytes) {
  std::vector<Chunk> out;
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    int32_t head[2];
    std::memcpy(head, bytes.data() + at, 8);
    EXPECT_GE(head[1], 0);
    EXPECT_LE(at + 8 + static_cast<size_t>(head[1]), bytes.size());
    if (head[1] < 0 || at + 8 + static_cast<size_t>(head[1]) > bytes.size()) break;
    out.push_back(Chunk{head[0], bytes.substr(at + 8, static_cast<size_t>(head[1]))});
    at += 8 + static_cast<size_t>(head[1]);
  }
  EXPECT_EQ(at, bytes.size());
  return out;
}

// Reads fields off a chunk's content in order.
struct Reader {
  const std::string& s;
  size_t at = 0;
  template <typename T>
  T Get() {
    T v{};
    if (at + sizeof v <= s.size()) std::memcpy(&v, s.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }
  std::string Text() {
    const size_t end = s.find('\0', at);
    const std::string t = s.substr(at, end - at);
    at = end + 1;
    return t;
  }
};

class RayTraceExportTest : public CommandTest {
 protected:
  void AddTriangle(double x, int32_t colour) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = 3;
    const point v[3] = {{x, 0, 0}, {x + 10, 0, 0}, {x, 10, 0}};
    for (int i = 0; i < 3; ++i) {
      e.poly.verts[i] = v[i];
      e.poly.edgeflags[i] = 1;
    }
    // The stored entity takes the current properties.
    StateRec.props.color = colour;
    AddEntity(e, SavevarCurrentLayer());
  }
  std::vector<int32_t> Ids(const std::vector<Chunk>& cs) {
    std::vector<int32_t> ids;
    for (const Chunk& c : cs) ids.push_back(c.id);
    return ids;
  }
};

TEST_F(RayTraceExportTest, OneTriangleGivesOneMaterialFourVerticesAndItsTables) {
  Write_Ini_String("KV Render", "Materials", " colors ");
  SetSvViewModeFlag(kViewPerspective, false);
  AddTriangle(0, 5);
  ASSERT_TRUE(RayTraceExportFile(path("scene.pov")));
  const std::vector<Chunk> cs = Chunks(readFile("scene.pov"));
  std::vector<int32_t> expect = {0, 1, 312};
  for (int i = 0; i < 16; ++i) expect.push_back(310);
  expect.push_back(311);
  expect.push_back(300);
  ASSERT_EQ(Ids(cs), expect);

  EXPECT_EQ(cs[0].content, std::string("GAMMA TGF\0", 10) + std::string("\x64\0\0\0", 4));
  EXPECT_EQ(cs[1].content, std::string("GAMMA-RAY V1.0\0", 15));
  Reader m{cs[2].content};
  EXPECT_EQ(m.Text(), "Color 5");
  EXPECT_EQ(m.Get<int32_t>(), 5);
  EXPECT_EQ(cs[2].content.size(), 8u + 4 + 24);

  Reader ambient{cs[3].content};
  EXPECT_EQ(ambient.Text(), "Ambient");
  EXPECT_EQ(ambient.Get<int32_t>(), 0);
  EXPECT_EQ(ambient.Get<uint8_t>(), 1);
  Reader spot{cs[18].content};
  EXPECT_EQ(spot.Text(), "Spot7");
  EXPECT_EQ(spot.Get<int32_t>(), 3);
  EXPECT_EQ(spot.Get<uint8_t>(), 0);
  Reader view{cs[19].content};
  EXPECT_EQ(view.Text(), "Korvane Perspective View");
  EXPECT_EQ(cs[19].content.size(), 25u + 4 + 12 * 8 + 4 * 8 + 16);

  Reader g{cs[20].content};
  EXPECT_EQ(g.Get<int32_t>(), 4);
  EXPECT_EQ(g.Get<int32_t>(), 0);
  EXPECT_EQ(g.Get<int32_t>(), 1);
  EXPECT_EQ(g.Get<int32_t>(), 1);
  EXPECT_EQ(g.Get<int32_t>(), 0);
  std::vector<double> first, repeated;
  for (int k = 0; k < 3; ++k) first.push_back(g.Get<double>());
  g.at += 2 * 24;
  for (int k = 0; k < 3; ++k) repeated.push_back(g.Get<double>());
  EXPECT_EQ(first, repeated);
  EXPECT_EQ(std::string(cs[20].content, g.at, 4), std::string("\0\1\1\1", 4));
  g.at += 4;
  EXPECT_EQ(g.Get<int32_t>(), 0);
  EXPECT_EQ(g.Get<int32_t>(), 3);
  EXPECT_EQ(g.Get<int32_t>(), 5);
  EXPECT_EQ(g.Get<int32_t>(), 0);
  EXPECT_EQ(g.Get<int32_t>(), 0);
  EXPECT_EQ(cs[20].content.size(), g.at + 16);
}

TEST_F(RayTraceExportTest, SurfacesOfOneColourShareAMaterialAndASwitchedOffPerspectiveHasNoView) {
  Write_Ini_String("KV Render", "Materials", "COLORS");
  SetSvViewModeFlag(kViewPerspective, true);
  AddTriangle(0, 5);
  AddTriangle(50, 5);
  AddTriangle(100, 6);
  ASSERT_TRUE(RayTraceExportFile(path("two.pov")));
  const std::vector<Chunk> cs = Chunks(readFile("two.pov"));
  int materials = 0, views = 0;
  for (const Chunk& c : cs) {
    materials += c.id == 312;
    views += c.id == 311;
  }
  EXPECT_EQ(materials, 2);
  EXPECT_EQ(views, 0);
  ASSERT_EQ(cs.back().id, 300);
  Reader g{cs.back().content};
  EXPECT_EQ(g.Get<int32_t>(), 12);
  g.Get<int32_t>();
  EXPECT_EQ(g.Get<int32_t>(), 3);
  EXPECT_EQ(g.Get<int32_t>(), 3);
}

TEST_F(RayTraceExportTest, AFileThatCannotBeMadeReportsAndLeavesNothing) {
  AddTriangle(0, 5);
  EXPECT_FALSE(RayTraceExportFile(path("nowhere/scene.pov")));
  EXPECT_EQ(Errors(), std::vector<int>{kMsgRtHeader});
}

}  // namespace
}  // namespace krvn::test
