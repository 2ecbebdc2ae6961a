// Contour lines of a terrain: every 3D triangle of a selection (or of the
// network built from its points) is cut by the levels base + k x increment;
// the cuts are gathered per level, chained into polylines, coloured by
// highlight interval or colour bands and optionally labelled with their
// level. Everything made lands on the current layer as one entity group.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "processing3d/site/contour_settings.h"

namespace krvn {

struct ContourSegment {
  point first, second;
};

// Points of one plan cell grid, found by plan distance: a hash of cells to
// chains of ids, without an allocation per point.
class ContourPlanGrid {
 public:
  explicit ContourPlanGrid(double cell) : cell_(cell) {}
  void Insert(point p, int32_t id);
  // Calls f(id) for every id inserted at a point whose cell may lie within
  // t of p in x and y (the caller tests the distance itself).
  template <typename F>
  void Near(point p, double t, F&& f) const;
  void Clear();

 private:
  struct Slot {
    int64_t cx, cy;
    int32_t head;  // -1: empty slot
  };
  int64_t CellOf(double v) const;
  size_t Find(int64_t cx, int64_t cy) const;
  void Grow();
  double cell_;
  std::vector<Slot> slots_;
  std::vector<int32_t> next_, ids_;
  size_t used_ = 0;
};

template <typename F>
void ContourPlanGrid::Near(point p, double t, F&& f) const {
  if (used_ == 0) return;
  const int64_t x0 = CellOf(p.x - t), x1 = CellOf(p.x + t);
  const int64_t y0 = CellOf(p.y - t), y1 = CellOf(p.y + t);
  for (int64_t cx = x0; cx <= x1; ++cx)
    for (int64_t cy = y0; cy <= y1; ++cy) {
      const size_t at = Find(cx, cy);
      for (int32_t k = slots_[at].head; k >= 0; k = next_[static_cast<size_t>(k)]) f(ids_[static_cast<size_t>(k)]);
    }
}

// The segments of one level, in order of arrival.
struct ContourLevel {
  double z = 0;
  std::vector<ContourSegment> segments;
  ContourPlanGrid ends{1.0};  // both ends of every segment, by index
};

class ContourBuckets {
 public:
  explicit ContourBuckets(double base, double increment) : base_(base), increment_(increment) {}
  double Base() const { return base_; }
  double Increment() const { return increment_; }
  std::vector<ContourLevel>& Levels() { return levels_; }
  const std::vector<ContourLevel>& Levels() const { return levels_; }

 private:
  double base_, increment_;
  std::vector<ContourLevel> levels_;
};

// Adds the cuts of one polygon; a record that is no polygon or has fewer
// than 3 corners beeps.
void SliceTriangle(const EntRecord& poly, ContourBuckets& buckets);
// The same on its corners.
void SliceCorners(const point* v, int32_t n, ContourBuckets& buckets);
void AddLevelSegment(point p, point q, ContourBuckets& buckets);

// One chained polyline of a level.
struct ContourChain {
  std::vector<point> points;
  bool closed = false;
};
// The chains of one level, in the order they are made; empties the level.
std::vector<ContourChain> ChainLevel(ContourLevel& level);

// The highlight or band colour of a level; -1 when neither applies.
int32_t ContourColour(const ContourSettings& s, double level);
// The label of a chain laid out (insertion point and angle) as it is stored.
void PlaceContourLabel(const ContourSettings& s, const std::vector<point>& w, bool closed, EntRecord& text);

// The whole run on the selection.
void MakeContours(const ContourSettings& s, const ModeRecord& selection);

}  // namespace krvn
