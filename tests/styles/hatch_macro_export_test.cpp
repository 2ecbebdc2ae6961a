// The macros' hatch export, found by name in the export registry as a
// macro finds it: the pattern's families over the mode's entities, plain
// or associative, and a pattern that cannot be loaded.
#include <cmath>
#include <vector>

#include "database/entity_store.h"
#include "database/export_registry.h"
#include "platform/message_sink.h"
#include "styles/hatch/hatch_macro_export.h"
#include "styles/hatch_fixture.h"

namespace krvn {
namespace {

class HatchMacroExportTest : public test::HatchTest {
 protected:
  void SetUp() override {
    HatchTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterHatchExports();
    hatch = FindExportAs<decltype(&hatch_mode)>("hatch_mode");
    ASSERT_NE(hatch, nullptr);
    // Two families: every 10 units level, every 50 units upright.
    WritePattern("Grid", {"0,0,0,0,0,0,10", "0,0,90,0,0,0,50"});
  }
  std::vector<EntRecord> On(lgl_addr layerAddr) {
    std::vector<EntRecord> out;
    EntRecord e;
    for (lgl_addr a = ReadLayer(layerAddr).entfirst; !isnil(a) && ent_get(e, a, false); a = e.next) out.push_back(e);
    return out;
  }
  decltype(&hatch_mode) hatch = nullptr;
};

TEST_F(HatchMacroExportTest, APlainHatchTakesEveryFamilyOfThePatternOntoTheTargetLayer) {
  EntRecord square = Polygon(Square(0, 0, 100, 100));
  const LyrRecord target = NewLayer();
  ModeRecord mode;
  mode_init(mode);
  mode_1ent(mode, square);
  hatch(&mode, 1, "Grid", 0.0, 1.0, point{0, 0, 0}, 0.0, 0.0, 0, target.addr, point{0, 0, 0}, point{100, 100, 0},
        false, 1, 0);

  const std::vector<EntRecord> lines = On(target.addr);
  int level = 0, upright = 0;
  for (const EntRecord& l : lines) {
    ASSERT_EQ(Copy(l.kind), kEntLine);
    const point a = l.line.p1, b = l.line.p2;
    if (std::fabs(a.y - b.y) < 1e-9)
      ++level;
    else if (std::fabs(a.x - b.x) < 1e-9)
      ++upright;
  }
  EXPECT_EQ(level, 10);
  EXPECT_EQ(upright, 2);
  EXPECT_EQ(level + upright, static_cast<int>(lines.size()));
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(lines[0], h));
  EXPECT_EQ(HatchRecName(h), "Grid");
  EXPECT_TRUE(HatchPatternExists(&space, "Grid"));
  EXPECT_EQ(On(layer.addr).size(), 1u) << "nothing new on the boundary's layer";
}

TEST_F(HatchMacroExportTest, AnAssociativeHatchAttachesTheDefinitionAndAMissingPatternDoesNothing) {
  EntRecord square = Polygon(Square(0, 0, 100, 100));
  ModeRecord mode;
  mode_init(mode);
  mode_1ent(mode, square);
  hatch(&mode, 12, "Grid", 0.5, 3.0, point{1, 2, 0}, 0.0, 0.0, 0, layer.addr, point{0, 0, 0}, point{100, 100, 0},
        false, 0, 0);
  const EntRecord after = ReadEntity(square.addr);
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(after, h));
  EXPECT_EQ(HatchRecName(h), "Grid");
  EXPECT_EQ(Copy(h.fillRule), 2);
  EXPECT_EQ(Copy(h.defKind), kHatchAssociative);
  EXPECT_DOUBLE_EQ(Copy(h.angle), 0.5);
  EXPECT_DOUBLE_EQ(Copy(h.scale), 3.0);
  EXPECT_EQ(Copy(h.bndVisible), 0);
  EXPECT_EQ(On(layer.addr).size(), 1u) << "no lines: the hatch is drawn from its definition";

  EntRecord other = Polygon(Square(200, 0, 300, 100));
  mode_init(mode);
  mode_1ent(mode, other);
  hatch(&mode, 1, "NoSuchPattern", 0.0, 1.0, point{}, 0.0, 0.0, 0, layer.addr, point{}, point{}, false, 1, 0);
  EXPECT_EQ(On(layer.addr).size(), 2u);
  EXPECT_FALSE(GetEntHatchDef(ReadEntity(other.addr), h));
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgPatternNotLoaded});

  hatch(nullptr, 1, "Grid", 0.0, 1.0, point{}, 0.0, 0.0, 0, layer.addr, point{}, point{}, false, 1, 0);
  EXPECT_EQ(On(layer.addr).size(), 2u) << "no mode, nothing hatched";
}

}  // namespace
}  // namespace krvn
