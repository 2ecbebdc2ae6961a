// A growable collector of 3D vertices grouped into closed contours: each
// vertex carries the visible flag of the edge that leaves it, each closed
// contour an OpenGL primitive kind (4 separate triangles, 5 a strip, 6 a
// fan). The pipeline's collecting callbacks fill it directly; the mesh
// builder (poly_info_mesh.h) fills it from entity records and splits its
// contours into triangles with Tessellate.
//
// Storage grows in steps (30 vertices, 10 contours) rather than per vertex.
// A contour closed with fewer than three vertices leaves no trace.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// GLU's odd winding rule, the one the mesh builder tessellates with.
inline constexpr int32_t kTessWindingOdd = 100130;

inline constexpr int32_t kPrimTriangles = 4;
inline constexpr int32_t kPrimTriangleStrip = 5;
inline constexpr int32_t kPrimTriangleFan = 6;

struct PolyContour {
  int32_t count;  // vertices
  int32_t kind;   // primitive kind
};

// Created empty (the constructor is Create, the destructor Destroy): at
// contour start, no edge visible yet, no storage.
class TPolyInfoData {
 public:
  TPolyInfoData() = default;
  ~TPolyInfoData();
  TPolyInfoData(const TPolyInfoData&) = delete;
  TPolyInfoData& operator=(const TPolyInfoData&) = delete;

  // Reallocates the vertex and edge-flag arrays to n entries when n differs
  // from the vertex capacity; the cursors move to the vertex count (which
  // is cut to n). The contour list is not touched.
  void SetCapacity(int32_t n);
  // SetCapacity(0): afterwards the collector may only be destroyed.
  void ReleaseStorage() { SetCapacity(0); }

  // Appends p to the open contour unless it lies within 0.001 of the point
  // offered last (never merged with the last point of the previous
  // contour). Every offered point becomes the last point.
  void AddVertex(point p, bool edgeVisible);
  // Closes the open contour with the primitive kind; one of fewer than
  // three vertices is taken back.
  void EndPoly(int32_t kind);

  // The i-th stored vertex over all contours (i in 0 .. VertexCount - 1).
  point GetVertex(int32_t i) const { return vertices_[i]; }
  void SetVertex(int32_t i, point p) { vertices_[i] = p; }
  uint8_t EdgeFlag(int32_t i) const { return edgeFlags_[i]; }
  // False, with min (3.4e38, ...) and max (-3.4e38, ...), when empty; else
  // the box of every stored vertex.
  bool GetBounds(point& min, point& max) const;

  // Tessellates the stored contours into target with the winding rule
  // (GLU's numbers): only separate triangles arrive, each edge that lies on
  // an outline flagged visible. Contours with a vertex that is not finite
  // give nothing.
  void Tessellate(TPolyInfoData& target, int32_t windingRule) const;

  int32_t VertexCount() const { return vertexCount_; }
  int32_t ContourCount() const { return contourCount_; }
  const PolyContour& Contour(int32_t i) const { return contours_[i]; }
  int32_t OpenLength() const { return openLength_; }
  int32_t VertexCapacity() const { return vertexCapacity_; }
  int32_t ContourCapacity() const { return contourCapacity_; }
  bool AnyEdgeVisible() const { return anyEdgeVisible_; }
  bool AtContourStart() const { return atContourStart_; }
  bool HasLastPoint() const { return hasLastPoint_; }
  // The tessellator's vertex step stores every vertex it is given.
  void ForgetLastPoint() { hasLastPoint_ = false; }
  // Where the next vertex, edge flag and contour entry go.
  const point* VertexCursor() const { return vertexCursor_; }
  const uint8_t* EdgeFlagCursor() const { return edgeFlagCursor_; }
  const PolyContour* ContourCursor() const { return contourCursor_; }

 private:
  void SetContourCapacity(int32_t n);

  int32_t vertexCount_ = 0;
  int32_t contourCount_ = 0;
  PolyContour* contours_ = nullptr;
  uint8_t* edgeFlags_ = nullptr;
  point* vertices_ = nullptr;
  int32_t openLength_ = 0;
  int32_t vertexCapacity_ = 0;
  int32_t contourCapacity_ = 0;
  uint8_t* edgeFlagCursor_ = nullptr;
  point* vertexCursor_ = nullptr;
  PolyContour* contourCursor_ = nullptr;
  point lastPoint_{0, 0, 0};
  bool hasLastPoint_ = false;
  bool atContourStart_ = true;
  bool anyEdgeVisible_ = false;
};

}  // namespace krvn
