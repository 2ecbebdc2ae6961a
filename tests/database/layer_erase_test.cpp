#include "database/layer_erase.h"

#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_hooks.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using platform::Panel;

class ErasureRecorder : public UndoRecorder {
 public:
  bool RecordingAllowed() const override { return true; }
  void EntDeleted(const EntRecord& e) override { deleted.push_back(e.addr); }
  void LyrDestroyed(const LyrRecord& r) override { destroyed.push_back(r); }
  std::vector<lgl_addr> deleted;
  std::vector<LyrRecord> destroyed;
};

class LayerEraseTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    current = UseLayer();
    SetUndoRecorder(&undo);
  }
  void TearDown() override {
    SetUndoRecorder(nullptr);
    DrawingTest::TearDown();
  }

  lgl_addr AddLine(lgl_addr layer, double x) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x, 0, 0};
    e.line.p2 = point{x, 5, 0};
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
    return e.addr;
  }
  // Three lines, the middle one carrying an attribute, and a layer
  // attribute: every kind of block an erasure has to give back.
  std::vector<lgl_addr> Populate(LyrRecord& r) {
    std::vector<lgl_addr> v = {AddLine(r.addr, 0), AddLine(r.addr, 1), AddLine(r.addr, 2)};
    EntRecord e;
    EXPECT_TRUE(ent_get(e, v[1], false));
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, "NOTE");
    SetAtrString(a, std::string(70, 'n'));  // more than one value block
    EXPECT_TRUE(atr_add2ent(a, e));
    EXPECT_TRUE(lyr_get(r.addr, r));
    lyr_putz(r, false, 10.0, 20.0);
    EXPECT_TRUE(lyr_get(r.addr, r));
    return v;
  }
  void Lock(LyrRecord& r) {
    ASSERT_TRUE(lyr_get(r.addr, r));
    r.lock = 1;
    WriteLayerRecord(r, true);
  }
  int Count(int number) const {
    int n = 0;
    for (int m : sink.numbers(Panel::Error)) n += m == number;
    return n;
  }

  LyrRecord current;
  ErasureRecorder undo;
};

TEST_F(LayerEraseTest, ErasingAnUnlinkedLayerGivesBackEveryBlock) {
  const int32_t before = space.usedTotal;
  LyrRecord r;
  ASSERT_TRUE(lyr_initin(r));
  const lgl_addr layer = r.addr;
  const std::vector<lgl_addr> ents = Populate(r);
  ASSERT_EQ(Copy(r.entcount), 3);
  ASSERT_FALSE(isnil(r.atrfirst));
  ASSERT_GT(space.usedTotal, before + kLayerBlocks);

  ASSERT_TRUE(lyr_erase(r));
  EXPECT_TRUE(isnil(r.addr));
  EXPECT_EQ(space.usedTotal, before);
  EXPECT_EQ(undo.deleted.size(), 3u);
  // The erasure is recorded with the emptied layer: no entities and no
  // attribute anchors naming released blocks.
  ASSERT_EQ(undo.destroyed.size(), 1u);
  const LyrRecord& d = undo.destroyed[0];
  EXPECT_TRUE(eq_lgl_addr(d.addr, layer));
  EXPECT_EQ(Copy(d.entcount), 0);
  EXPECT_TRUE(isnil(d.entfirst) && isnil(d.entlast));
  EXPECT_TRUE(isnil(d.atrfirst) && isnil(d.atrlast));
  for (lgl_addr a : ents) {
    EntRecord e;
    EXPECT_FALSE(ent_get(e, a, false));
  }
  LyrRecord gone;
  EXPECT_FALSE(lyr_get(layer, gone));
  EXPECT_EQ(Count(kMsgLayerLocked), 0);
}

TEST_F(LayerEraseTest, LockedLayerIsNeitherErasedNorCleared) {
  LyrRecord r;
  ASSERT_EQ(lyr_new(r), 0);
  const std::vector<lgl_addr> ents = Populate(r);
  Lock(r);
  const int32_t used = space.usedTotal;
  const lgl_addr layer = r.addr;

  EXPECT_FALSE(lyr_erase(r));
  EXPECT_EQ(Count(kMsgLayerLocked), 1);
  EXPECT_FALSE(lyr_term(layer));
  EXPECT_EQ(Count(kMsgLayerLocked), 2);
  EXPECT_FALSE(lyr_clear(r));
  EXPECT_EQ(Count(kMsgLayerLocked), 3);
  // Without the message flag the refusal is silent.
  EXPECT_FALSE(lyr_clearin(r, &space, false));
  EXPECT_EQ(Count(kMsgLayerLocked), 3);

  EXPECT_TRUE(eq_lgl_addr(r.addr, layer));
  EXPECT_EQ(space.usedTotal, used);
  EXPECT_TRUE(undo.deleted.empty());
  EXPECT_TRUE(undo.destroyed.empty());
  LyrRecord back;
  ASSERT_TRUE(lyr_get(layer, back));
  EXPECT_EQ(Copy(back.entcount), 3);
  EXPECT_FALSE(isnil(back.atrfirst));
  for (lgl_addr a : ents) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
  }
}

TEST_F(LayerEraseTest, ClearingKeepsTheLayerAndItsAttributes) {
  LyrRecord r;
  ASSERT_EQ(lyr_new(r), 0);
  const int32_t withEmptyLayer = space.usedTotal;
  const std::vector<lgl_addr> ents = Populate(r);
  LyrRecord withAtr;
  ASSERT_TRUE(lyr_get(r.addr, withAtr));

  ASSERT_TRUE(lyr_clear(r));
  EXPECT_EQ(Copy(r.entcount), 0);
  EXPECT_TRUE(isnil(r.entfirst) && isnil(r.entlast));
  EXPECT_TRUE(eq_lgl_addr(r.atrfirst, withAtr.atrfirst));
  EXPECT_TRUE(lyr_inspace(&space, r.addr));
  EXPECT_EQ(numlayer(), 2);
  ASSERT_EQ(undo.deleted.size(), 3u);
  for (size_t i = 0; i < ents.size(); ++i) EXPECT_TRUE(eq_lgl_addr(undo.deleted[i], ents[i])) << i;
  // Only the layer attribute's blocks stay beside the layer's own.
  AtrRecord z;
  ASSERT_TRUE(atr_get(z, withAtr.atrfirst));
  EXPECT_EQ(space.usedTotal, withEmptyLayer + atr_blockcount(z));
  EXPECT_TRUE(undo.destroyed.empty());

  // A cleared layer takes new entities as an empty one does.
  const lgl_addr again = AddLine(r.addr, 7);
  ASSERT_TRUE(lyr_get(r.addr, r));
  EXPECT_EQ(Copy(r.entcount), 1);
  EXPECT_TRUE(eq_lgl_addr(r.entfirst, again));
}

TEST_F(LayerEraseTest, TermErasesByAddressAndRefusesWhatIsNoLayer) {
  const int32_t before = space.usedTotal;
  lgl_addr addr;
  ASSERT_TRUE(lyr_init(addr));
  AddLine(addr, 3);
  EXPECT_TRUE(lyr_term(addr));
  EXPECT_EQ(space.usedTotal, before);
  ASSERT_EQ(undo.destroyed.size(), 1u);

  // A nil address is no layer that may be changed.
  lgl_addr nil;
  setnil(nil);
  EXPECT_FALSE(lyr_term(nil));
  EXPECT_EQ(Count(kMsgLayerLocked), 1);
  EXPECT_EQ(space.usedTotal, before);
  EXPECT_EQ(undo.destroyed.size(), 1u);
}

}  // namespace
}  // namespace krvn
