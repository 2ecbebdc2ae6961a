#include "database/entity_voids.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_hooks.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class EntityVoidsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    StoreOwner();
    SetUndoRecorder(&recorder);
  }
  void TearDown() override {
    SetUndoRecorder(nullptr);
    DrawingTest::TearDown();
  }

  // A void of n vertices (i, i * 2, i * 3) with every third edge flagged.
  static EntRecord MakeVoid(int32_t n, double x0 = 0) {
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    v.poly.nverts = n;
    for (int32_t i = 0; i < n; ++i) {
      v.poly.verts[i] = {x0 + i, i * 2.0, i * 3.0};
      v.poly.edgeflags[i] = i % 3 == 0 ? 1 : 0;
    }
    return v;
  }
  lgl_addr AddVoid(int32_t n, double x0 = 0) {
    EntRecord v = MakeVoid(n, x0);
    EXPECT_TRUE(void_add(owner, v));
    return v.addr;
  }
  EntRecord Read(lgl_addr a) {
    EntRecord v;
    EXPECT_TRUE(void_read(v, a, &space));
    return v;
  }
  void ExpectSameVerts(const EntRecord& a, const EntRecord& b) {
    ASSERT_EQ(Copy(a.poly.nverts), Copy(b.poly.nverts));
    for (int32_t i = 0; i < a.poly.nverts; ++i) {
      EXPECT_EQ(std::memcmp(&a.poly.verts[i], &b.poly.verts[i], sizeof(point)), 0) << i;
      EXPECT_EQ(Copy(a.poly.edgeflags[i]), Copy(b.poly.edgeflags[i])) << i;
    }
  }
  std::vector<lgl_addr> Chain() { return VoidChainAddrs(&space, owner.poly.voidfirst); }
  template <class F>
  static int32_t CodeOf(F&& f) {
    try {
      f();
    } catch (const EKorvaneInvalidOperation& e) {
      return e.Code();
    }
    return 0;
  }

  // A slab stored on a layer of its own in the active space.
  void StoreOwner() {
    LyrRecord layer;
    ASSERT_EQ(lyr_new(layer), 0);
    ent_init(owner, kEntSlab);
    owner.color = 17;
    owner.ltype = 3;
    owner.weight = 2;
    owner.poly.nverts = 3;
    owner.poly.verts[0] = {10, 10, 0};
    owner.poly.verts[1] = {20, 10, 0};
    owner.poly.verts[2] = {20, 20, 0};
    owner.poly.top = {10, 10, 50};
    EntProps props;
    VoidOwnerProps(props, owner);
    ASSERT_TRUE(ent_add2lyr(owner, props, layer.addr));
    ownerLayer = layer.addr;
    recorder.calls.clear();
    recorder.ownerUpdates = 0;
  }

  // What reaches the undo buffer: the void records, and the owner stored.
  struct Recorder : UndoRecorder {
    std::vector<std::pair<char, lgl_addr>> calls;
    int ownerUpdates = 0;
    void VoidAdded(const EntRecord&, lgl_addr o) override { calls.push_back({'a', o}); }
    void VoidDeleted(const EntRecord&, lgl_addr o) override { calls.push_back({'d', o}); }
    bool EntChanged(const EntRecord& e) override {
      if (e.kind == kEntVoid) {
        calls.push_back({'c', e.addr});
      } else {
        ++ownerUpdates;
      }
      return true;
    }
  } recorder;
  const int& updates = recorder.ownerUpdates;
  lgl_addr ownerLayer;
  EntRecord owner;
};

TEST_F(EntityVoidsTest, AddedVoidTakesTheOwnersPropertiesAndExtrusion) {
  const lgl_addr a = AddVoid(4, 100);
  EXPECT_EQ(updates, 1);  // the owner is stored with its new anchors
  EXPECT_TRUE(eq_lgl_addr(owner.poly.voidfirst, a));
  EXPECT_TRUE(eq_lgl_addr(owner.poly.voidlast, a));
  const EntRecord v = Read(a);
  EXPECT_EQ(Copy(v.kind), kEntVoid);
  EXPECT_EQ(Copy(v.color), 17);
  EXPECT_EQ(Copy(v.ltype), 3);
  EXPECT_EQ(Copy(v.weight), 2);
  EXPECT_TRUE(eq_lgl_addr(v.layer, ownerLayer));
  EXPECT_EQ(Copy(v.winltype), 1);
  EXPECT_EQ(Copy(v.factor), 8.0);
  EXPECT_TRUE(isnil(v.atrfirst));
  EXPECT_TRUE(isnil(v.poly.voidfirst));
  // top = first vertex + (slab top - slab first vertex).
  EXPECT_EQ(Copy(v.poly.top.x), 100.0);
  EXPECT_EQ(Copy(v.poly.top.y), 0.0);
  EXPECT_EQ(Copy(v.poly.top.z), 50.0);
  ExpectSameVerts(v, MakeVoid(4, 100));
  EXPECT_EQ(void_count(owner), 1);
}

// Blocks of a void: 3 + ceil(n / 2); the last block of an odd count holds
// vertex n in its first slot; 255 and 256 vertices read back whole.
TEST_F(EntityVoidsTest, StoredSizesAndVertexCountsRoundTrip) {
  struct Case {
    int32_t n;
    int32_t blocks;
  };
  for (const Case c : {Case{0, 3}, Case{1, 4}, Case{5, 6}, Case{255, 131}, Case{256, 131}}) {
    const lgl_addr a = AddVoid(c.n);
    EXPECT_EQ(blk_count(&space, a), c.blocks) << c.n;
    ExpectSameVerts(Read(a), MakeVoid(c.n));
  }
  // The last of the 5-vertex void's blocks: vertex 5 at 8, its flag at 56.
  lgl_addr b = Chain()[2];
  for (int i = 0; i < 5; ++i) std::memcpy(&b, Block(b), 8);
  point p;
  std::memcpy(&p, Block(b) + 8, 24);
  EXPECT_EQ(p.y, 8.0);
  EXPECT_EQ(Block(b)[56], 0);
  // The one-byte count: 255 as 255, 256 as 0.
  lgl_addr third;
  std::memcpy(&third, Block(Chain()[3]), 8);
  std::memcpy(&third, Block(third), 8);
  EXPECT_EQ(Block(third)[16], 255);
  // A count outside the record is not written.
  EntRecord v = Read(Chain()[0]);
  v.poly.nverts = 257;
  EXPECT_FALSE(void_update(v));
}

TEST_F(EntityVoidsTest, DeletingKeepsTheChainLinkedBothWays) {
  const lgl_addr a = AddVoid(3, 1), b = AddVoid(4, 2), c = AddVoid(5, 3);
  const std::vector<lgl_addr> chain = Chain();
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_TRUE(eq_lgl_addr(chain[0], a) && eq_lgl_addr(chain[1], b) && eq_lgl_addr(chain[2], c));
  const int32_t used = space.usedTotal;
  EntRecord mid = Read(b);
  EXPECT_TRUE(void_del(owner, mid));
  EXPECT_EQ(space.usedTotal, used - 5);
  EXPECT_TRUE(eq_lgl_addr(owner.poly.voidfirst, a));
  EXPECT_TRUE(eq_lgl_addr(owner.poly.voidlast, c));
  EXPECT_TRUE(eq_lgl_addr(Read(a).next, c));
  EXPECT_TRUE(eq_lgl_addr(Read(c).prev, a));
  EXPECT_TRUE(isnil(Read(c).next));
  // A record whose blocks are already free changes nothing.
  EXPECT_FALSE(void_del(owner, mid));
  EXPECT_EQ(void_count(owner), 2);

  EXPECT_FALSE(void_delall(owner));
  EXPECT_TRUE(isnil(owner.poly.voidfirst));
  EXPECT_TRUE(isnil(owner.poly.voidlast));
  EXPECT_EQ(space.usedTotal, used - 5 - 5 - 6);
  // Again, on an owner without voids: nothing changes.
  EXPECT_FALSE(void_delall(owner));
  EXPECT_EQ(space.usedTotal, used - 16);

  // Other kinds keep other fields where a polygon keeps its anchors.
  EntRecord line;
  ent_init(line, kEntLine);
  EntRecord v = MakeVoid(3);
  EXPECT_FALSE(void_add(line, v));
  EXPECT_EQ(void_count(line), 0);
}

TEST_F(EntityVoidsTest, UndoRecordersHearTheVoidAndItsOwner) {
  std::vector<std::pair<char, lgl_addr>>& calls = recorder.calls;
  const lgl_addr a = AddVoid(3), b = AddVoid(3);
  EntRecord v = Read(b);
  EXPECT_TRUE(void_del(owner, v));
  // Adding b rewrote a (its next link) with undo, and so did deleting b.
  std::string kinds;
  for (const auto& c : calls) kinds += c.first;
  EXPECT_EQ(kinds, "acacd");
  EXPECT_TRUE(eq_lgl_addr(calls[0].second, owner.addr));
  EXPECT_TRUE(eq_lgl_addr(calls[1].second, a));
  EXPECT_TRUE(eq_lgl_addr(calls[4].second, owner.addr));
  v = Read(a);
  calls.clear();
  EXPECT_TRUE(void_del(owner, v));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, 'd');
}

TEST_F(EntityVoidsTest, CopyAllAppendsToAnotherOwnerInAnotherSpace) {
  AddVoid(3, 1);
  AddVoid(7, 2);
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("voidother", &other, &otherStream));
  lgl_addr tf, tl;
  setnil(tf);
  setnil(tl);
  ASSERT_TRUE(void_copyall(owner.poly.voidfirst, tf, tl, lgl_addr{9, 64}, &other, &space));
  const std::vector<lgl_addr> c = VoidChainAddrs(&other, tf);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_TRUE(eq_lgl_addr(c[1], tl));
  EntRecord v;
  ASSERT_TRUE(void_read(v, c[0], &other));
  ExpectSameVerts(v, MakeVoid(3, 1));
  EXPECT_EQ(Copy(v.color), 17);
  EXPECT_EQ(Copy(v.poly.top.z), 50.0);
  ASSERT_TRUE(void_read(v, c[1], &other));
  ExpectSameVerts(v, MakeVoid(7, 2));
  EXPECT_TRUE(eq_lgl_addr(v.prev, c[0]));
  addrSpcClose(&other, false, false);
}

TEST_F(EntityVoidsTest, DamagedChainsAndRecordsStop) {
  const lgl_addr a = AddVoid(3), b = AddVoid(4);
  // b's next link back to a: a loop.
  std::memcpy(Block(b) + 8, &a, 8);
  EXPECT_EQ(void_count(owner), 2);
  EntRecord v;
  // Nil, a block that is not a void, and a void whose vertex blocks are cut.
  EXPECT_FALSE(void_read(v, lgl_addr{-1, 0}, &space));
  EXPECT_EQ(CodeOf([&] { void_get_di(v, lgl_addr{-1, 0}); }), kDbErrVoidRead);
  lgl_addr second;
  std::memcpy(&second, Block(a), 8);
  EXPECT_FALSE(void_read(v, second, &space));
  lgl_addr cut;
  std::memcpy(&cut, Block(second), 8);  // block 3: its link to the vertices
  const lgl_addr nil{-1, 0};
  std::memcpy(Block(cut), &nil, 8);
  EXPECT_FALSE(void_read(v, a, &space));
  EXPECT_EQ(Copy(v.poly.nverts), 0);

  // Linking after a last void that cannot be read raises 731 and gives the
  // new blocks back.
  owner.poly.voidlast = lgl_addr{a.page, 64 * 120};
  const int32_t used = space.usedTotal;
  v = MakeVoid(3);
  EXPECT_EQ(CodeOf([&] { void_add(owner, v); }), kDbErrVoidLink);
  EXPECT_EQ(space.usedTotal, used);
}

TEST_F(EntityVoidsTest, FullBlockStoreStillStoresTheOwner) {
  addrSpcClose(&space, false, false);
  SetPageFramesPerSpace(1);
  ASSERT_TRUE(addrSpcCreate("voidfull", &space, &stream));
  SetActiveAddrSpace(&space);
  const int32_t fresh = space.usedTotal;
  StoreOwner();
  lgl_addr head;
  // One slot of page 0 left.
  ASSERT_TRUE(blk_alloc(&space, head, 126 - (space.usedTotal - fresh), true));
  space.stream = nullptr;
  EntRecord v = MakeVoid(4);
  EXPECT_FALSE(void_add(owner, v));
  space.stream = &stream;
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(isnil(owner.poly.voidfirst));
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgNoBlock});
  SetPageFramesPerSpace(0);
}

}  // namespace
}  // namespace krvn
