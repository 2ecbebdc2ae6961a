// Explode to layers through the headless driver: walls of layer WALLS give
// their plain entities on companion layers WALLS_2d_NN and WALLS_3d_NN, the
// walls themselves stay, and Undo takes the layers and entities away again.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "architecture/walls.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/export_registry.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/edit_common.h"
#include "edit2d/explode_layers.h"
#include "edit2d/select_fixture.h"
#include "commands/selection.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn::test {
namespace {

class ExplodeLayersTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    InstallArchitecture();
    InstallLineTypeHooks();
    SetSavevarZBase(0.0);
    SetSavevarWallStyle(msg_get(4734));
    SetSvViewMode(0);
    SetSavevarSelMode(kSelEntity);
    SetFullLayerName(layer, true, "WALLS", false);
    lyr_get(layer.addr, layer);
  }
  lgl_addr Wall(point a, point b, lgl_addr on = {}) {
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(a, true, 8, false, true);
    made.AddPointEx(b, true, 8, false, true);
    made.SetHeight(96.0);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, isnil(on) || (on.page == 0 && on.offset == 0) ? layer.addr : on);
    return e.addr;
  }
  // Layer name -> the kinds of its entities, in chain order.
  std::map<std::string, std::vector<int>> Layers() {
    std::map<std::string, std::vector<int>> out;
    LyrRecord l;
    int n = 0;
    for (lgl_addr at = space.firstLayer; !isnil(at) && n < 50 && ReadLayerRecord(&space, at, l); ++n, at = l.next) {
      std::vector<int>& kinds = out[GetFullLayerName(l)];
      EntRecord e;
      int m = 0;
      for (lgl_addr ea = l.entfirst; !isnil(ea) && m < 500 && ent_get(e, ea, false); ++m, ea = e.next)
        kinds.push_back(e.kind);
    }
    return out;
  }
  void Start() {
    dwg_redraw(1, false, false);
    undo->AddStop();
    rootDepth = Depth();
    mstate_result(kMenuExplodeToLayers);
  }
  // A crossing window over the whole view.
  void SelectAll() {
    FnKey(3);
    FnKey(1);
    Click(-4, -4);
    Click(34, 24);
  }
  int32_t rootDepth = 0;
};

TEST_F(ExplodeLayersTest, WallsGiveTheirEntitiesOnNewCompanionLayersAndUndoTakesThemAway) {
  Wall({0, 10, 0}, {30, 10, 0});
  Wall({0, 20, 0}, {30, 20, 0});
  const auto before = Layers();
  Start();
  SelectAll();
  ASSERT_EQ(ssLength(kSetScratch14), 2);
  SelectAll();  // the same walls again are taken once
  EXPECT_EQ(ssLength(kSetScratch14), 2);
  FnKey(10);
  EXPECT_EQ(ssLength(kSetScratch14), 0);
  const auto after = Layers();
  ASSERT_TRUE(after.count("WALLS_2d_01"));
  ASSERT_TRUE(after.count("WALLS_3d_01"));
  EXPECT_FALSE(after.count("WALLS_2d_02"));
  EXPECT_FALSE(after.at("WALLS_2d_01").empty());
  EXPECT_EQ(after.at("WALLS"), before.at("WALLS"));  // the walls stay
  for (const auto& [name, kinds] : after) {
    if (name == "WALLS") continue;
    for (int k : kinds) EXPECT_LT(k, 30) << name;
  }

  // A later run makes the next pair; only the plan form when asked.
  SelectAll();
  FnKey(8);  // no model form
  FnKey(10);
  const auto third = Layers();
  EXPECT_TRUE(third.count("WALLS_2d_02"));
  EXPECT_FALSE(third.count("WALLS_3d_02"));
  Exit();
  EXPECT_EQ(Depth(), rootDepth);

  undo->AddStop();
  int steps = 0;
  for (; Layers() != before && steps < 10; ++steps) undo->UndoStep();
  EXPECT_EQ(Layers(), before);
  for (int i = 0; i < steps; ++i) undo->RedoStep();
  EXPECT_EQ(Layers(), third);
}

TEST_F(ExplodeLayersTest, NothingIsDoneWithBothFormsOffOrWithoutObjects) {
  Line({0, 0, 0}, {10, 0, 0});
  Wall({0, 10, 0}, {30, 10, 0});
  const auto before = Layers();
  Start();
  SelectAll();
  EXPECT_EQ(ssLength(kSetScratch14), 1);  // the line is not taken
  FnKey(7);
  FnKey(8);
  FnKey(10);
  EXPECT_EQ(Layers(), before);
  Exit();
  EXPECT_EQ(ssLength(kSetScratch14), 0);
}

TEST_F(ExplodeLayersTest, TheExportedConversionHandsEveryEntityToTheCallback) {
  const lgl_addr w = Wall({0, 10, 0}, {30, 10, 0});
  const lgl_addr l = Line({0, 0, 0}, {10, 0, 0});
  static int calls;
  calls = 0;
  auto count = [](EntRecord, PipeCtx*, uint8_t*) { ++calls; };
  EntRecord e;
  ASSERT_TRUE(ent_get(e, l, false));
  SmartEntity2RegularEntities(e, nullptr, nullptr, count, true, true);
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(ent_get(e, w, false));
  SmartEntity2RegularEntities(e, nullptr, nullptr, count, true, false);
  const int plan = calls;
  EXPECT_GT(plan, 0);
  calls = 0;
  SmartEntity2RegularEntities(e, nullptr, nullptr, count, true, true);
  EXPECT_EQ(calls, 2 * plan);
  // The exported entry (behind the export boundary) does the same work.
  auto* fn = FindExportAs<decltype(&SmartEntity2RegularEntities)>("SmartEntity2RegularEntities");
  ASSERT_NE(fn, nullptr);
  calls = 0;
  fn(e, nullptr, nullptr, count, true, true);
  EXPECT_EQ(calls, 2 * plan);
}

}  // namespace
}  // namespace krvn::test
