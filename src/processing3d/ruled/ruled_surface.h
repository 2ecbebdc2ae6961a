// Ruled surfaces: the 3D triangles between two curves (polylines or
// point-list curves), or between a curve and an apex point. Polylines that
// match segment by segment are joined segment by segment; other pairs are
// divided into point rows, aligned (direction, start of closed rows, an
// open row inside a closed one) and joined into a strip, either by even
// tracking (a fixed number of advances along the longer row per point of
// the shorter) or by nearest tracking (a greedy walk that takes the shorter
// clear diagonal, weighted so that the two rows are used up together).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "processing3d/ruled/curve_rows.h"
#include "processing3d/ruled/ruled_settings.h"

namespace krvn {

// Receives each triangle of a surface in order.
using RuledTriangleSink = std::function<void(point a, point b, point c)>;

// A polyline with its closed flag set, or a closed point-list curve.
bool IsClosedCurve(const EntRecord& e);

// The pair of points (one of each row) with the smallest squared plan
// distance; the first such pair met, row A outer. False, with nothing set,
// when a row is empty.
bool ClosestPair(const PointRow& a, const PointRow& b, int32_t& i, int32_t& j, double& dist2);

// Whether the plan segment p-q meets a segment between consecutive points
// of the row anywhere but at p or q.
bool SegmentCrossesRow(point p, point q, const PointRow& row);

// The same test through an index of the row's segments by plan box: only
// the segments whose boxes meet the tested segment's box are tried. The row
// must outlive the index and stay unchanged.
class RowSegmentIndex {
 public:
  explicit RowSegmentIndex(const PointRow& row);
  bool Crosses(point p, point q) const;

 private:
  bool Test(int32_t seg, point p, point q) const;
  void CellRange(double lo, double hi, double origin, double size, int32_t count, int32_t& first, int32_t& last) const;

  const PointRow& row_;
  double x0_ = 0, y0_ = 0, cellW_ = 1, cellH_ = 1, margin_ = 0;
  int32_t nx_ = 1, ny_ = 1;
  std::vector<int32_t> cellStart_;  // nx * ny + 1 offsets into cellSegs_
  std::vector<int32_t> cellSegs_;
  std::vector<int32_t> wide_;  // segments over too many cells: always tried
  mutable std::vector<uint32_t> seen_;
  mutable uint32_t tick_ = 0;
};

// The triangles between two rows (copies: they are aligned and exchanged
// here). Nothing when a row is empty or neither has two points.
void JoinRows(PointRow a, PointRow b, bool evenTracking, const RuledTriangleSink& emit);

// Two polylines with the same closed state whose segments pair up (same
// kinds, directions within a quarter turn) joined segment by segment; false
// when they do not pair up.
bool JoinMatchedPolylines(const EntRecord& p, const EntRecord& q, const RuledSurfSettings& s,
                          const RuledTriangleSink& emit);

// The whole surface between the first curve and the second curve or apex
// (a point entity), as triangles given to emit.
void BuildRuledSurface(const EntRecord& first, const EntRecord& second, const RuledSurfSettings& s,
                       const RuledTriangleSink& emit);

// The surface stored: every triangle a 3D polygon on the current layer with
// the current properties, drawn; the run is one nested undo group and its
// output forms entity groups of its own.
void MakeRuledSurface(const EntRecord& first, const EntRecord& second, const RuledSurfSettings& s);

}  // namespace krvn
