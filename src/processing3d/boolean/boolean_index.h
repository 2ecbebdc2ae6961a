// Spatial indexes over a Boolean solid's faces, built once per pass over
// a solid that the pass does not change: the faces whose boxes overlap a
// box (the splitting pass's face pairs) and the faces that a
// classification ray could act on. Both answer in ascending face order,
// so that a pass over their answer meets the faces in the order of a walk
// over all of them; neither changes what the pass finds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/point.h"
#include "processing3d/boolean/boolean_primitives.h"

namespace krvn {

// A bounding-volume tree over D-dimensional bounds, item i being bound i,
// built in n log n steps of a single sort: the items in the Z order of
// their centres (each dimension's spread multiplied by its weight), each
// node split where its range's Z order crosses its highest cell boundary,
// a few items to a leaf. A node's bound is the exact union of its items'
// bounds.
template <int D>
class TKVBoundTree {
 public:
  struct Bound {
    std::array<double, D> lo, hi;
  };

  TKVBoundTree() = default;
  TKVBoundTree(std::vector<Bound> bounds, const std::array<double, D>& weights);

  // Every item under the nodes that nodeTest(bound) keeps, for which
  // itemTest(index, bound) holds, pushed onto out (unsorted).
  template <class NodeTest, class ItemTest>
  void Collect(NodeTest nodeTest, ItemTest itemTest, std::vector<int32_t>& out) const {
    if (nodes_.empty()) return;
    int32_t stack[128];
    int32_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = nodes_[static_cast<size_t>(stack[--top])];
      if (!nodeTest(node.bound)) continue;
      if (node.count > 0) {
        for (int32_t k = node.first; k < node.first + node.count; ++k) {
          const int32_t j = order_[static_cast<size_t>(k)];
          if (itemTest(j, bounds_[static_cast<size_t>(j)])) out.push_back(j);
        }
      } else {
        stack[top++] = node.first;
        stack[top++] = node.first + 1;
      }
    }
  }

 private:
  // A leaf holds count items of order_ from first; an inner node (count 0)
  // has its two children at first and first + 1.
  struct Node {
    Bound bound;
    int32_t first = 0, count = 0;
  };
  static constexpr int32_t kLeaf = 6;

  std::vector<Bound> bounds_;
  std::vector<int32_t> order_;
  std::vector<Node> nodes_;
};

// The faces of a solid whose boxes overlap a given box by the splitting
// pass's box test (TKVObject3D::BoxesOverlap).
class TKVFaceBoxTree {
 public:
  explicit TKVFaceBoxTree(const std::vector<std::unique_ptr<TKVFace>>& faces);
  // The overlapping faces, ascending.
  void Query(point mn, point mx, std::vector<int32_t>& out) const;

 private:
  TKVBoundTree<3> tree_;
};

// The faces a classification ray (TKVObject3D::RayTraceClassify) could act
// on: those that could hold the point where the ray meets their plane at
// or ahead of its origin, and those whose plane holds the ray within the
// tolerance. A face for which the trace could do anything is always among
// them; the trace over them alone thus ends as the one over every face.
class TKVRayIndex {
 public:
  // scale: the largest magnitude of any coordinate of the faces and of the
  // rays' origins.
  TKVRayIndex(const std::vector<std::unique_ptr<TKVFace>>& faces, double scale);
  ~TKVRayIndex();
  TKVRayIndex(const TKVRayIndex&) = delete;
  TKVRayIndex& operator=(const TKVRayIndex&) = delete;
  // The faces for the ray as it now stands, ascending.
  void Candidates(const TKVLine& ray, std::vector<int32_t>& out);

 private:
  // Rays answered by a walk over every face's bounds before the trees are built.
  static constexpr int32_t kWalksBeforeTrees = 8;

  double scale_;
  int32_t count_;
  // Per face: the box that holds every point it can be found to hold, and
  // its plane's normal and offset.
  std::vector<TKVBoundTree<3>::Bound> hits_;
  std::vector<TKVBoundTree<4>::Bound> planes_;
  std::vector<int32_t> always_;  // faces tried for every ray
  int32_t walks_ = 0;
  std::unique_ptr<TKVBoundTree<3>> hitTree_;
  std::unique_ptr<TKVBoundTree<4>> planeTree_;
};

}  // namespace krvn
