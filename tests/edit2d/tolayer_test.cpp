#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/input_field.h"
#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/copy.h"
#include "edit2d/move.h"
#include "edit2d/tolayer.h"
#include "layers_symbols/layer_select.h"
#include "support/geometry_expect.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

// A new drawing in plan view at a pixel size of 0.1 with one layer;
// selections by single picks through the selection state itself.
class ToLayerTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);
    SetSavevarLastOffset(point{0, 0, 0});
    SetSvAndCopy(false);
    SetSavevarToLayerColour(false);
    SetSavevarToLayerLtypeOn(false);
    SetSavevarToLayerSpacingOn(false);
  }
  void Start(int32_t menu) {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(menu);
  }
  // The addresses a layer's chain holds, from its anchors.
  std::vector<lgl_addr> Chain(lgl_addr layerAddr) {
    std::vector<lgl_addr> out;
    LyrRecord l;
    if (!lyr_get(layerAddr, l)) return out;
    EntRecord e;
    for (lgl_addr a = l.entfirst; !isnil(a) && out.size() < 100 && ent_get(e, a, false); a = e.next)
      out.push_back(a);
    return out;
  }
  static bool OnlyOne(const std::vector<lgl_addr>& chain, lgl_addr a) {
    return chain.size() == 1 && eq_lgl_addr(chain[0], a);
  }
  lgl_addr LayerNamed(const std::string& name) {
    lgl_addr found = NilAddr();
    EXPECT_EQ(LayerNameCheckAddr(name, found), kLayerNameInUse) << name;
    return found;
  }
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
};

TEST_F(ToLayerTest, MoveWithAZeroDisplacementRelinksTheLineIntoTheNewLayerOnly) {
  const lgl_addr line = Line({0, 0, 0}, {10, 0, 0});
  const std::string before = Drawing();
  Start(kMenuMove);
  FnKey(4);  // move to layer, with the move's displacement (none yet)
  // A drawing of one layer starts with the new layer's name.
  EXPECT_EQ(TheInputField().Text(), LayerDefaultName(2));
  TypeInField("WALLS");
  const lgl_addr walls = LayerNamed("WALLS");
  Click(5, 0);
  EXPECT_TRUE(OnlyOne(Chain(walls), line));
  EXPECT_TRUE(Chain(layer.addr).empty());
  EntRecord e;
  ASSERT_TRUE(ent_get(e, line, false));
  EXPECT_TRUE(eq_lgl_addr(e.layer, walls));
  EXPECT_POINT_NEAR(Copy(e.line.p1), (point{0, 0, 0}), 1e-12);
  LyrRecord old;
  ASSERT_TRUE(lyr_get(layer.addr, old));
  EXPECT_EQ(Copy(old.entcount), 0);

  undo->UndoStep();
  EXPECT_TRUE(OnlyOne(Chain(layer.addr), line));
  EXPECT_TRUE(Chain(walls).empty());
  undo->RedoStep();
  EXPECT_TRUE(OnlyOne(Chain(walls), line));
  EXPECT_TRUE(Chain(layer.addr).empty());
  Exit();
  ExpectScratchSetsEmpty();
  (void)before;
}

TEST_F(ToLayerTest, CopyToANewLayerByShiftF6KeepsTheSourceAndMovesTheCopy) {
  Line({0, 0, 0}, {10, 0, 0});
  const LyrRecord second = NewLayer();
  (void)second;
  SetSavevarLastOffset(point{0, 5, 0});
  const std::string before = Drawing();
  Start(kMenuCopyToLayer);
  FnKey(16);  // Shift+F6: a new layer
  TypeInField("COPIES");
  const lgl_addr copies = LayerNamed("COPIES");
  FnKey(8);  // the last displacement
  Click(5, 0);
  const std::vector<lgl_addr> made = Chain(copies);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Chain(layer.addr).size(), 1u);
  EntRecord c;
  ASSERT_TRUE(ent_get(c, made[0], false));
  EXPECT_POINT_NEAR(Copy(c.line.p1), (point{0, 5, 0}), 1e-12);
  EXPECT_POINT_NEAR(Copy(c.line.p2), (point{10, 5, 0}), 1e-12);
  ExpectUndoRedo(before);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(ToLayerTest, BadNewLayerNamesAreAskedAgain) {
  ASSERT_TRUE(SetFullLayerNameAt(layer.addr, true, "BASE", false));
  Start(kMenuMoveToLayer);
  struct Case {
    const char* name;
    int error;
  };
  const std::string existing = "base";  // names compare without regard to case
  for (const Case& c : {Case{"  ", kMsgLayerNameEmpty}, Case{"A*B", kMsgLayerNameBadChar},
                        Case{existing.c_str(), kMsgLayerNameInUse}}) {
    TypeInField(c.name);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), c.error) << c.name;
  }
  Exit();  // no target yet: the command ends
  EXPECT_EQ(numlayer(), 1);
}

}  // namespace
}  // namespace krvn::test
