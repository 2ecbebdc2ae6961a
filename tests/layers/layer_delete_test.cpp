// Deleting layers: the chain, its numbers, the views that name the layer,
// and one undo step that gives everything back.

#include "commands/layer_delete_state.h"
#include "layers_symbols/layer_delete.h"
#include "layers_fixture.h"

namespace krvn::test {
namespace {

class LayerDeleteTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    a = AddLayer("A", 2);
    b = AddLayer("B", 1);
    c = AddLayer("C");
    Stop();
  }

  // Menu 558 for a layer, as a caller enters it.
  void DeleteAt(lgl_addr at) {
    cell = at;
    int32_t next = 0;
    callLyrDelete(&cell, &next);
    ASSERT_EQ(next, kMenuDeleteLayerAt);
    menu_enter(next);
  }

  // The operation is one step: undone the drawing is whole again, redone
  // it is as after.
  void OneStep(const std::function<void()>& op) {
    const std::string before = Drawing();
    op();
    Stop();
    const std::string after = Drawing();
    ASSERT_NE(after, before);
    Undo();
    EXPECT_EQ(Drawing(), before);
    Redo();
    EXPECT_EQ(Drawing(), after);
    Undo();
    EXPECT_EQ(Drawing(), before);
  }

  lgl_addr a, b, c, cell;
};

TEST_F(LayerDeleteTest, TheChainKeepsItsAnchorsAndNumbers) {
  // The first layer: its successor becomes first, numbered 0.
  lgl_addr main = layer.addr;
  lyr_setcurr(b, false, false);
  ASSERT_TRUE(lyr_delete(main));
  EXPECT_TRUE(isnil(main));
  EXPECT_TRUE(eq_lgl_addr(space.firstLayer, a));
  EXPECT_EQ(int32_t{ReadLayer(a).ordinal}, 0);
  EXPECT_TRUE(isnil(ReadLayer(a).prev));
  // The last layer: the last anchor moves back.
  lgl_addr last = c;
  ASSERT_TRUE(lyr_delete(last));
  EXPECT_TRUE(eq_lgl_addr(space.lastLayer, b));
  EXPECT_TRUE(isnil(ReadLayer(b).next));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(int32_t{ReadLayer(b).ordinal}, 1);
  EXPECT_EQ(LayerPosition(b), 2);
}

TEST_F(LayerDeleteTest, RefusesTheCurrentTheLockedAndTheOnlyLayer) {
  const std::string before = Drawing();
  lgl_addr current = layer.addr;
  EXPECT_FALSE(lyr_delete(current));
  LyrRecord l = ReadLayer(b);
  l.lock = 1;
  lyr_put(l);
  Stop();
  const std::string locked = Drawing();
  lgl_addr at = b;
  EXPECT_FALSE(lyr_delete(at));
  EXPECT_EQ(Drawing(), locked);
  EXPECT_NE(locked, before);
}

TEST_F(LayerDeleteTest, OneUndoStepGivesBackLayerEntitiesAndViews) {
  AddView("Only B", {b}, b);
  AddView("A and B", {a, b}, b);
  AddView("Main", {layer.addr}, layer.addr);
  // B stands third: a quick view holding 3 takes the current layer's
  // number, one above it moves down, one below stays.
  const int32_t held[] = {2, 3, 4};
  for (int32_t n = 0; n < 3; ++n) {
    ViewSlot slot = SavevarViewSlot(n + 3);
    slot.layerPos = held[n];
    SetSavevarViewSlot(n + 3, slot);
  }
  Stop();
  OneStep([&] {
    lgl_addr at = b;
    ASSERT_TRUE(lyr_delete(at));
  });
  lgl_addr at = Find("B");
  ASSERT_TRUE(lyr_delete(at));
  // The view of B alone is gone; the other names the drawing's current layer.
  EXPECT_EQ(Views(), "view A and B [ A ] current Main\nview Main [ Main ] current Main\n");
  EXPECT_EQ(SavevarViewSlot(3).layerPos, 2);
  EXPECT_EQ(SavevarViewSlot(4).layerPos, 0);
  EXPECT_EQ(SavevarViewSlot(5).layerPos, 3);
}

TEST_F(LayerDeleteTest, Menu558DeletesAnyLayerButTheCurrent) {
  DeleteAt(layer.addr);
  EXPECT_EQ(numlayer(), 4);
  OneStep([&] { DeleteAt(a); });
  DeleteAt(Find("A"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main", "B", "C"}));
}

TEST_F(LayerDeleteTest, TheCommandAsksConfirmsAndKeepsTheCurrentLayer) {
  menu_enter(kMenuDeleteLayer);
  Enter("Main");
  EXPECT_TRUE(HasError(kMsgCurrentLayerKept));
  Enter("B");
  FnKey(6);  // no
  EXPECT_EQ(numlayer(), 4);
  Enter("B");
  FnKey(5);  // yes
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main", "A", "C"}));
  Exit();
  EXPECT_NE(Menu(), kMenuDeleteLayer) << Depth();
}

TEST_F(LayerDeleteTest, TheOnlyLayerGivesItsMessage) {
  lgl_addr x = a, y = b, z = c;
  ASSERT_EQ(LayersRemove({x, y, z}), 3);
  menu_enter(kMenuDeleteLayer);
  EXPECT_TRUE(HasError(kMsgOnlyLayer));
  EXPECT_EQ(numlayer(), 1);
}

TEST_F(LayerDeleteTest, ManyLayersGoInOneStep) {
  AddView("B and C", {b, c}, c);
  Stop();
  OneStep([&] { EXPECT_EQ(LayersRemove({c, a, layer.addr, b}), 3); });
  EXPECT_EQ(LayersRemove({Find("C"), Find("A"), Find("B")}), 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Main"}));
  EXPECT_EQ(int32_t{ReadLayer(layer.addr).ordinal}, 0);
  EXPECT_EQ(Views(), "");
}

}  // namespace
}  // namespace krvn::test
