#include "database/frame_sets.h"

#include <bit>
#include <cstddef>

namespace krvn {

void FrameSet::Reset(int32_t n) {
  levels_.clear();
  size_ = n > 0 ? n : 0;
  size_t words = (static_cast<size_t>(size_) + 63) / 64;
  do {
    if (words == 0) words = 1;
    levels_.emplace_back(words, 0);
    words = (words + 63) / 64;
  } while (levels_.back().size() > 1);
}

void FrameSet::Insert(int32_t i) {
  if (i < 0 || i >= size_) return;
  size_t pos = static_cast<size_t>(i);
  for (auto& level : levels_) {
    uint64_t& word = level[pos >> 6];
    const bool wasEmpty = word == 0;
    word |= uint64_t{1} << (pos & 63);
    if (!wasEmpty) break;  // the levels above already know this word
    pos >>= 6;
  }
}

void FrameSet::Erase(int32_t i) {
  if (i < 0 || i >= size_) return;
  size_t pos = static_cast<size_t>(i);
  for (auto& level : levels_) {
    uint64_t& word = level[pos >> 6];
    word &= ~(uint64_t{1} << (pos & 63));
    if (word != 0) break;  // still not empty: the levels above stay set
    pos >>= 6;
  }
}

bool FrameSet::Contains(int32_t i) const {
  if (i < 0 || i >= size_) return false;
  const size_t pos = static_cast<size_t>(i);
  return (levels_[0][pos >> 6] >> (pos & 63)) & 1u;
}

int32_t FrameSet::NextFrom(int32_t i) const {
  if (i < 0) i = 0;
  if (i >= size_) return -1;
  // Climb while the rest of the current word holds nothing, then descend
  // along the lowest set bits.
  size_t pos = static_cast<size_t>(i);
  size_t k = 0;
  for (;; ++k) {
    if (k == levels_.size()) return -1;
    const std::vector<uint64_t>& level = levels_[k];
    const size_t w = pos >> 6;
    if (w >= level.size()) return -1;
    const uint64_t rest = level[w] & (~uint64_t{0} << (pos & 63));
    if (rest != 0) {
      pos = (w << 6) | static_cast<size_t>(std::countr_zero(rest));
      break;
    }
    pos = w + 1;  // the next word of this level, as a position one level up
  }
  while (k > 0) {
    --k;
    pos = (pos << 6) | static_cast<size_t>(std::countr_zero(levels_[k][pos]));
  }
  return static_cast<int32_t>(pos);
}

int32_t FrameSet::FirstRoundFrom(int32_t i) const {
  const int32_t f = NextFrom(i);
  return f >= 0 ? f : NextFrom(0);
}

}  // namespace krvn
