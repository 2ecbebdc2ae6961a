// The vertex index of the part under construction: each corner finds the
// first vertex that lies within the welding tolerance of it on every axis.
// Vertices are kept in cells of a grid much coarser than the tolerance, so
// a corner looks into one cell, or into the neighbours of a cell border it
// lies on; a part's index is emptied in constant time and keeps its room
// for the next part.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lumbrix/corelib/elements.h"

namespace lumbrix {

class WeldIndex {
 public:
  // Coordinates that differ by no more than this on every axis, taken in
  // single precision, are one vertex.
  static constexpr float kTolerance = 1e-6f;

  // Whether a and b are one vertex. Written as the negation of "more than
  // the tolerance apart" so that corners the ordering of the index could
  // not tell apart stay one.
  static bool same(const LMX::Vector3Df& a, const LMX::Vector3Df& b) {
    return !(std::fabs(a.x - b.x) > kTolerance) && !(std::fabs(a.y - b.y) > kTolerance) &&
           !(std::fabs(a.z - b.z) > kTolerance);
  }

  void clear() {
    ++generation_;
    count_ = 0;
    next_.clear();
    points_.clear();
  }

  // The id of the first vertex entered that is one with v, or -1.
  int32_t find(const LMX::Vector3Df& v) const {
    if (count_ == 0) return -1;
    int32_t best = -1;
    const Range rx = range(v.x), ry = range(v.y), rz = range(v.z);
    for (int64_t ix = rx.lo; ix <= rx.hi; ++ix)
      for (int64_t iy = ry.lo; iy <= ry.hi; ++iy)
        for (int64_t iz = rz.lo; iz <= rz.hi; ++iz) {
          const Slot* s = lookup(ix, iy, iz);
          if (!s) continue;
          for (int32_t id = s->head; id >= 0; id = next_[static_cast<size_t>(id)])
            if ((best < 0 || id < best) && same(points_[static_cast<size_t>(id)], v)) best = id;
        }
    return best;
  }

  // Enters v as vertex id; ids are entered in increasing order from 0.
  void add(const LMX::Vector3Df& v, int32_t id) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const int64_t ix = cell(v.x), iy = cell(v.y), iz = cell(v.z);
    Slot& s = claim(ix, iy, iz);
    if (static_cast<size_t>(id) >= next_.size()) {
      next_.resize(static_cast<size_t>(id) + 1, -1);
      points_.resize(static_cast<size_t>(id) + 1);
    }
    next_[static_cast<size_t>(id)] = s.head;
    points_[static_cast<size_t>(id)] = v;
    s.head = id;
  }

 private:
  // Cells of 1/64 unit: far above the tolerance, so a corner is near a
  // border on few axes, and below the distances between corners of one
  // surface, so a cell holds few vertices.
  static constexpr double kCellsPerUnit = 64.0;
  // The borders lie this far into the cells of whole multiples of 1/64:
  // drawn corners sit on round numbers, which a border through them would
  // make every such corner look into two cells on that axis. No round
  // number lies near a border shifted by this irrational fraction.
  static constexpr double kBorderShift = 0.3819660112501051;
  // Beyond this every cell index is the same; the corners there are still
  // told apart by their coordinates.
  static constexpr double kFarCell = 4.0e15;
  // Where a coordinate's rounding stays well inside range's band.
  static constexpr double kNearCell = 1.0e9;

  struct Slot {
    int64_t x = 0, y = 0, z = 0;
    uint64_t generation = 0;
    int32_t head = -1;
  };
  struct Range {
    int64_t lo, hi;
  };

  static int64_t cell(double c) {
    double k = std::floor(c * kCellsPerUnit + kBorderShift);
    if (!(k > -kFarCell)) k = -kFarCell;  // also what is not a number
    if (k > kFarCell) k = kFarCell;
    return static_cast<int64_t>(k);
  }
  // The cells that can hold a vertex one with coordinate c: its own, and
  // the neighbour across a border closer than twice the tolerance. Within
  // kNearCell cells of the origin the own cell is found once and a
  // neighbour is added when the coordinate lies within four tolerances of
  // its border, a wider band than the margin and its rounding need: one
  // cell too many finds nothing else, and every corner asks for three.
  static Range range(float c) {
    const double d = c;
    const double margin = 2.0 * static_cast<double>(kTolerance);
    // As cell computes it; within kNearCell its rounding is far below the band.
    const double t = d * kCellsPerUnit + kBorderShift;
    if (!(std::fabs(t) < kNearCell)) return {cell(d - margin), cell(d + margin)};
    const int64_t k = cell(d);
    const double inCell = t - static_cast<double>(k);
    const double band = 2.0 * margin * kCellsPerUnit;
    return {inCell < band ? k - 1 : k, inCell > 1.0 - band ? k + 1 : k};
  }
  static uint64_t hash(int64_t x, int64_t y, int64_t z) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    return h ^ (h >> 29);
  }
  const Slot* lookup(int64_t x, int64_t y, int64_t z) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash(x, y, z) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.generation != generation_) return nullptr;
      if (s.x == x && s.y == y && s.z == z) return &s;
    }
  }
  Slot& claim(int64_t x, int64_t y, int64_t z) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash(x, y, z) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.generation != generation_) {
        s = Slot{x, y, z, generation_, -1};
        ++count_;
        return s;
      }
      if (s.x == x && s.y == y && s.z == z) return s;
    }
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    const uint64_t was = generation_;
    ++generation_;
    count_ = 0;
    for (const Slot& s : old)
      if (s.generation == was) claim(s.x, s.y, s.z).head = s.head;
  }

  std::vector<Slot> slots_;
  std::vector<int32_t> next_;
  std::vector<LMX::Vector3Df> points_;
  uint64_t generation_ = 1;
  size_t count_ = 0;
};

}  // namespace lumbrix
