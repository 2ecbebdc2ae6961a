// The triangulated network builder: 3D triangles over a set of points,
// chosen in plan by the empty-circle rule, after which the long thin
// triangles along the outer boundary are dropped under an edge factor.
//
// In list mode the caller hands points and receives triangle buffers (the
// contours use it); in selection mode the points come from the selected
// entities and every triangle becomes a 3D polygon on the current layer,
// or coloured bands of one.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/point.h"
#include "database/iteration_modes.h"
#include "processing3d/site/tin_params.h"

namespace krvn {

// The angular intervals a point's found triangles take. Nearly every point
// of a network keeps one to three intervals (they join as the triangles
// around it close up), so they live inline and spill to the heap only past
// that: one allocation per point made the bookkeeping cost more than the
// triangulation itself.
class TinCoverList {
 public:
  using Interval = std::pair<double, double>;
  size_t size() const { return spill_.empty() ? n_ : spill_.size(); }
  bool empty() const { return size() == 0; }
  void clear() {
    n_ = 0;
    spill_.clear();
  }
  Interval* begin() { return spill_.empty() ? inline_.data() : spill_.data(); }
  Interval* end() { return begin() + size(); }
  const Interval* begin() const { return spill_.empty() ? inline_.data() : spill_.data(); }
  const Interval* end() const { return begin() + size(); }
  Interval& operator[](size_t q) { return begin()[q]; }
  const Interval& operator[](size_t q) const { return begin()[q]; }
  void emplace_back(double s, double e) {
    if (spill_.empty() && n_ < kInline) {
      inline_[n_++] = {s, e};
      return;
    }
    if (spill_.empty()) spill_.assign(inline_.begin(), inline_.begin() + n_);
    spill_.emplace_back(s, e);
  }
  // Drops the intervals from first on (the tail of a remove_if).
  void erase(Interval* first, Interval* last) {
    const size_t keep = static_cast<size_t>(first - begin());
    if (last != end()) std::copy(last, end(), first);
    const size_t left = keep + static_cast<size_t>(end() - last);
    if (!spill_.empty()) {
      spill_.resize(left);
      if (left > kInline) return;
      std::copy(spill_.begin(), spill_.end(), inline_.begin());
      spill_.clear();
    }
    n_ = left;
  }
  friend bool operator==(const TinCoverList& a, const TinCoverList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr size_t kInline = 4;
  std::array<Interval, kInline> inline_{};
  size_t n_ = 0;
  std::vector<Interval> spill_;
};

// The bookkeeping of one point during the search: its covers and the three
// smallest longest-edge values of its triangles, 0 unset.
struct TinPointBook {
  bool covered = false;  // the cover list exists
  TinCoverList cover;    // angular intervals taken by found triangles
  double s1 = 0, s2 = 0, s3 = 0;
};

struct TinPoint : TinPointBook {
  double x = 0, y = 0, z = 0;
  double key = 0;  // squared plan distance from the reference corner
  uint8_t deleted = 0;
};

struct TinTriangle {
  double value;  // the longest squared plan edge
  int32_t i, j, k;
};

// One triangle of list mode: its three corners and the count 3. The buffer
// carries the corners only: a polygon-sized buffer (256 slots, 6 KB) per
// triangle made a 20,000-point run spend most of its time allocating and
// faulting in memory that was never written.
struct TinTriangleBuffer {
  point verts[3];
  int8_t count;
};

// The plan corner (largest x, largest y) the keys are measured from.
struct TinCorner {
  bool set = false;
  double x = 0, y = 0;
  void Raise(double px, double py) {
    if (!set || px > x) x = px;
    if (!set || py > y) y = py;
    set = true;
  }
};

// The settings of one run; those of the bands may be replaced for the run by
// the points' own height range.
struct TinRunSettings {
  int32_t EdgeFactor = 15;
  double DupMissDist = 1;
  bool ElimDups = false;
  uint8_t DivFlag = 0;
  int32_t NumDivs = 4;
  double DivSize = 1152;
  uint8_t SliceColours[16] = {};
  int32_t NumSliceClrs = 8;
  double SliceSize = 0;
  double SliceBase = 0;
  bool AutoCalc = false;
  bool ColourSliceOn = false;
};
TinRunSettings TinRunFrom(const TinParams& p);

// Selection mode: the entities of selection. List mode: input holds pointers
// to records whose first 24 bytes are x, y, z; output receives one buffer
// per triangle and belongs to the caller. errorCode is left as it is.
void BuildTin(bool listMode, const ModeRecord& selection, int32_t& errorCode, const std::vector<const void*>& input,
              std::vector<TinTriangleBuffer>& output, const TinRunSettings& settings);

// The building blocks of the search on one run's points, sorted by key.
class TinSearch {
 public:
  TinSearch(std::vector<TinPoint>& pts, TinCorner r) : p_(pts), r_(r) {}
  bool CircleIsEmpty(int32_t i, int32_t j, int32_t k) const;
  void CoverWedge(int32_t v, int32_t a, int32_t b, double value);
  bool DirectionIsFree(int32_t i, int32_t j) const;
  bool WedgeIsFree(int32_t i, int32_t j, int32_t k) const;
  bool VertexIsClosed(int32_t v) const;
  // The longest squared plan edge of a triangle.
  double LongestEdge(int32_t i, int32_t j, int32_t k) const;

 private:
  std::vector<TinPoint>& p_;
  TinCorner r_;
};

// The triangles the exhaustive triple search finds, in its order, each with
// its corners' covers laid; false when a break stopped it. The search walks
// every triple: for tests on small sets.
bool TinExhaustiveSearch(std::vector<TinPoint>& pts, TinCorner r, std::vector<TinTriangle>& out);
// The same triangles taken from the Delaunay triangulation, fed to the same
// bookkeeping in the search's order.
bool TinDelaunaySearch(std::vector<TinPoint>& pts, TinCorner r, std::vector<TinTriangle>& out);
// A point of a run without its bookkeeping, which a run keeps apart: 32
// bytes a point for the gathering, the sorts and the triangulation.
struct TinPlanPoint {
  double x, y, z;
  double key;
};
// One plan Delaunay triangle: its corners as indices v[0] < v[1] < v[2], and
// for each corner the index of the triangle across the edge facing it, -1
// on the hull.
struct TinPlanFace {
  std::array<int32_t, 3> v;
  std::array<int32_t, 3> adj;
};
// The plan Delaunay triangles of points in their corners' lexicographic
// order (one source file includes CGAL).
std::vector<TinPlanFace> PlanDelaunayFaces(const std::vector<TinPlanPoint>& pts);

// Minutes a run over n points is expected to take, plus one.
int32_t EstimateTinMinutes(int64_t n);

// Appends the selection's points (points, point-list curves, polylines).
void GatherTinPoints(const ModeRecord& selection, const TinRunSettings& s, std::vector<TinPoint>& pts, TinCorner& r);
// The points of one curve span P0 -> P1 with tangents M0, M1 (divisions is
// the curve's own count per span).
void SampleTinSegment(point p0, point p1, point m0, point m1, int32_t divisions, const TinRunSettings& s,
                      std::vector<TinPoint>& pts, TinCorner& r);
// Stores a kind-14 triangle as bands of colour.
void ColourSliceTriangle(const point tri[3], const TinRunSettings& s);

}  // namespace krvn
