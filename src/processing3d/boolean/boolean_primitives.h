// The pieces the solid Boolean modeller is built from: mesh vertices with
// their neighbours and classification, triangles with cached plane data,
// infinite lines (plane intersections, face edges, classification rays),
// the stretch of a plane intersection line inside one triangle, and the
// drawing properties of the source entities that every vertex points back
// to through its tag.
//
// All tolerances are absolute: 1e-10 for planes, lines, edges and segment
// ends, 1e-5 per coordinate for telling vertices apart. The modeller works
// on coordinates scaled by 0.0001 so that they suit drawing-sized solids.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"

namespace krvn {

inline constexpr double kBoolTol = 1e-10;
inline constexpr double kBoolVertexTol = 1e-5;
inline constexpr double kBoolPerturb = 1e-5;

// Vertex statuses.
inline constexpr uint16_t kVertUnknown = 1;
inline constexpr uint16_t kVertInside = 2;
inline constexpr uint16_t kVertOutside = 3;
inline constexpr uint16_t kVertBoundary = 4;

// Face statuses.
inline constexpr int32_t kFaceUnknown = 1;
inline constexpr int32_t kFaceInside = 2;
inline constexpr int32_t kFaceOutside = 3;
inline constexpr int32_t kFaceSame = 4;
inline constexpr int32_t kFaceOpposite = 5;

// Results of the edge position test.
inline constexpr int32_t kEdgeAbove = 6;
inline constexpr int32_t kEdgeBelow = 7;
inline constexpr int32_t kEdgeOn = 8;
inline constexpr int32_t kEdgeNone = 9;

// Kinds of a segment's ends and middle.
inline constexpr int32_t kSegVertex = 1;
inline constexpr int32_t kSegFace = 2;
inline constexpr int32_t kSegEdge = 3;

class TKVVertex {
 public:
  TKVVertex(point p, uint16_t t) : position(p), tag(t), status(kVertUnknown) {}
  TKVVertex(point p, uint16_t t, uint16_t s) : position(p), tag(t), status(s) {}

  bool SameAs(const TKVVertex* other) const { return other == this; }
  // Only 1 to 4; anything else leaves the status as it is.
  void SetStatus(int32_t s) {
    if (s >= kVertUnknown && s <= kVertBoundary) status = static_cast<uint16_t>(s);
  }
  // Appends v unless it is listed already.
  void AddAdjacent(TKVVertex* v);
  // Stores s (no range check: face statuses 4 and 5 pass through here) and
  // spreads it over every unknown vertex reachable through unknown ones, in
  // the order a depth-first walk of the adjacency lists meets them. The walk
  // keeps its own stack: a mesh of many thousand vertices in one chain
  // must not exhaust the thread's stack.
  void Mark(int32_t s);

  point position;
  uint16_t tag;
  uint16_t status;
  std::vector<TKVVertex*> adjacent;
};

// -1, 0 or +1: x, then y, then z, each decided at a difference of 1e-5 or
// more; within 1e-5 on all three the tags decide. The tolerance makes this
// no strict weak order (a < b < c with a = c is possible): never give it to
// std::sort or an ordered container.
int32_t CompareVertices(point a, uint16_t tagA, point b, uint16_t tagB);
inline int32_t CompareVertices(const TKVVertex& a, const TKVVertex& b) {
  return CompareVertices(a.position, a.tag, b.position, b.tag);
}

class TKVFace {
 public:
  TKVFace(TKVVertex* a, TKVVertex* b, TKVVertex* c) : c1(a), c2(b), c3(c) { ComputePlaneData(); }

  void ComputePlaneData();
  // The same three vertex objects in any order (either winding).
  bool SameAs(const TKVFace& other) const;
  void GetBound(point& mn, point& mx) const {
    mn = bmin;
    mx = bmax;
  }
  void GetNormal(point& n) const { n = normal; }
  // c1 and c2 exchanged, the normal negated; bound and centre stay.
  void Invert();
  // The first corner inside or outside gives the face its status.
  bool ClassifyByVertices();
  double Area() const;
  // p is taken to lie in the face's plane; a point on the border counts.
  bool ContainsPoint(point p) const;
  void ScaleCache(double f);

  point normal{};
  point bmin{};
  point bmax{};
  point centre{};
  TKVVertex* c1;
  TKVVertex* c2;
  TKVVertex* c3;
  int32_t status = kFaceUnknown;
};

// The edge position test of ContainsPoint on coordinates u (parameter) and
// w (value), 0 = x, 1 = y, 2 = z.
int32_t BoolEdgePosition(point p, point a, point b, int u, int w);

class TKVLine {
 public:
  TKVLine() = default;
  TKVLine(point direction, point pt);
  // The intersection line of the two faces' planes; parallel planes leave
  // the point at the origin and the near-zero cross product as direction.
  static TKVLine CreateFromFaces(const TKVFace& f1, const TKVFace& f2);

  double SignedDistance(point p) const;
  bool IntersectLine(const TKVLine& other, point& q) const;
  bool IntersectPlane(point n, point r, point& q) const;
  // Adds r * 1e-5 to x, y and z in turn, r uniform in [0, 1) from the
  // caller's generator; the direction is not made unit again.
  void PerturbDirection(std::mt19937& random);

  point pt{};
  point dir{};
};

class TKVSegment {
 public:
  // s1, s2, s3: -1, 0 or +1, the sides of the other plane that the face's
  // corners lie on.
  void Create(const TKVLine& line, const TKVFace& face, int32_t s1, int32_t s2, int32_t s3);
  bool SetVertexEnd(TKVVertex* v);
  bool SetEdgeEnd(TKVVertex* a, TKVVertex* b);
  void SwapEnds();
  bool Overlaps(const TKVSegment& other) const;

  const TKVLine* line = nullptr;
  int32_t endCount = 0;
  double startDist = 0;
  double endDist = 0;
  int32_t startKind = 0;
  int32_t middleKind = 0;
  int32_t endKind = 0;
  TKVVertex* startVertex = nullptr;
  TKVVertex* endVertex = nullptr;
  point startPos{};
  point endPos{};
};

// The drawing properties a group of result faces carries back. The entity
// address takes part in the look-up so that each source entity keeps its
// own record (the layer does not).
struct TPolyInfo {
  TKVAddrSpace* space = nullptr;
  int16_t colour = 0;
  int16_t material = 0;
  lgl_addr layer{-1, 0};
  lgl_addr entity{-1, 0};
};

class TPolyInfoList {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Null outside the list.
  const TPolyInfo* Items(int32_t i) const {
    return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].get() : nullptr;
  }
  // The index of the record matching on space, colour, material and entity,
  // added (with the current layer) when there is none.
  int32_t Find(TKVAddrSpace* space, int16_t colour, int16_t material, lgl_addr entity);

  lgl_addr currentLayer{-1, 0};
  lgl_addr currentEntity{-1, 0};
  point reference{};

 private:
  std::vector<std::unique_ptr<TPolyInfo>> items_;
};

}  // namespace krvn
