#include "database/layer_chain_check.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "files/drawing_chains.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class LayerChainCheckTest : public test::DrawingTest {
 protected:
  // Layers of n lines each, added in turn so that the chains interleave in
  // the store as a drawing drawn layer after layer rarely does.
  void Make(int layers, int n) {
    const std::vector<lgl_addr> made = test::NumberedLayers(layers);
    ASSERT_EQ(made.size(), static_cast<size_t>(layers));
    addrs.insert(addrs.end(), made.begin(), made.end());
    ents.resize(ents.size() + made.size());
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < layers; ++i) {
        EntRecord e;
        ent_init(e, kEntLine);
        e.line.p2 = point{1.0 + k, 1.0, 0};
        ASSERT_TRUE(ent_add2lyr(e, StateRec.props, addrs[static_cast<size_t>(i)]));
        ents[static_cast<size_t>(i)].push_back(e.addr);
      }
  }
  // Writes v at offset `at` of the entity's first block, or its second.
  void Poke(lgl_addr ent, size_t at, lgl_addr v, bool second = false) {
    lgl_addr block = ent;
    if (second) std::memcpy(&block, addrSpcPtr(&space, ent, false), sizeof block);
    std::memcpy(addrSpcPtr(&space, block, true) + at, &v, sizeof v);
  }
  void PokeByte(lgl_addr ent, size_t at, uint8_t v) { addrSpcPtr(&space, ent, true)[at] = v; }

  // The faults the check finds, and that they are what the layer-by-layer
  // walk of the chains finds.
  std::vector<std::string> Faults() {
    std::vector<std::string> got, walked;
    for (const LayerChainFault& f : LayerChainFaults(&space))
      got.push_back(f.layer + ":" + std::to_string(f.readable) + "/" + std::to_string(f.stored));
    for (const LayerChainLoss& l : DamagedLayerChains(&space))
      walked.push_back(l.layer + ":" + std::to_string(l.readable) + "/" + std::to_string(l.stored));
    EXPECT_EQ(got, walked);
    return got;
  }

  std::vector<lgl_addr> addrs;
  std::vector<std::vector<lgl_addr>> ents;
};

TEST_F(LayerChainCheckTest, InterleavedChainsGiveWhatTheWalkLayerByLayerGives) {
  Make(6, 40);
  EXPECT_TRUE(Faults().empty());
  Poke(ents[1][10], 16, ents[1][3]);          // a link back that disagrees
  Poke(ents[2][7], 8, ents[4][20], true);     // the record names another layer
  Poke(ents[3][30], 8, ents[3][12]);          // a loop
  PokeByte(ents[4][25], 32, 200);             // a kind out of range
  Poke(ents[5][39], 8, lgl_addr{space.pagesMade + 3, 64});  // a link beyond the store
  const std::vector<std::string> faults = Faults();
  EXPECT_EQ(faults, (std::vector<std::string>{"L1:10/40", "L2:7/40", "L3:31/40", "L4:25/40", "L5:40/40"}));

  // A layer whose count disagrees with its chain; the layer chain cut short.
  LyrRecord r;
  ASSERT_TRUE(ReadLayerRecord(&space, addrs[0], r));
  r.entcount = 41;
  lyr_put(r);
  space.lastLayer = addrs[4];
  EXPECT_EQ(Faults().front(), "L0:40/41");
  EXPECT_EQ(Faults().back(), ":0/0");
}

// The walk of the open checks the chains on its way; the check after it
// takes that result only while nothing was written since.
TEST_F(LayerChainCheckTest, TheOpenWalksCheckStandsUntilTheStoreIsWritten) {
  Make(4, 30);
  Poke(ents[1][10], 16, ents[1][3]);
  const auto walk = [&] {
    std::vector<lgl_addr> firsts, layers;
    for (const LyrRecord& l : Layers(&space)) {
      const lgl_addr first = l.entfirst, addr = l.addr;  // copied: the record is packed
      firsts.push_back(first);
      layers.push_back(addr);
    }
    WalkEntityHeadsInFileOrder(&space, firsts, [](size_t, const EntityHead&) { return true; }, &layers);
  };
  walk();
  EXPECT_EQ(Faults(), (std::vector<std::string>{"L1:10/30"}));
  // Damage written after the walk is found.
  walk();
  Poke(ents[2][20], 8, ents[2][4]);
  EXPECT_EQ(Faults(), (std::vector<std::string>{"L1:10/30", "L2:21/30"}));
  // A layer record changed after the walk is read anew.
  walk();
  LyrRecord r;
  ASSERT_TRUE(ReadLayerRecord(&space, addrs[3], r));
  r.entcount = 29;
  lyr_put(r);
  EXPECT_EQ(Faults(), (std::vector<std::string>{"L1:10/30", "L2:21/30", "L3:30/29"}));
}

}  // namespace
}  // namespace krvn
