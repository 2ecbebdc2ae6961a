// The open's walk over a drawing whose working file is still being copied
// reads the pages where the drawing's own file shows them; the check and
// the fix-ups that take what it learnt must see every write made since,
// as they do for a drawing read from its working file.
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
#include "files/file_compressor.h"
#include "files/xref_fixture.h"
#include "files/xref_walk.h"

namespace krvn {
namespace {

class OpenWalkTest : public test::XrefTest {
 protected:
  // A saved drawing of layers whose lines (every fifth with an attribute)
  // were added in turn, so that the chains interleave in the file, opened
  // as File > Open opens it.
  void MakeAndOpen(int layers, int n) {
    const std::string file = path("W.kvd");
    NewDrawing(file);
    std::vector<lgl_addr> made;
    for (int i = 0; i < layers; ++i) {
      LyrRecord r;
      ASSERT_EQ(lyr_new(r), 0);
      SetLyrName(r, "L" + std::to_string(i));
      lyr_put(r);
      made.push_back(r.addr);
    }
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < layers; ++i) {
        EntRecord e;
        ent_init(e, kEntLine);
        e.line.p2 = point{1.0 + k, 1.0, 0};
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
    // Stored as pages, as a large drawing is: its copy is made in the
    // background.
    GetFileCompressor().compress = false;
    Save(file);
    list->Clear();
    ASSERT_TRUE(LoadDrawing(file, WorkFileName(file) + "x", true, true));
    keepActive();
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
  std::vector<lgl_addr>& chain(size_t layer) { return ents[layer + 1]; }  // past the drawing's first layer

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

TEST_F(OpenWalkTest, DamageWrittenAfterTheWalkIsFoundOnPagesReadFromTheDrawingsFile) {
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
TEST_F(OpenWalkTest, DamageWrittenAfterTheCopySettledIsFound) {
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

TEST_F(OpenWalkTest, TheFixupsWalkSeesWhatWasWrittenOnPagesReadFromTheDrawingsFile) {
  MakeAndOpen(4, 120);
  ExpectButBareLinesAfter([] {});
  ExpectButBareLinesAfter([&] { addrSpcPtr(space, chain(1)[31], true)[33] = 4; });       // a line type
  ExpectButBareLinesAfter([&] { Poke(BlockOf(chain(2)[51], 1), 32, NilAddr()); });      // attributes dropped
  ExpectButBareLinesAfter([&] { Poke(chain(3)[80], 8, chain(3)[10]); });                // a loop
  ExpectButBareLinesAfter([&] { addrSpcFreeSlot(space, BlockOf(chain(0)[61], 2)); });   // a line's block
}

}  // namespace
}  // namespace krvn
