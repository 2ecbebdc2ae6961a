// Sets of page frames for the replacement policy of the address space: which
// frames of the ring lie in a given class (free or idle, unreferenced and
// dirty, referenced and clean). Taking a frame asks each class for its first
// frame at or after the hand, so a page fault costs a few word operations
// per level of a 64-way bit tree instead of a walk over the whole ring.
#pragma once

#include <cstdint>
#include <vector>

namespace krvn {

class FrameSet {
 public:
  // An empty set for the positions 0..n-1.
  void Reset(int32_t n);
  void Insert(int32_t i);
  void Erase(int32_t i);
  bool Contains(int32_t i) const;
  // The smallest member at or after i, or -1.
  int32_t NextFrom(int32_t i) const;
  // The first member met going round from i: NextFrom(i), else the
  // smallest member; -1 when the set is empty.
  int32_t FirstRoundFrom(int32_t i) const;

 private:
  // levels_[0] holds one bit per position; a bit of levels_[k + 1] is set
  // when word of levels_[k] under it is not zero. The top level is one word.
  std::vector<std::vector<uint64_t>> levels_;
  int32_t size_ = 0;
};

}  // namespace krvn
