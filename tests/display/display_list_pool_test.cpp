// The display list's pool: storage aligned for any record, never shared
// between two live pieces, reused after it is given back and, after a
// reset, refilled from the blocks it already holds.
#include "display/display_list_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace krvn {
namespace {

struct Piece {
  uint8_t* at;
  size_t bytes;
  uint8_t mark;
};

bool Aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % DLPool::kAlign == 0; }

// Every piece still holds its own mark: no two live pieces overlap.
void ExpectIntact(const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces)
    for (size_t i = 0; i < p.bytes; ++i) ASSERT_EQ(p.at[i], p.mark) << "piece of " << p.bytes << " bytes";
}

TEST(DisplayListPoolTest, PiecesAreAlignedApartAndReused) {
  DLPool pool;
  std::mt19937 rng(52);
  std::uniform_int_distribution<size_t> size(1, 6000);  // past the pooled sizes too
  std::vector<Piece> live;
  for (int i = 0; i < 4000; ++i) {
    if (!live.empty() && i % 3 == 0) {
      const size_t k = rng() % live.size();
      pool.Give(live[k].at, live[k].bytes);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    Piece p{nullptr, size(rng), static_cast<uint8_t>(i)};
    p.at = static_cast<uint8_t*>(pool.Take(p.bytes));
    ASSERT_TRUE(Aligned(p.at));
    std::memset(p.at, p.mark, p.bytes);
    live.push_back(p);
  }
  ExpectIntact(live);

  // Given back, a piece is the next one of its size.
  void* a = pool.Take(100);
  pool.Give(a, 100);
  EXPECT_EQ(pool.Take(97), a);  // the same size once rounded
  for (const Piece& p : live) pool.Give(p.at, p.bytes);
}

TEST(DisplayListPoolTest, AResetRefillsTheBlocksItHolds) {
  DLPool pool;
  std::vector<void*> first;
  for (int i = 0; i < 30000; ++i) first.push_back(pool.Take(88));  // more than one block
  const size_t held = pool.BlockBytes();
  EXPECT_GE(held, 2 * DLPool::kBlockSize);
  pool.Reset();
  for (int i = 0; i < 30000; ++i) ASSERT_EQ(pool.Take(88), first[static_cast<size_t>(i)]);
  EXPECT_EQ(pool.BlockBytes(), held);
}

}  // namespace
}  // namespace krvn
