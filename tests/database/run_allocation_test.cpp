// Chains of blocks taken a page's run at a time, and vertex chains added a
// run at a time, store what one slot and one vertex at a time stored: the
// same slots in the same order, the same bytes on every page, also where
// the chains cross pages, fill holes left by freed blocks and outgrow the
// ring of page frames.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/address_space.h"
#include "database/blocks.h"
#include "database/poly_vertices.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

// blk_alloc as it was: one search for each slot, each block linked to the
// one taken before it.
bool AllocOneByOne(TKVAddrSpace* space, lgl_addr& head, int32_t n) {
  setnil(head);
  for (int32_t i = 0; i < n; ++i) {
    lgl_addr a;
    if (!addrSpcAllocSlot(space, a)) return false;
    uint8_t* p = addrSpcPtr(space, a, true);
    std::memcpy(p, &head, sizeof head);
    std::memset(p + 8, 0, kBlockPayload);
    head = a;
  }
  return true;
}

class RunAllocationTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    ASSERT_TRUE(addrSpcCreate("one by one", &spaceA, &streamA));
    ASSERT_TRUE(addrSpcCreate("by runs", &spaceB, &streamB));
  }
  void TearDown() override {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&spaceA, false, false);
    addrSpcClose(&spaceB, false, false);
    KrvnTest::TearDown();
  }
  // Both spaces' pages as their streams hold them, flushed.
  void ExpectSameBytes() {
    addrSpcFlush(&spaceA);
    addrSpcFlush(&spaceB);
    const auto a = streamA.Bytes(), b = streamB.Bytes();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size()), 0);
    EXPECT_EQ(spaceA.usedTotal, spaceB.usedTotal);
  }
  TKVMemoryStream streamA, streamB;
  TKVAddrSpace spaceA, spaceB;
};

TEST_F(RunAllocationTest, ChainsTakeTheSlotsOneSlotAtATimeTook) {
  // Lengths below, at and past a page, and a drawing past the 25 frames;
  // every third chain freed again, so later ones fill its holes.
  const int32_t lengths[] = {1, 3, 2, 127, 5, 130, 1, 300, 9, 64, 2, 500, 7, 1, 260, 4, 3000, 11};
  std::vector<lgl_addr> headsA, headsB;
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < std::size(lengths); ++i) {
      lgl_addr a, b;
      ASSERT_TRUE(AllocOneByOne(&spaceA, a, lengths[i]));
      ASSERT_TRUE(blk_alloc(&spaceB, b, lengths[i], true));
      ASSERT_TRUE(eq_lgl_addr(a, b)) << round << " " << i;
      headsA.push_back(a);
      headsB.push_back(b);
      if (headsA.size() % 3 == 0) {
        blk_free(&spaceA, headsA[headsA.size() - 2]);
        blk_free(&spaceB, headsB[headsB.size() - 2]);
      }
    }
  }
  ExpectSameBytes();
}

PvertRecord Vertex(int i) {
  PvertRecord v;
  polyvert_init(v);
  v.pnt = point{i * 1.5, (i % 3) * 0.25, 2.0};
  // Arcs among straight runs; every seventh an arc of too small a bulge,
  // which the chain stores as straight once a vertex follows it.
  if (i % 4 == 1) {
    v.shape = kPvertArc;
    v.bulge = i % 7 == 1 ? kPvertMinBulge / 4 : 0.5;
  }
  v.segFlag = static_cast<uint8_t>(i % 2);
  return v;
}

TEST_F(RunAllocationTest, VertexRunsStoreWhatOneVertexAtATimeStored) {
  // A run on an empty chain, one continuing a chain, and chains long enough
  // to cross pages and outgrow the frames, between entity-sized chains.
  const int counts[] = {8, 1, 40, 300, 2, 4000, 5};
  lgl_addr firstA = NilAddr(), lastA = NilAddr(), firstB = NilAddr(), lastB = NilAddr();
  int next = 0;
  for (int c : counts) {
    std::vector<PvertRecord> run;
    for (int i = 0; i < c; ++i) run.push_back(Vertex(next++));
    SetActiveAddrSpace(&spaceA);
    for (PvertRecord v : run) ASSERT_TRUE(polyvert_add(v, firstA, lastA));
    ASSERT_TRUE(polyvert_addrun(run.data(), run.size(), firstB, lastB, &spaceB));
    ASSERT_TRUE(eq_lgl_addr(firstA, firstB));
    ASSERT_TRUE(eq_lgl_addr(lastA, lastB));
    lgl_addr a, b;
    ASSERT_TRUE(AllocOneByOne(&spaceA, a, 3));
    ASSERT_TRUE(blk_alloc(&spaceB, b, 3, true));
    if (c == 40) {
      // A fresh chain for the rest.
      firstA = lastA = firstB = lastB = NilAddr();
    }
  }
  ExpectSameBytes();
}

TEST_F(RunAllocationTest, VertexRunsFillHolesAsOneVertexAtATimeDid) {
  // Pages left with holes of one and of several slots by freed chains, in
  // resident pages and in pages past the frames: a run takes the holes in
  // the order single takes did, and moves on where a page is full.
  std::vector<lgl_addr> headsA, headsB;
  for (int i = 0; i < 400; ++i) {
    const int32_t n = 1 + i % 6;
    lgl_addr a, b;
    ASSERT_TRUE(AllocOneByOne(&spaceA, a, n));
    ASSERT_TRUE(AllocOneByOne(&spaceB, b, n));
    headsA.push_back(a);
    headsB.push_back(b);
  }
  for (size_t i = 0; i < headsA.size(); i += 3) {
    blk_free(&spaceA, headsA[i]);
    blk_free(&spaceB, headsB[i]);
  }
  lgl_addr firstA = NilAddr(), lastA = NilAddr(), firstB = NilAddr(), lastB = NilAddr();
  int next = 0;
  for (int c : {8, 130, 3, 700}) {
    std::vector<PvertRecord> run;
    for (int i = 0; i < c; ++i) run.push_back(Vertex(next++));
    SetActiveAddrSpace(&spaceA);
    for (PvertRecord v : run) ASSERT_TRUE(polyvert_add(v, firstA, lastA));
    ASSERT_TRUE(polyvert_addrun(run.data(), run.size(), firstB, lastB, &spaceB));
    ASSERT_TRUE(eq_lgl_addr(lastA, lastB)) << c;
  }
  ExpectSameBytes();
}

}  // namespace
}  // namespace krvn
