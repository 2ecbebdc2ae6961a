#include <algorithm>
#include <random>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "database/address_space.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using platform::Panel;

class BlocksTest : public test::DrawingTest {
 protected:
  lgl_addr linkOf(lgl_addr a) {
    lgl_addr l;
    std::memcpy(&l, addrSpcPtr(&space, a, false), 8);
    return l;
  }
  void setLink(lgl_addr a, lgl_addr l) { std::memcpy(addrSpcPtr(&space, a, true), &l, 8); }
  std::vector<lgl_addr> chain(lgl_addr head) {
    std::vector<lgl_addr> out;
    for (lgl_addr a = head; addrSpcValid(&space, a) && out.size() < 1000; a = linkOf(a)) out.push_back(a);
    return out;
  }
  static std::vector<uint8_t> pattern(int n) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), uint8_t{1});
    return v;
  }
  template <class F>
  static int32_t codeOf(F&& f) {
    try {
      f();
    } catch (const EKorvaneInvalidOperation& e) {
      return e.Code();
    }
    return 0;
  }
};

TEST_F(BlocksTest, AllocPutsNewBlocksInFrontInReverseOrder) {
  lgl_addr head{77, 77};  // fresh: whatever the head held is ignored
  ASSERT_TRUE(blk_alloc(&space, head, 3, true));
  const auto c = chain(head);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_TRUE(eq_lgl_addr(c[0], lgl_addr{0, 192}));
  EXPECT_TRUE(eq_lgl_addr(c[1], lgl_addr{0, 128}));
  EXPECT_TRUE(eq_lgl_addr(c[2], lgl_addr{0, 64}));
  const lgl_addr end = linkOf(c[2]);
  EXPECT_TRUE(eq_lgl_addr(end, lgl_addr{-1, 0}));
  for (lgl_addr a : c) {
    const uint8_t* p = addrSpcPtr(&space, a, false);
    for (int i = 8; i < 64; ++i) ASSERT_EQ(p[i], 0) << i;
  }
  // Not fresh: two more go in front of the three.
  ASSERT_TRUE(blk_alloc(&space, head, 2, false));
  EXPECT_EQ(chain(head).size(), 5u);
  EXPECT_TRUE(eq_lgl_addr(chain(head)[2], lgl_addr{0, 192}));
  EXPECT_EQ(blk_count(&space, head), 5);

  lgl_addr second = linkOf(head);
  blk_freen(&space, head, 1);
  EXPECT_TRUE(eq_lgl_addr(head, second));
  blk_free(&space, head);
  EXPECT_EQ(space.usedTotal, 1);

  lgl_addr other;
  ASSERT_TRUE(blk_alloc(&space, other, 2, true));
  blk_freenil(&space, other);
  EXPECT_TRUE(isnil(other));
  EXPECT_EQ(space.usedTotal, 1);
}

TEST_F(BlocksTest, Count56) {
  struct Case {
    int32_t length, blocks, rest;
  };
  for (const Case& c : {Case{56, 2, 0}, Case{55, 1, 55}, Case{0, 1, 0}, Case{113, 3, 1}}) {
    int32_t b = -1, r = -1;
    blk_count56(c.length, b, r);
    EXPECT_EQ(b, c.blocks) << c.length;
    EXPECT_EQ(r, c.rest) << c.length;
  }
}

TEST_F(BlocksTest, BlobSizesAtTheBlockEdge) {
  struct Case {
    int32_t length, blocks;
  };
  for (const Case& c : {Case{0, 1}, Case{52, 1}, Case{53, 2}, Case{108, 2}, Case{109, 3}, Case{1000, 18}}) {
    lgl_addr head;
    setnil(head);
    const auto data = pattern(c.length);
    ASSERT_TRUE(blob_write(&space, head, data.data(), true, c.length)) << c.length;
    EXPECT_EQ(blk_count(&space, head), c.blocks) << c.length;
    uint32_t stored;
    std::memcpy(&stored, addrSpcPtr(&space, head, false) + 8, 4);
    EXPECT_EQ(stored, static_cast<uint32_t>(c.length + 4));
    EXPECT_EQ(blob_len(&space, head), c.length);
    std::vector<uint8_t> back;
    int32_t len = 0;
    EXPECT_EQ(blob_read(&space, head, back, len), c.length > 0) << c.length;
    if (c.length > 0) {
      EXPECT_EQ(back, data) << c.length;
    }
    blk_freenil(&space, head);
  }
  EXPECT_EQ(space.usedTotal, 1);
}

TEST_F(BlocksTest, ShrinkingRewriteKeepsTheHead) {
  lgl_addr head;
  setnil(head);
  const auto big = pattern(200);
  ASSERT_TRUE(blob_write(&space, head, big.data(), true, 200));
  ASSERT_EQ(blk_count(&space, head), 4);
  const lgl_addr was = head;
  const int32_t used = space.usedTotal;
  const auto small = pattern(10);
  ASSERT_TRUE(blob_write(&space, head, small.data(), false, 10));
  EXPECT_TRUE(eq_lgl_addr(head, was));
  EXPECT_EQ(blk_count(&space, head), 1);
  EXPECT_EQ(space.usedTotal, used - 3);
  std::vector<uint8_t> back;
  int32_t len = 0;
  ASSERT_TRUE(blob_read(&space, head, back, len));
  EXPECT_EQ(back, small);

  // Growing again extends the same chain.
  ASSERT_TRUE(blob_write(&space, head, big.data(), false, 200));
  EXPECT_TRUE(eq_lgl_addr(head, was));
  len = 0;
  ASSERT_TRUE(blob_read(&space, head, back, len));
  EXPECT_EQ(back, big);

  // A caller asking for less gets less; a stored length past the chain is
  // cut to what the chain can hold.
  uint8_t part[20] = {};
  len = 20;
  ASSERT_TRUE(blob_read(&space, head, part, len));
  EXPECT_EQ(std::memcmp(part, big.data(), 20), 0);
  const uint32_t huge = 1u << 30;
  std::memcpy(addrSpcPtr(&space, head, true) + 8, &huge, 4);
  EXPECT_EQ(blob_len(&space, head), 4 * 56 - 4);
}

TEST_F(BlocksTest, ResizeAndItsBrokenChainError) {
  lgl_addr head;
  setnil(head);
  ASSERT_TRUE(blk_resize(&space, head, 2));
  EXPECT_EQ(blk_count(&space, head), 2);
  ASSERT_TRUE(blk_resize(&space, head, 5));
  EXPECT_EQ(blk_count(&space, head), 5);
  ASSERT_TRUE(blk_resize(&space, head, 1));
  EXPECT_EQ(blk_count(&space, head), 1);
  EXPECT_EQ(space.usedTotal, 2);

  // A last block linking to something that is not an address: the chain is
  // broken and cannot be extended.
  setLink(head, lgl_addr{3, 100});
  DbErrQuiet = true;
  EXPECT_EQ(codeOf([&] { blk_resize(&space, head, 3); }), 37);
}

TEST_F(BlocksTest, LoopingChainsEnd) {
  lgl_addr head;
  setnil(head);
  ASSERT_TRUE(blk_alloc(&space, head, 3, true));
  const auto c = chain(head);
  setLink(c[2], c[0]);  // a damaged file: the chain runs round
  EXPECT_EQ(blk_count(&space, head), space.usedTotal);
  EXPECT_EQ(blob_len(&space, head), 0);  // payload zero: an empty blob
  DbErrQuiet = true;
  // Releasing comes back to a released block, which is refused.
  EXPECT_EQ(codeOf([&] { blk_free(&space, head); }), 3);
  lgl_addr nilHead;
  setnil(nilHead);
  uint8_t buf[8];
  lgl_addr next, last;
  EXPECT_EQ(codeOf([&] { blk_readdata(&space, nilHead, buf, next, last, 8); }), 9);
}

// A long blob whose chain loops back, near its head or far along it, is read
// up to the loop and reported short; it never runs round.
TEST_F(BlocksTest, LongLoopingBlobReadEnds) {
  for (const size_t back : {size_t{3}, size_t{25}}) {
    SCOPED_TRACE(back);
    const auto data = pattern(40 * kBlockPayload);
    lgl_addr head;
    setnil(head);
    ASSERT_TRUE(blob_write(&space, head, data.data(), true, static_cast<int32_t>(data.size())));
    std::string whole;
    ASSERT_TRUE(blob_readsafe(&space, head, whole));
    EXPECT_EQ(whole.size(), data.size());
    const auto c = chain(head);
    ASSERT_GT(c.size(), 31u);
    setLink(c[30], c[back]);
    std::string cut;
    EXPECT_FALSE(blob_readsafe(&space, head, cut));
    EXPECT_LT(cut.size(), data.size());
    EXPECT_EQ(cut, whole.substr(0, cut.size()));
  }
}

TEST_F(BlocksTest, MoversAcrossBlocks) {
  lgl_addr head;
  setnil(head);
  ASSERT_TRUE(blk_alloc(&space, head, 3, true));
  const auto data = pattern(150);
  lgl_addr next, last;
  blk_writedata(&space, head, data.data(), next, last, 150);
  const auto c = chain(head);
  EXPECT_TRUE(eq_lgl_addr(last, c[2]));
  EXPECT_TRUE(isnil(next));
  std::vector<uint8_t> back(150);
  blk_readdata(&space, head, back.data(), next, last, 150);
  EXPECT_EQ(back, data);
  blk_readdata(&space, head, back.data(), next, last, 56);
  EXPECT_TRUE(eq_lgl_addr(last, c[0]));
  EXPECT_TRUE(eq_lgl_addr(next, c[1]));
  EXPECT_EQ(blk_ptr_at(&space, c.data(), 1, false), addrSpcPtr(&space, c[1], false));
}

TEST_F(BlocksTest, SegmentAndMatrixBlocks) {
  lgl_addr head;
  setnil(head);
  ASSERT_TRUE(blk_alloc(&space, head, 4, true));
  lgl_addr a = head;
  blk_putseg(&space, a, point{1, 2, 3}, point{4, 5, 6}, true, false);
  const auto c = chain(head);
  EXPECT_TRUE(eq_lgl_addr(a, c[1]));
  const uint8_t* raw = addrSpcPtr(&space, head, false);
  double x;
  std::memcpy(&x, raw + 32, 8);
  EXPECT_EQ(x, 4.0);
  EXPECT_EQ(raw[56], 1);
  EXPECT_EQ(raw[57], 0);
  a = head;
  point p1{}, p2{};
  bool f1 = false, f2 = true;
  blk_getseg(&space, a, p1, p2, f1, f2);
  EXPECT_EQ(p1.z, 3.0);
  EXPECT_EQ(p2.y, 5.0);
  EXPECT_TRUE(f1);
  EXPECT_FALSE(f2);

  mat4 m;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) m.m[r][k] = 10 * r + k + 1;
  a = c[1];
  mat_putblocks(&space, a, m, true);
  EXPECT_TRUE(isnil(a));
  // Block 1 starts with the translation row.
  std::memcpy(&x, addrSpcPtr(&space, c[1], false) + 8, 8);
  EXPECT_EQ(x, 31.0);
  std::memcpy(&x, addrSpcPtr(&space, c[1], false) + 32, 8);
  EXPECT_EQ(x, 1.0);
  std::memcpy(&x, addrSpcPtr(&space, c[3], false) + 8 + 24, 8);
  EXPECT_EQ(x, 34.0);

  mat4 back{};
  a = c[1];
  mat_getblocks(&space, a, back, true);
  EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);
  a = c[1];
  mat_getblocks(&space, a, back, false);
  EXPECT_TRUE(eq_lgl_addr(a, c[3]));
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(back.m[r][k], m.m[r][k]);
  EXPECT_EQ(back.m[0][3], 0.0);
  EXPECT_EQ(back.m[1][3], 0.0);
  EXPECT_EQ(back.m[2][3], 0.0);
  EXPECT_EQ(back.m[3][3], 1.0);
}

TEST_F(BlocksTest, BlobCopyBetweenSpaces) {
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("c", &other, &otherStream));
  lgl_addr src, dst;
  setnil(src);
  const auto data = pattern(300);
  ASSERT_TRUE(blob_write(&space, src, data.data(), true, 300));
  ASSERT_TRUE(blob_copy(&space, &other, src, dst));
  std::vector<uint8_t> back;
  int32_t len = 0;
  ASSERT_TRUE(blob_read(&other, dst, back, len));
  EXPECT_EQ(back, data);

  lgl_addr empty;
  setnil(empty);
  ASSERT_TRUE(blob_write(&space, empty, nullptr, true, 0));
  EXPECT_TRUE(blob_copy(&space, &other, empty, dst));
  EXPECT_TRUE(isnil(dst));
  lgl_addr bad{-1, 0};
  EXPECT_FALSE(blob_copy(&space, &other, bad, dst));
  EXPECT_TRUE(isnil(dst));
  addrSpcClose(&other, false, false);
}

TEST_F(BlocksTest, FailedAllocationLeavesTheChainAsItWas) {
  // One frame: a new page has to evict page 0, and with the backing store
  // gone neither can be written.
  addrSpcClose(&space, false, false);
  SetPageFramesPerSpace(1);
  ASSERT_TRUE(addrSpcCreate("b", &space, &stream));
  lgl_addr head;
  ASSERT_TRUE(blk_alloc(&space, head, 126, true));  // one slot of page 0 left
  const lgl_addr before = head;
  const int32_t used = space.usedTotal;
  space.stream = nullptr;
  EXPECT_FALSE(blk_alloc(&space, head, 3, false));
  EXPECT_TRUE(eq_lgl_addr(head, before));
  EXPECT_EQ(space.usedTotal, used);  // the one block it got is given back
  EXPECT_EQ(sink.numbers(Panel::Error), std::vector<int>{kMsgNoBlock});
  space.stream = &stream;
  EXPECT_EQ(blk_count(&space, head), 126);
  ASSERT_TRUE(blk_alloc(&space, head, 3, false));
  EXPECT_EQ(blk_count(&space, head), 129);
}

// A walk's guard over many records: each address is new once and seen
// after that, through the in-place start and every growth of its table,
// and an address whose key is all ones is no different.
TEST(ChainWalkGuardTest, EveryAddressIsNewOnceAndSeenAfter) {
  for (const int count : {3, 16, 17, 100, 70000}) {
    SCOPED_TRACE(count);
    ChainWalkGuard guard;
    auto at = [](int k) { return lgl_addr{k / 128, (k % 128) * 64}; };
    EXPECT_TRUE(guard.Visit(lgl_addr{-1, -1}));
    for (int k = 0; k < count; ++k) ASSERT_TRUE(guard.Visit(at(k))) << k;
    for (int k = 0; k < count; k += 1 + count / 50) ASSERT_FALSE(guard.Visit(at(k))) << k;
    EXPECT_FALSE(guard.Visit(lgl_addr{-1, -1}));
    EXPECT_TRUE(guard.Visit(at(count)));
  }
}

// Chains stored in the order they were made come in ascending addresses;
// those in other orders, or ascending only for a stretch, are guarded alike.
TEST(ChainWalkGuardTest, AddressesInAnyOrderAreNewOnceAndSeenAfter) {
  auto at = [](uint64_t k) { return lgl_addr{static_cast<int32_t>(k / 128), static_cast<int32_t>(k % 128) * 64}; };
  std::vector<uint64_t> rising(70000);
  for (size_t i = 0; i < rising.size(); ++i) rising[i] = 3 * i + 1;
  std::vector<uint64_t> falling(rising.rbegin(), rising.rend());
  std::vector<uint64_t> steppedBack = rising;
  std::swap(steppedBack[40000], steppedBack[40001]);
  std::vector<uint64_t> early = rising;
  std::swap(early[5], early[6]);
  std::vector<uint64_t> shuffled = rising;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  const std::pair<const char*, std::vector<uint64_t>> orders[] = {{"rising", rising},
                                                                  {"falling", falling},
                                                                  {"one step back late", steppedBack},
                                                                  {"one step back early", early},
                                                                  {"shuffled", shuffled},
                                                                  {"short", {5, 9, 2}}};
  for (const auto& [what, keys] : orders) {
    SCOPED_TRACE(what);
    ChainWalkGuard guard;
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(guard.Visit(at(keys[i]))) << i;
    // A loop back to the address visited last or to any before it ends the walk.
    EXPECT_FALSE(guard.Visit(at(keys.back())));
    for (size_t i = 0; i < keys.size(); i += 1 + keys.size() / 50) ASSERT_FALSE(guard.Visit(at(keys[i]))) << i;
    EXPECT_TRUE(guard.Visit(at(3 * 70000 + 2)));
  }
  // Ascending into the address whose key is all ones, then back to it.
  ChainWalkGuard guard;
  EXPECT_TRUE(guard.Visit(lgl_addr{5, 64}));
  EXPECT_TRUE(guard.Visit(lgl_addr{-1, -1}));
  EXPECT_FALSE(guard.Visit(lgl_addr{-1, -1}));
  EXPECT_FALSE(guard.Visit(lgl_addr{5, 64}));
}

}  // namespace
}  // namespace krvn
