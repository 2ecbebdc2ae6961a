// The boxes of a display list's slots, found by the area they meet: what a
// replay, a pick or a selection inside a small part of a large drawing
// visits instead of every slot.
//
// A box goes into a grid whose cells are several times larger than the box
// (one grid per power of two of the box's size), in the cell of its centre;
// a query looks at the cells that a box meeting the area can have its
// centre in. A grid a query
// would cover with more cells than it holds is read cell by cell instead,
// so a query costs at most what the listed boxes cost. Boxes are kept in
// floats rounded outwards: a box found may lie just outside the area, a box
// meeting it is never missed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/point.h"

namespace krvn {

class DLSpatialIndex {
 public:
  // Gives the slot this box, replacing the one it had. A box without
  // extents (min above max) is listed apart and found by every query.
  void Set(int32_t slot, Point2D min, Point2D max);
  void Remove(int32_t slot);
  void Clear();
  // Appends, in ascending order, the slots whose boxes meet [min, max]
  // (edges included) and those listed without extents.
  void Query(Point2D min, Point2D max, std::vector<int32_t>& slots) const;
  // True when [min, max] holds every box listed since the last Clear (a
  // query of it would give every slot: the caller walks them all instead).
  bool Covers(Point2D min, Point2D max) const;
  int32_t Count() const { return count_; }
  size_t HeapBytes() const;

 private:
  struct Box {
    float x1, y1, x2, y2;
  };
  static constexpr int8_t kNone = -128;   // the slot is not listed
  static constexpr int8_t kNoBox = -127;  // listed without extents
  struct Grid {
    double cell = 1;
    double reach = 0.5;  // the largest half size of a box it holds
    std::unordered_map<uint64_t, std::vector<int32_t>> cells;
  };
  static int8_t LevelOf(const Box& b);
  static uint64_t Key(double x, double y, double cell);
  std::vector<int32_t>& CellOf(const Box& b, int8_t level);
  void Unlist(int32_t slot);
  void QueryGrid(const Grid& g, const Box& q, std::vector<int32_t>& out) const;
  bool Meets(int32_t slot, const Box& q) const;

  std::vector<Box> boxes_;      // by slot
  std::vector<int8_t> levels_;  // by slot: the grid's exponent, kNone, kNoBox
  std::unordered_map<int8_t, Grid> grids_;
  std::vector<int32_t> unboxed_;
  Box all_{1, 1, 0, 0};  // grows with every box, empty while min > max
  int32_t count_ = 0;
};

}  // namespace krvn
