// The open's walk over a drawing whose working file is still being copied
// reads the pages where the drawing's own file shows them; the check and
// the fix-ups that take what it learnt must see every write made since,
// as they do for a drawing read from its working file.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/layer_chain_check.h"
#include "files/drawing_chains.h"
#include "files/xref_fixture.h"
#include "files/xref_walk.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// With a floor of one page the walk of the open and of every case shares
// the chains with a second thread; without it, one thread walks them all.
class OpenWalkTest : public test::XrefTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    test::XrefTest::SetUp();
    SetParallelWalkFloor(GetParam());
    // Every page stays in its frame: nothing is written out, so the copy
    // never settles and the damage written into the drawing's file below
    // is what every read sees.
    SetPageFramesPerSpace(512);
  }
  void TearDown() override {
    SetPageFramesPerSpace(0);
    SetParallelWalkFloor(0);
    test::XrefTest::TearDown();
  }
  // A saved drawing of layers of lines (every fifth with an attribute) and
  // two slabs, opened as File > Open opens it. Added in turn, the chains
  // interleave in the file; else they follow each other.
  void MakeAndOpen(int layers, int n, bool inTurn = true) {
    const std::string file = path("W.kvd");
    NewDrawing(file);
    const std::vector<lgl_addr> made = test::NumberedLayers(layers);
    ASSERT_EQ(made.size(), static_cast<size_t>(layers));
    for (int m = 0; m < n * layers; ++m) {
        const int k = inTurn ? m / layers : m % n, i = inTurn ? m % layers : m / n;
        EntRecord e;
        // Slabs on the first layer and on the tenth.
        if ((i == 0 && k == 30) || (i == 9 && k == 50)) {
          ent_init(e, kEntSlab);
          e.poly.nverts = 3;
          e.poly.verts[0] = {10, 10, 0};
          e.poly.verts[1] = {20, 10, 0};
          e.poly.verts[2] = {20, 20, 0};
        } else {
          ent_init(e, kEntLine);
          e.line.p2 = point{1.0 + k, 1.0, 0};
        }
        EntProps props = StateRec.props;
        props.ltype = 1 + (k + i) % 5;
        ASSERT_TRUE(ent_add2lyr(e, props, made[static_cast<size_t>(i)]));
        if (k % 5 == 1) {
          AtrRecord a;
          atr_init(a, kAtrInteger);
          SetAtrName(a, "PSPC_ENT");
          a.value.intVal = k;
          ASSERT_TRUE(atr_link2ent(a, e));
          ent_update(e);
        }
      }
    ASSERT_TRUE(SaveAndOpenAsLarge(file));
    space = ActiveAddrSpace();
    // The copy is still being made: the pages are read from the file.
    ASSERT_TRUE(space->pending != nullptr);
    for (const LyrRecord& l : Layers(space)) {
      const lgl_addr first = l.entfirst, addr = l.addr;  // copied: the record is packed
      firsts.push_back(first);
      addrs.push_back(addr);
      ents.emplace_back();
      if (addr.page < 0) continue;
      ForEachEntity(space, l, [&](EntRecord& e) {
        ents.back().push_back(e.addr);
        return true;
      });
    }
  }
  // Layer Ln's entities; chain n + 1 of the walks, past the drawing's
  // first layer.
  std::vector<lgl_addr>& chain(size_t layer) { return ents[layer + 1]; }

  void Walk() {
    WalkEntityHeadsInFileOrder(space, firsts, [](size_t, const EntityHead&) { return true; }, &addrs);
  }
  // What the check finds after the open's walk and a write, which must be
  // what the walk layer by layer finds.
  std::vector<std::string> FaultsAfter(const std::function<void()>& write) {
    Walk();
    write();
    std::vector<std::string> got, walked;
    for (const LayerChainFault& f : LayerChainFaults(space))
      got.push_back(f.layer + ":" + std::to_string(f.readable) + "/" + std::to_string(f.stored));
    for (const LayerChainLoss& l : DamagedLayerChains(space))
      walked.push_back(l.layer + ":" + std::to_string(l.readable) + "/" + std::to_string(l.stored));
    EXPECT_EQ(got, walked);
    return got;
  }
  // The walk that leaves out bare lines after the open's walk and a write,
  // against the walk layer by layer.
  void ExpectButBareLinesAfter(const std::function<void()>& write) {
    Walk();
    write();
    std::vector<std::vector<std::string>> want, got(firsts.size());
    std::vector<bool> wholeWant;
    for (const LyrRecord& l : Layers(space)) {
      want.emplace_back();
      size_t place = 0;
      wholeWant.push_back(ForEachEntity(space, l, [&](EntRecord& e) {
        if (e.kind != kEntLine || !isnil(e.atrfirst))
          want.back().push_back(std::to_string(place) + " " + Seen(e.addr, e.kind, e.ltype, e.atrfirst));
        ++place;
        return true;
      }));
    }
    const std::vector<bool> wholeGot = WalkEntitiesButBareLines(
        space, firsts,
        [&](size_t i, const EntityHead& h) {
          got[i].push_back(std::to_string(h.place) + " " + Seen(h.addr, h.kind, h.ltype, h.atrfirst));
          return true;
        },
        &addrs);
    EXPECT_EQ(got, want);
    EXPECT_EQ(wholeGot, wholeWant);
  }
  static std::string Seen(lgl_addr a, int32_t kind, int32_t ltype, lgl_addr atr) {
    return std::to_string(a.page) + "." + std::to_string(a.offset) + " k" + std::to_string(kind) + " t" +
           std::to_string(ltype) + " a" + std::to_string(atr.page) + "." + std::to_string(atr.offset);
  }
  // Writes v at offset `at` of a block of the drawing's own file, where the
  // pages are read from while its copy is made: damage the drawing was
  // stored with.
  void Stored(lgl_addr block, size_t at, const void* v, size_t n) {
    const int fd = ::open(nativePath("W.kvd").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const off_t pos = static_cast<off_t>(block.page) * kPageSize + block.offset + static_cast<off_t>(at);
    ASSERT_EQ(::pwrite(fd, v, n, pos), static_cast<ssize_t>(n));
    ::close(fd);
  }
  void Stored(lgl_addr block, size_t at, lgl_addr v) { Stored(block, at, &v, sizeof v); }
  // A block marked free in the stored page's bitmap.
  void StoredFree(lgl_addr block) {
    const int slot = block.offset / kBlockSize;
    uint32_t word = 0;
    std::memcpy(&word, addrSpcPtr(space, lgl_addr{block.page, 64}, false) - 64 + slot / 32 * 4, sizeof word);
    word &= ~(1u << (slot % 32));
    Stored(lgl_addr{block.page, 0}, static_cast<size_t>(slot / 32 * 4), &word, sizeof word);
  }
  // The head walk, with chain stopChain ended by its visit after stopAt
  // entities, against the walk layer by layer after it; written(i, n) is
  // told of each visit before it is taken.
  void ExpectHeadsAsLayerByLayer(size_t stopChain = SIZE_MAX, size_t stopAt = 0,
                                 const std::function<void(size_t, size_t)>& written = {}) {
    std::vector<std::vector<std::string>> want, got(firsts.size());
    std::vector<bool> ended(firsts.size(), false);
    const std::vector<bool> wholeGot = WalkEntityHeadsInFileOrder(
        space, firsts,
        [&](size_t i, const EntityHead& h) {
          if (written) written(i, got[i].size());
          if (ended[i]) got[i].push_back("visited after its end");
          if (i == stopChain && got[i].size() == stopAt) ended[i] = true;
          if (ended[i]) return false;
          got[i].push_back(Seen(h.addr, h.kind, h.ltype, h.atrfirst));
          return true;
        },
        &addrs);
    std::vector<bool> wholeWant;
    for (const LyrRecord& l : Layers(space)) {
      const size_t i = want.size();
      want.emplace_back();
      wholeWant.push_back(ForEachEntity(space, l, [&](EntRecord& e) {
        if (i == stopChain && want[i].size() == stopAt) return false;
        want[i].push_back(Seen(e.addr, e.kind, e.ltype, e.atrfirst));
        return true;
      }));
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(wholeGot, wholeWant);
  }
  void Poke(lgl_addr at, size_t offset, lgl_addr v) { std::memcpy(addrSpcPtr(space, at, true) + offset, &v, sizeof v); }
  // The n-th block of an entity (0 its first).
  lgl_addr BlockOf(lgl_addr ent, int n) {
    lgl_addr a = ent;
    for (int k = 0; k < n; ++k) std::memcpy(&a, addrSpcPtr(space, a, false), sizeof a);
    return a;
  }

  TKVAddrSpace* space = nullptr;
  std::vector<lgl_addr> firsts, addrs;
  std::vector<std::vector<lgl_addr>> ents;
};

TEST_P(OpenWalkTest, DamageWrittenAfterTheWalkIsFoundOnPagesReadFromTheDrawingsFile) {
  MakeAndOpen(4, 120);
  ASSERT_GE(space->pagesMade, 6);
  EXPECT_TRUE(FaultsAfter([] {}).empty());
  // Writes beside the records read: the walk's check stands.
  EXPECT_TRUE(FaultsAfter([&] {
                LyrRecord r;
                ASSERT_TRUE(ReadLayerRecord(space, addrs[2], r));
                r.mark = 3;
                lyr_put(r);
                lgl_addr head = NilAddr();
                ASSERT_TRUE(blk_alloc(space, head, 1, true));
              }).empty());
  EXPECT_EQ(FaultsAfter([&] { Poke(chain(1)[90], 8, chain(1)[12]); }),  // a loop
            (std::vector<std::string>{"L1:91/120"}));
  EXPECT_EQ(FaultsAfter([&] { Poke(chain(2)[40], 16, chain(2)[3]); }),  // a link back that disagrees
            (std::vector<std::string>{"L1:91/120", "L2:40/120"}));
  // A line's last block freed: its record no longer reads whole.
  FaultsAfter([&] { addrSpcFreeSlot(space, BlockOf(chain(3)[100], 4)); });
}

// Once the copy settled, the pages the walk read from the drawing's file
// are still compared with what it read there.
TEST_P(OpenWalkTest, DamageWrittenAfterTheCopySettledIsFound) {
  MakeAndOpen(4, 120);
  Walk();
  ASSERT_TRUE(addrSpcSettle(space));
  ASSERT_TRUE(space->pending == nullptr);
  Poke(chain(0)[70], 8, chain(0)[20]);
  std::vector<std::string> got;
  for (const LayerChainFault& f : LayerChainFaults(space))
    got.push_back(f.layer + ":" + std::to_string(f.readable) + "/" + std::to_string(f.stored));
  EXPECT_EQ(got, (std::vector<std::string>{"L0:71/120"}));
}

TEST_P(OpenWalkTest, TheFixupsWalkSeesWhatWasWrittenOnPagesReadFromTheDrawingsFile) {
  MakeAndOpen(4, 120);
  ExpectButBareLinesAfter([] {});
  ExpectButBareLinesAfter([&] { addrSpcPtr(space, chain(1)[31], true)[33] = 4; });       // a line type
  ExpectButBareLinesAfter([&] { Poke(BlockOf(chain(2)[51], 1), 32, NilAddr()); });      // attributes dropped
  ExpectButBareLinesAfter([&] { Poke(chain(3)[80], 8, chain(3)[10]); });                // a loop
  ExpectButBareLinesAfter([&] { addrSpcFreeSlot(space, BlockOf(chain(0)[61], 2)); });   // a line's block
}

// Damage the drawing was stored with, in the chains either thread walks
// (the second thread takes every other layer): each chain ends where the
// walk layer by layer ends it, the check finds what that walk finds, and
// a visit that ends a chain ends only that one.
TEST_P(OpenWalkTest, StoredDamageEndsEachChainWhereTheWalkLayerByLayerEndsIt) {
  MakeAndOpen(10, 120);
  ExpectHeadsAsLayerByLayer();
  ExpectHeadsAsLayerByLayer(2, 70);
  ExpectHeadsAsLayerByLayer(3, 33);
  const uint8_t ltype = 4, kind = 200;
  Stored(chain(1)[10], 33, &ltype, 1);                                // a line type
  Stored(chain(1)[50], 16, chain(1)[45]);                             // a link back that disagrees
  Stored(chain(1)[80], 8, chain(1)[30]);                              // a loop
  StoredFree(BlockOf(chain(3)[60], 3));                               // a line's fourth block
  Stored(chain(5)[70], 32, &kind, 1);                                 // a kind out of range
  Stored(BlockOf(chain(7)[90], 2), 0, BlockOf(chain(7)[90], 1));      // a block linking back in its record
  Stored(chain(2)[40], 8, chain(4)[41]);                              // into another layer's chain
  Stored(chain(0)[100], 8, lgl_addr{space->pagesMade + 3, 64});        // a link beyond the store
  ExpectHeadsAsLayerByLayer();
  ExpectHeadsAsLayerByLayer(1, 20);
  ExpectHeadsAsLayerByLayer(7, 95);
  ExpectHeadsAsLayerByLayer(10, 20);  // the tenth layer's, which its slab takes on
  EXPECT_FALSE(FaultsAfter([] {}).empty());
  ExpectButBareLinesAfter([] {});
}

// Records written before the walk are read as written, wherever they lie.
TEST_P(OpenWalkTest, RecordsWrittenBeforeTheWalkAreReadAsWritten) {
  MakeAndOpen(4, 120);
  Poke(chain(1)[70], 8, chain(1)[20]);
  addrSpcPtr(space, chain(3)[40], true)[33] = 4;
  ExpectHeadsAsLayerByLayer();
  EXPECT_EQ(FaultsAfter([] {}), (std::vector<std::string>{"L1:71/120"}));
}

// A record written while the chains are walked (here by a visit) is read
// as the walk of one thread reads it: written before the walk reaches it.
TEST_P(OpenWalkTest, ARecordWrittenDuringTheWalkIsReadAsWritten) {
  MakeAndOpen(4, 120);
  ExpectHeadsAsLayerByLayer(SIZE_MAX, 0, [&](size_t i, size_t n) {
    if (i == 1 && n == 2) Poke(chain(2)[90], 8, chain(2)[30]);
    if (i == 2 && n == 2) Poke(chain(1)[90], 8, chain(1)[30]);
  });
  EXPECT_EQ(FaultsAfter([] {}), (std::vector<std::string>{"L1:91/120", "L2:91/120"}));
}

// Chains that follow each other in the file: pages that only the second
// thread read are compared with what it read there.
TEST_P(OpenWalkTest, DamageWrittenAfterTheWalkIsFoundWhereOnlyTheSecondThreadRead) {
  MakeAndOpen(4, 300, false);
  EXPECT_TRUE(FaultsAfter([] {}).empty());
  EXPECT_EQ(FaultsAfter([&] { Poke(chain(1)[150], 8, chain(1)[20]); }), (std::vector<std::string>{"L1:151/300"}));
  ExpectButBareLinesAfter([&] { addrSpcPtr(space, chain(3)[201], true)[33] = 4; });
}

// Once the copy settled the second thread reads the working file's
// mapping: the heads and the check are the walk layer by layer's, with
// records written before the walk, and a write after it is still found
// where either thread read.
TEST_P(OpenWalkTest, AfterTheCopySettledTheWalkIsTheWalkLayerByLayers) {
  MakeAndOpen(10, 120);
  ASSERT_TRUE(addrSpcSettle(space));
  ASSERT_TRUE(space->pending == nullptr);
  ExpectHeadsAsLayerByLayer();
  ExpectHeadsAsLayerByLayer(3, 33);
  Poke(chain(1)[70], 8, chain(1)[20]);
  addrSpcPtr(space, chain(4)[40], true)[33] = 4;
  ExpectHeadsAsLayerByLayer();
  EXPECT_EQ(FaultsAfter([] {}), (std::vector<std::string>{"L1:71/120"}));
  EXPECT_EQ(FaultsAfter([&] { Poke(chain(2)[90], 8, chain(2)[30]); }),
            (std::vector<std::string>{"L1:71/120", "L2:91/120"}));
  ExpectButBareLinesAfter([&] { addrSpcPtr(space, chain(5)[31], true)[33] = 3; });
}

INSTANTIATE_TEST_SUITE_P(Threads, OpenWalkTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace krvn
