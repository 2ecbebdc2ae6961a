#include "database/chain_repair.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class ChainRepairTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    for (LyrRecord& l : layers) ASSERT_EQ(lyr_new(l), 0);
    SetSavevarCurrentLayer(layers[0].addr);
  }

  std::vector<lgl_addr> AddLines(lgl_addr layer, int n) {
    std::vector<lgl_addr> v;
    for (int i = 0; i < n; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p2 = point{1.0 + i, 1, 0};
      EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
      v.push_back(e.addr);
    }
    return v;
  }
  // Pokes a link straight into the stored first block (8 next, 16 prev).
  void PokeLink(lgl_addr entity, size_t at, lgl_addr value) {
    std::memcpy(addrSpcPtr(&space, entity, true) + at, &value, sizeof value);
  }
  void ExpectEntityChain(lgl_addr layer, const std::vector<lgl_addr>& expected) {
    const LyrRecord r = ReadLayer(layer);
    ASSERT_EQ(Copy(r.entcount), static_cast<int32_t>(expected.size()));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(eq_lgl_addr(r.entfirst, expected.front()));
    EXPECT_TRUE(eq_lgl_addr(r.entlast, expected.back()));
    for (size_t i = 0; i < expected.size(); ++i) {
      EntRecord e;
      ASSERT_TRUE(ent_get(e, expected[i], false));
      EXPECT_TRUE(eq_lgl_addr(e.layer, layer)) << i;
      EXPECT_TRUE(eq_lgl_addr(e.prev, i == 0 ? NilAddr() : expected[i - 1])) << i;
      EXPECT_TRUE(eq_lgl_addr(e.next, i + 1 == expected.size() ? NilAddr() : expected[i + 1])) << i;
    }
  }
  void ExpectLayerChain() {
    EXPECT_TRUE(eq_lgl_addr(space.firstLayer, layers[0].addr));
    EXPECT_TRUE(eq_lgl_addr(space.lastLayer, layers[2].addr));
    for (size_t i = 0; i < 3; ++i) {
      const LyrRecord r = ReadLayer(layers[i].addr);
      EXPECT_TRUE(eq_lgl_addr(r.prev, i == 0 ? NilAddr() : layers[i - 1].addr)) << i;
      EXPECT_TRUE(eq_lgl_addr(r.next, i == 2 ? NilAddr() : layers[i + 1].addr)) << i;
    }
  }

  LyrRecord layers[3];
};

TEST_F(ChainRepairTest, LayerChainRebuiltFromEitherDirection) {
  // Forward: every prev lost and lastLayer wrong.
  for (LyrRecord& l : layers) {
    LyrRecord r = ReadLayer(l.addr);
    r.prev = NilAddr();
    lyr_put(r);
  }
  space.lastLayer = layers[0].addr;
  lyr_repairfwd();
  ExpectLayerChain();

  // Backward: every next lost and firstLayer wrong.
  for (LyrRecord& l : layers) {
    LyrRecord r = ReadLayer(l.addr);
    r.next = NilAddr();
    lyr_put(r);
  }
  space.firstLayer = lgl_addr{layers[2].addr};
  lyr_repairback();
  ExpectLayerChain();

  space.lastLayer = layers[0].addr;
  lyr_findlast(layers[0].addr);
  EXPECT_TRUE(eq_lgl_addr(space.lastLayer, layers[2].addr));
}

TEST_F(ChainRepairTest, LayerChainWithCycleEndsAndIsCut) {
  LyrRecord r = ReadLayer(layers[2].addr);
  r.next = layers[0].addr;  // back to the first: a loop
  lyr_put(r);
  lyr_repairfwd();
  ExpectLayerChain();
  lyr_findlast(layers[0].addr);
  EXPECT_TRUE(eq_lgl_addr(space.lastLayer, layers[2].addr));
}

TEST_F(ChainRepairTest, EntityChainsRepairedBothWays) {
  const std::vector<lgl_addr> a = AddLines(layers[1].addr, 4);
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    // Damage: the links against the walk lost, the count wrong, and an
    // entity naming another layer.
    for (lgl_addr x : a) PokeLink(x, forward ? 16 : 8, lgl_addr{0, 0});
    LyrRecord r = ReadLayer(layers[1].addr);
    r.entcount = 17;
    lyr_put(r);
    EntRecord e;
    ASSERT_TRUE(ent_get(e, a[2], false));
    e.layer = layers[0].addr;
    lgl_addr next;
    ent_writehdr(e, false, next);

    ent_repairchains(true, forward);
    ExpectEntityChain(layers[1].addr, a);
    EXPECT_EQ(Copy(ReadLayer(layers[0].addr).entcount), 0);
  }
}

TEST_F(ChainRepairTest, EntityChainWithCycleIsRepaired) {
  const std::vector<lgl_addr> a = AddLines(layers[0].addr, 4);
  // Backward walk from entlast: a[1]'s prev loops back to a[3].
  PokeLink(a[1], 16, a[3]);
  ent_repairchains(true, false);
  ExpectEntityChain(layers[0].addr, {a[1], a[2], a[3]});

  // Forward walk: the last entity's next loops back to the first, and the
  // layer has lost its last anchor, so only the loop can end the walk.
  const std::vector<lgl_addr> b = AddLines(layers[2].addr, 3);
  PokeLink(b[2], 8, b[0]);
  LyrRecord r = ReadLayer(layers[2].addr);
  r.entlast = NilAddr();
  lyr_put(r);
  ent_repairchains(true, true);
  ExpectEntityChain(layers[2].addr, b);
}

TEST(ChainRepair, DigitChars) {
  for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(IsDigitChar(c));
  for (char c : {'a', '/', ':', ' ', '\0'}) EXPECT_FALSE(IsDigitChar(c));
}

// The instance fix-ups: temporary placement attributes leave every symbol
// instance, other attributes stay in their order; references go to the
// reference fix-up with the mode.
TEST_F(ChainRepairTest, InstanceFixupsDropTemporaryPlacementAttributes) {
  struct Refs : FileHooks {
    std::vector<int32_t> modes;
    void XrefAttributeFixup(EntRecord&, int32_t mode) override { modes.push_back(mode); }
  };
  static Refs refs;
  refs = Refs{};
  SetFileHooks(&refs);
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.sym.symname.set("CHAIR");
  ASSERT_TRUE(ent_add2lyr(inst, StateRec.props, layers[1].addr));
  for (const char* name : {"A", "**temp4msp**", "B", "*Temp4InsPt*", "C"}) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    ASSERT_TRUE(atr_add2ent(a, inst));
  }
  EntRecord ref;
  ent_init(ref, kEntXRef);
  ASSERT_TRUE(ent_add2lyr(ref, StateRec.props, layers[2].addr));

  audit_instances(3);
  std::vector<std::string> names;
  AtrRecord a;
  for (lgl_addr at = ReadEntity(inst.addr).atrfirst; !isnil(at) && atr_get(a, at); at = a.next)
    names.push_back(AtrName(a));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Copy(refs.modes), std::vector<int32_t>{3});
  SetFileHooks(nullptr);
}

}  // namespace
}  // namespace krvn
