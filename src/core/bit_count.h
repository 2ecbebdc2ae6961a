// The set bits of a word, counted in a few instructions. std::popcount is
// a call into the compiler's library on every x86-64 the program may run
// on (the processor's own count is not part of its baseline), and the
// store's and the display list's look-ups count bits on every read.
#pragma once

#include <cstdint>

namespace krvn {

inline int32_t BitCount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int32_t>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace krvn
