// The dimension explode (menu 311) through the command driver: the
// dimensions of an area become their plain pieces on their own layer, the
// current layer stays, other entities and dimensions on locked layers are
// left alone; a dimension whose pieces cannot all be added stays whole.
#include <sstream>

#include "database/layers.h"
#include "database/undo_buffer.h"
#include "dimension_fixture.h"
#include "display/display_hooks.h"
#include "text/dimensions/dim_explode.h"
#include "text/dimensions/dim_linear.h"

namespace krvn::test {
namespace {

class DimExplodeTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDisplayHooks();  // the area test of the walks
    UseUndo();
  }
  EntRecord Stored(lgl_addr on) {
    EntRecord e = Dim(point{50, 50, 0}, point{250, 50, 0}, point{150, 120, 0});
    AddEntity(e, on);
    return e;
  }
  // Every entity of every layer.
  static std::vector<EntRecord> Stored() {
    std::vector<EntRecord> out;
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkAllLayers);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      out.push_back(e);
    }
    return out;
  }
  void Area() {
    FnKey(3);
    Click(10, 10);
    Click(390, 290);
  }
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : Stored()) {
      out << static_cast<int>(e.kind) << " L" << e.layer.page << ":" << e.layer.offset;
      if (e.kind == kEntText) out << " " << e.text.text.str();
      out << "\n";
    }
    return out.str();
  }
};

TEST_F(DimExplodeTest, AnAreaReplacesItsDimensionsByTheirPiecesOnTheirOwnLayer) {
  Stored(layer.addr);
  EntRecord line;
  EntInitDefault(line, kEntLine, 0);
  EntLine x = line.line;
  x.p1 = point{20, 200, 0};
  x.p2 = point{80, 200, 0};
  line.line = x;
  AddEntity(line, layer.addr);
  const LyrRecord other = NewLayer();
  SetSavevarCurrentLayer(other.addr);
  SetSavevarLayerSearch(true);  // the area reaches beyond the current layer
  const lgl_addr current = SavevarCurrentLayer();
  undo->AddStop();
  const std::string before = Drawing();
  mstate_result(kMenuDimExplode);
  Area();
  const std::vector<EntRecord> all = Stored();
  EXPECT_EQ(Count(all, kEntDimension), 0);
  EXPECT_EQ(Texts(all), std::vector<std::string>{"6.25"});
  int onOwn = 0;
  for (const EntRecord& e : all) onOwn += eq_lgl_addr(e.layer, layer.addr);
  EXPECT_EQ(onOwn, static_cast<int>(all.size())) << "every piece on the dimension's layer";
  EXPECT_GE(onOwn, 5) << "the line, the dimension line, two extension lines, ticks and the text";
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), current));
  Exit();
  undo->AddStop();
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(DimExplodeTest, LockedLayersAndSelectionsWithoutDimensionsChangeNothing) {
  const LyrRecord locked = NewLayer();
  Stored(locked.addr);
  lyr_lock(locked.addr, true);
  const std::string before = Drawing();
  mstate_result(kMenuDimExplode);
  Area();
  EXPECT_EQ(Drawing(), before);
  Exit();
}

TEST_F(DimExplodeTest, ADimensionWhosePiecesAreRefusedStaysWhole) {
  const LyrRecord locked = NewLayer();
  const EntRecord dim = Stored(locked.addr);
  lyr_lock(locked.addr, true);
  const std::string before = Drawing();
  EXPECT_FALSE(DimExplodeOne(dim));
  EXPECT_EQ(Drawing(), before) << "kept, and no piece left behind";
  lyr_lock(locked.addr, false);
  EXPECT_TRUE(DimExplodeOne(dim));
  EXPECT_EQ(Count(Stored(), kEntDimension), 0);
  EXPECT_EQ(Texts(Stored()), std::vector<std::string>{"6.25"});
}

TEST_F(DimExplodeTest, TheLinearCommandReachesItOnItsSeventeenthKey) {
  MessageTexts({{422, "first point"}});
  Stored(layer.addr);
  mstate_result(kMenuDimLinear);
  FnKey(17);
  Area();
  EXPECT_EQ(Count(Stored(), kEntDimension), 0);
  Exit();
  EXPECT_EQ(Prompts().back(), 422) << "back in the linear command";
}

}  // namespace
}  // namespace krvn::test
