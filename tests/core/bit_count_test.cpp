#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "core/bit_count.h"

namespace krvn {
namespace {

TEST(BitCountTest, CountsAsThePortableCountDoes) {
  for (const uint64_t x : {uint64_t{0}, ~uint64_t{0}, uint64_t{0x5555555555555555}, uint64_t{0x8000000000000001},
                           uint64_t{0x00000000FFFFFFFF}, uint64_t{0xFF00FF00FF00FF00}})
    EXPECT_EQ(BitCount(x), std::popcount(x)) << std::hex << x;
  for (int bit = 0; bit < 64; ++bit) EXPECT_EQ(BitCount(uint64_t{1} << bit), 1);
  std::mt19937_64 random(7);
  for (int i = 0; i < 1000; ++i) {
    const uint64_t x = random();
    ASSERT_EQ(BitCount(x), std::popcount(x)) << std::hex << x;
  }
}

}  // namespace
}  // namespace krvn
