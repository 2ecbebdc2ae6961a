#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_chain_check.h"
#include "database/layers.h"
#include "files/xref_walk.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// What a walk saw of one entity.
std::string Seen(const EntRecord& e) {
  return std::to_string(e.addr.page) + "." + std::to_string(e.addr.offset) + " k" + std::to_string(+e.kind) + " t" +
         std::to_string(+e.ltype) + " a" + std::to_string(e.atrfirst.page) + "." + std::to_string(e.atrfirst.offset);
}

class FileOrderWalkTest : public test::DrawingTest {
 protected:
  // Layers whose entities are added in turn, so that their chains
  // interleave in the store: lines of several line types, slabs, and
  // entities carrying an attribute.
  void Make(int layers, int n) {
    const std::vector<lgl_addr> made = test::NumberedLayers(layers);
    ASSERT_EQ(made.size(), static_cast<size_t>(layers));
    addrs.insert(addrs.end(), made.begin(), made.end());
    ents.resize(ents.size() + made.size());
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < layers; ++i) {
        EntRecord e;
        if (k % 7 == 3) {
          ent_init(e, kEntSlab);
          e.poly.nverts = 3;
          e.poly.verts[0] = {10, 10, 0};
          e.poly.verts[1] = {20, 10, 0};
          e.poly.verts[2] = {20, 20, 0};
          e.poly.top = {0, 0, k % 2 ? 0.0 : 5.0};
        } else {
          ent_init(e, kEntLine);
          e.line.p2 = point{1.0 + k, 1.0, 0};
        }
        EntProps props = StateRec.props;
        props.ltype = 1 + (k + i) % 5;
        ASSERT_TRUE(ent_add2lyr(e, props, addrs[static_cast<size_t>(i)]));
        if (k % 5 == 1) {
          AtrRecord a;
          atr_init(a, kAtrInteger);
          SetAtrName(a, "PSPC_ENT");
          a.value.intVal = k;
          ASSERT_TRUE(atr_link2ent(a, e));
          ent_update(e);
        }
        ents[static_cast<size_t>(i)].push_back(e.addr);
      }
  }
  void Poke(lgl_addr ent, size_t at, lgl_addr v) { std::memcpy(addrSpcPtr(&space, ent, true) + at, &v, sizeof v); }

  // Both walks over every layer: what each chain gives and whether it ended
  // at its nil link, compared; stopAt ends chain stopChain after that many.
  void ExpectSameAsLayerByLayer(size_t stopChain = SIZE_MAX, size_t stopAt = 0) {
    std::vector<std::vector<std::string>> before, after;
    std::vector<bool> wholeBefore;
    std::vector<lgl_addr> firsts;
    for (const LyrRecord& l : Layers(&space)) {
      const size_t i = before.size();
      before.emplace_back();
      const lgl_addr first = l.entfirst;
      firsts.push_back(first);
      wholeBefore.push_back(ForEachEntity(&space, l, [&](EntRecord& e) {
        if (i == stopChain && before[i].size() == stopAt) return false;
        before[i].push_back(Seen(e));
        return true;
      }));
    }
    after.resize(firsts.size());
    std::vector<uint64_t> order;
    const std::vector<bool> wholeAfter = WalkEntityChainsInFileOrder(&space, firsts, [&](size_t i, EntRecord& e) {
      if (i == stopChain && after[i].size() == stopAt) return false;
      after[i].push_back(Seen(e));
      order.push_back(lgl_addr_key(e.addr));
      return true;
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(wholeAfter, wholeBefore);
    visitOrder = order;

    // The walk that reads a line's head only gives the same.
    std::vector<std::vector<std::string>> heads(firsts.size());
    const std::vector<bool> wholeHeads = WalkEntityHeadsInFileOrder(&space, firsts, [&](size_t i, const EntityHead& h) {
      if (i == stopChain && heads[i].size() == stopAt) return false;
      if (h.record) {
        EXPECT_TRUE(eq_lgl_addr(h.record->addr, h.addr));
      }
      heads[i].push_back(std::to_string(h.addr.page) + "." + std::to_string(h.addr.offset) + " k" +
                         std::to_string(h.kind) + " t" + std::to_string(h.ltype) + " a" +
                         std::to_string(h.atrfirst.page) + "." + std::to_string(h.atrfirst.offset));
      return true;
    });
    EXPECT_EQ(heads, before);
    EXPECT_EQ(wholeHeads, wholeBefore);
  }
  // What the walk that leaves out bare lines gives, right after a walk of
  // the same chains and whatever was written since, against the walk layer
  // by layer: each chain's other entities with their places, and whether
  // it ended at its nil link.
  void ExpectButBareLinesAfter(const std::function<void()>& write) {
    std::vector<lgl_addr> firsts, layers;
    for (const LyrRecord& l : Layers(&space)) {
      const lgl_addr first = l.entfirst, addr = l.addr;  // copied: the record is packed
      firsts.push_back(first);
      layers.push_back(addr);
    }
    WalkEntityHeadsInFileOrder(&space, firsts, [](size_t, const EntityHead&) { return true; }, &layers);
    write();
    std::vector<std::vector<std::string>> want, got(firsts.size());
    std::vector<bool> wholeWant;
    for (const LyrRecord& l : Layers(&space)) {
      want.emplace_back();
      size_t place = 0;
      wholeWant.push_back(ForEachEntity(&space, l, [&](EntRecord& e) {
        if (e.kind != kEntLine || !isnil(e.atrfirst)) want.back().push_back(std::to_string(place) + " " + Seen(e));
        ++place;
        return true;
      }));
    }
    const std::vector<bool> wholeGot = WalkEntitiesButBareLines(
        &space, firsts,
        [&](size_t i, const EntityHead& h) {
          got[i].push_back(std::to_string(h.place) + " " + std::to_string(h.addr.page) + "." +
                           std::to_string(h.addr.offset) + " k" + std::to_string(h.kind) + " t" +
                           std::to_string(h.ltype) + " a" + std::to_string(h.atrfirst.page) + "." +
                           std::to_string(h.atrfirst.offset));
          return true;
        },
        &layers);
    EXPECT_EQ(got, want);
    EXPECT_EQ(wholeGot, wholeWant);
  }
  // The first block of ent's n-th block (0 the first).
  lgl_addr BlockOf(lgl_addr ent, int n) {
    lgl_addr a = ent;
    for (int k = 0; k < n; ++k) std::memcpy(&a, addrSpcPtr(&space, a, false), sizeof a);
    return a;
  }

  std::vector<lgl_addr> addrs;
  std::vector<std::vector<lgl_addr>> ents;
  std::vector<uint64_t> visitOrder;
};

TEST_F(FileOrderWalkTest, InterleavedChainsGiveWhatTheWalkLayerByLayerGivesReadInFileOrder) {
  Make(5, 60);
  ExpectSameAsLayerByLayer();
  // Chains made in drawing order are read once from the start of the store
  // to its end.
  ASSERT_GE(visitOrder.size(), 300u);
  for (size_t k = 1; k < visitOrder.size(); ++k) ASSERT_LT(visitOrder[k - 1], visitOrder[k]) << k;
  // A visit that ends one chain ends only that one.
  ExpectSameAsLayerByLayer(2, 17);
}

TEST_F(FileOrderWalkTest, DamagedChainsEndWhereTheWalkLayerByLayerEnds) {
  Make(5, 40);
  Poke(ents[1][30], 8, ents[1][12]);                          // a loop
  Poke(ents[2][9], 8, ents[4][20]);                           // into another layer's chain
  addrSpcPtr(&space, ents[3][25], true)[32] = 200;            // a kind out of range
  Poke(ents[4][39], 8, lgl_addr{space.pagesMade + 3, 64});    // a link beyond the store
  Poke(ents[0][5], 8, ents[0][5]);                            // a link to itself
  ExpectSameAsLayerByLayer();
  // Two chains whose walks meet: each reads the shared entities itself.
  Poke(ents[1][3], 8, ents[2][4]);
  ExpectSameAsLayerByLayer();
}

// Damage only a whole read of a record meets (a block of a line's own part
// freed, a block linking back inside the record), links the check alone
// refuses (a link back, the layer), and a chain that turns back to lower
// addresses without looping: the head walk ends each chain where the walk
// of whole records does.
TEST_F(FileOrderWalkTest, TheHeadWalkEndsChainsWhereWholeRecordsEnd) {
  Make(6, 40);
  addrSpcFreeSlot(&space, BlockOf(ents[0][8], 4));                  // a line's last block
  addrSpcFreeSlot(&space, BlockOf(ents[1][12], 2));                 // a line's third block
  Poke(BlockOf(ents[2][9], 3), 0, BlockOf(ents[2][9], 1));          // a block linking back
  Poke(ents[3][5], 16, ents[3][1]);                                 // a link back that disagrees
  Poke(BlockOf(ents[3][15], 1), 8, addrs[4]);                       // another layer named
  Poke(ents[4][5], 8, ents[4][30]);                                 // on ahead, then back
  Poke(ents[4][30], 8, ents[4][6]);
  ExpectSameAsLayerByLayer();
  ExpectSameAsLayerByLayer(4, 20);
}

// The walk after the first takes what that one learnt only while the pages
// it read show what they showed: writes beside the records read leave it
// standing, a write into them, a freed block and a record read whole that
// no longer reads are seen.
TEST_F(FileOrderWalkTest, TheWalkAfterTheFirstSeesWhatWasWrittenSince) {
  Make(5, 40);
  ExpectButBareLinesAfter([] {});
  ExpectButBareLinesAfter([&] {
    // A layer record and a new block where there is room: what the walk
    // read stays as it was.
    LyrRecord r;
    ASSERT_TRUE(ReadLayerRecord(&space, addrs[2], r));
    r.mark = 3;
    lyr_put(r);
    lgl_addr head = NilAddr();
    ASSERT_TRUE(blk_alloc(&space, head, 1, true));
  });
  ExpectButBareLinesAfter([&] { Poke(ents[1][20], 8, ents[1][6]); });              // a loop
  ExpectButBareLinesAfter([&] { addrSpcFreeSlot(&space, BlockOf(ents[2][10], 4)); });  // a line's block
  ExpectButBareLinesAfter([&] { addrSpcPtr(&space, ents[3][30], true)[33] = 4; });     // a line type
  // A slab's own blocks (the seventh of every chain's entities): the whole
  // read ends the chain there now.
  ExpectButBareLinesAfter([&] { addrSpcFreeSlot(&space, BlockOf(ents[4][3], 5)); });
}

}  // namespace
}  // namespace krvn
