#include "display/dl_spatial_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace krvn {

namespace {

constexpr int kMinLevel = -120;
constexpr int kMaxLevel = 120;
// A cell is eight times the largest box it holds: a query visits a few more
// boxes near its edges, the grid holds far fewer cells, each with many boxes.
constexpr int kCellShift = 3;

float Down(double v) {
  if (!(v > -3e38)) return -std::numeric_limits<float>::max();
  if (v >= 3e38) return std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

float Up(double v) {
  if (!(v < 3e38)) return std::numeric_limits<float>::max();
  if (v <= -3e38) return -std::numeric_limits<float>::max();
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

int32_t CellNumber(double v, double cell) {
  const double n = std::floor(v / cell);
  if (n < static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (n > static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(n);
}

uint64_t KeyOf(int32_t i, int32_t j) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
}

}  // namespace

int8_t DLSpatialIndex::LevelOf(const Box& b) {
  const double size = std::max(static_cast<double>(b.x2) - b.x1, static_cast<double>(b.y2) - b.y1);
  if (!(size > 0)) return static_cast<int8_t>(kMinLevel);
  int e = 0;
  const double m = std::frexp(size, &e);  // size = m * 2^e, 0.5 <= m < 1: 2^e >= size
  (void)m;
  return static_cast<int8_t>(std::clamp(e, kMinLevel, kMaxLevel));
}

uint64_t DLSpatialIndex::Key(double x, double y, double cell) { return KeyOf(CellNumber(x, cell), CellNumber(y, cell)); }

std::vector<int32_t>& DLSpatialIndex::CellOf(const Box& b, int8_t level) {
  Grid& g = grids_[level];
  if (g.cells.empty()) {
    g.cell = std::ldexp(1.0, level + kCellShift);
    g.reach = std::ldexp(0.5, level);
  }
  const double cx = 0.5 * (static_cast<double>(b.x1) + b.x2);
  const double cy = 0.5 * (static_cast<double>(b.y1) + b.y2);
  return g.cells[Key(cx, cy, g.cell)];
}

void DLSpatialIndex::Unlist(int32_t slot) {
  const int8_t level = levels_[static_cast<size_t>(slot)];
  if (level == kNone) return;
  if (level == kNoBox) {
    unboxed_.erase(std::find(unboxed_.begin(), unboxed_.end(), slot));
  } else {
    const Box& b = boxes_[static_cast<size_t>(slot)];
    Grid& g = grids_[level];
    const double cx = 0.5 * (static_cast<double>(b.x1) + b.x2);
    const double cy = 0.5 * (static_cast<double>(b.y1) + b.y2);
    const auto at = g.cells.find(Key(cx, cy, g.cell));
    if (at != g.cells.end()) {
      std::vector<int32_t>& v = at->second;
      const auto it = std::find(v.begin(), v.end(), slot);
      if (it != v.end()) {
        *it = v.back();
        v.pop_back();
      }
      if (v.empty()) g.cells.erase(at);
    }
  }
  levels_[static_cast<size_t>(slot)] = kNone;
  --count_;
}

void DLSpatialIndex::Set(int32_t slot, Point2D min, Point2D max) {
  if (slot < 0) return;
  if (static_cast<size_t>(slot) >= levels_.size()) {
    // Grown by an eighth: the boxes are most of the index, and the slots
    // of a list only grow one at a time.
    const size_t n = std::max<size_t>(static_cast<size_t>(slot) + 1, levels_.size() + levels_.size() / 8 + 1024);
    levels_.reserve(n);
    boxes_.reserve(n);
    levels_.resize(n, kNone);
    boxes_.resize(n);
  }
  Unlist(slot);
  ++count_;
  if (!(min.x <= max.x && min.y <= max.y)) {
    levels_[static_cast<size_t>(slot)] = kNoBox;
    unboxed_.push_back(slot);
    return;
  }
  const Box b{Down(min.x), Down(min.y), Up(max.x), Up(max.y)};
  boxes_[static_cast<size_t>(slot)] = b;
  if (all_.x1 > all_.x2) {
    all_ = b;
  } else {
    all_ = {std::min(all_.x1, b.x1), std::min(all_.y1, b.y1), std::max(all_.x2, b.x2), std::max(all_.y2, b.y2)};
  }
  const int8_t level = LevelOf(b);
  levels_[static_cast<size_t>(slot)] = level;
  CellOf(b, level).push_back(slot);
}

void DLSpatialIndex::Remove(int32_t slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < levels_.size()) Unlist(slot);
}

void DLSpatialIndex::Clear() {
  boxes_ = {};
  levels_ = {};
  grids_.clear();
  unboxed_ = {};
  all_ = {1, 1, 0, 0};
  count_ = 0;
}

bool DLSpatialIndex::Covers(Point2D min, Point2D max) const {
  if (all_.x1 > all_.x2) return true;
  return min.x <= all_.x1 && min.y <= all_.y1 && max.x >= all_.x2 && max.y >= all_.y2;
}

bool DLSpatialIndex::Meets(int32_t slot, const Box& q) const {
  const Box& b = boxes_[static_cast<size_t>(slot)];
  return b.x1 <= q.x2 && b.x2 >= q.x1 && b.y1 <= q.y2 && b.y2 >= q.y1;
}

void DLSpatialIndex::QueryGrid(const Grid& g, const Box& q, std::vector<int32_t>& out) const {
  const double half = g.reach;
  const int64_t i1 = CellNumber(q.x1 - half, g.cell), i2 = CellNumber(q.x2 + half, g.cell);
  const int64_t j1 = CellNumber(q.y1 - half, g.cell), j2 = CellNumber(q.y2 + half, g.cell);
  const double span = static_cast<double>(i2 - i1 + 1) * static_cast<double>(j2 - j1 + 1);
  if (span > static_cast<double>(g.cells.size())) {
    for (const auto& [key, slots] : g.cells)
      for (const int32_t s : slots)
        if (Meets(s, q)) out.push_back(s);
    return;
  }
  for (int64_t i = i1; i <= i2; ++i)
    for (int64_t j = j1; j <= j2; ++j) {
      const auto at = g.cells.find(KeyOf(static_cast<int32_t>(i), static_cast<int32_t>(j)));
      if (at == g.cells.end()) continue;
      for (const int32_t s : at->second)
        if (Meets(s, q)) out.push_back(s);
    }
}

void DLSpatialIndex::Query(Point2D min, Point2D max, std::vector<int32_t>& slots) const {
  const size_t first = slots.size();
  if (min.x <= max.x && min.y <= max.y) {
    const Box q{Down(min.x), Down(min.y), Up(max.x), Up(max.y)};
    for (const auto& [level, g] : grids_) QueryGrid(g, q, slots);
  }
  slots.insert(slots.end(), unboxed_.begin(), unboxed_.end());
  std::sort(slots.begin() + static_cast<std::ptrdiff_t>(first), slots.end());
}

size_t DLSpatialIndex::HeapBytes() const {
  size_t bytes = boxes_.capacity() * sizeof(Box) + levels_.capacity() + unboxed_.capacity() * sizeof(int32_t);
  for (const auto& [level, g] : grids_) {
    bytes += g.cells.bucket_count() * sizeof(void*);
    for (const auto& [key, v] : g.cells) bytes += 48 + v.capacity() * sizeof(int32_t);  // node and its vector
  }
  return bytes;
}

}  // namespace krvn
