// One surface of the model: a triangle mesh with its topology (each edge
// with its one or two faces), face and vertex normals, centroids and plane
// equations, drawn through vertex arrays built once from that data.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lumbrix/corelib/elements.h"

namespace LMX {

class Model;

// An edge of the mesh: v0 -> v1 as face f0 runs it; f1 is -1 on a border.
struct Edge {
  int32_t v0 = 0, v1 = 0;
  int32_t f0 = -1, f1 = -1;
};

enum RenderOption : int32_t { Shaded = 1, Wireframe = 2, ShadedWithEdges = 3 };

class Part : public ModelMember {
 public:
  Part() = default;
  explicit Part(Model* parent) : ModelMember(parent) {}

  int32_t materialID() const { return materialID_; }
  void setMaterialID(int32_t id) { materialID_ = id; }
  void setVertices(const std::vector<Vertex>& v);
  void setFaces(const std::vector<Face>& f);
  std::vector<Vertex>* getVerticesPtr() { return &vertices_; }
  std::vector<Face>* getFacesPtr() { return &faces_; }
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<Face>& faces() const { return faces_; }

  // Topology: faces whose vertex ids lie outside the vertex list, or that
  // use a non-finite vertex, are left out here and never drawn.
  void initializeTopology();
  void updateFaceNormals();
  void updateVertexNormals();
  void updateFaceCentroids();
  void updateEqOfPlanes();

  const std::vector<Edge>& edges() const { return edges_; }
  // The faces the topology kept, by index into faces().
  const std::vector<int32_t>& usedFaces() const { return used_; }
  // Edge ids of used face k (same order as usedFaces()).
  const std::array<int32_t, 3>& faceEdges(size_t k) const { return faceEdges_[k]; }
  bool isClosed() const { return closed_; }
  // The mean of the used faces' centroids.
  const Vector3Df& centroid() const { return centroid_; }

  int32_t renderOptions() const { return renderOptions_; }
  void setRenderOptions(int32_t o) { renderOptions_ = o; }
  const Color& edgeColor() const { return edgeColor_; }
  void setEdgeColor(const Color& c) { edgeColor_ = c; }
  float edgeWidth() const { return edgeWidth_; }
  void setEdgeWidth(float w) { edgeWidth_ = w; }
  bool smoothingOn() const { return smoothing_; }
  void setSmoothingOn(bool on);
  void setDrawFaceNormals(bool b) { drawFaceNormals_ = b; }
  void setDrawVertexNormals(bool b) { drawVertexNormals_ = b; }
  void setDrawPositiveNormals(bool b) { drawPositive_ = b; }
  void setDrawNegativeNormals(bool b) { drawNegative_ = b; }

  // The surface by its render options with the given material (null: the
  // GL default); a current context is the caller's.
  void draw(const Material* material) const;
  // The triangles alone, positions only, as the shadow passes need them.
  void drawGeometry() const;
  // Diagnostics: normals from face centroids or vertices, scaled to the
  // length given, in green along +n (positive) and red along -n
  // (negative); and windings: front faces blue, back faces red.
  void drawFaceNormals(float length) const;
  void drawVertexNormals(float length) const;
  void drawFaceWindings() const;

 private:
  void buildArrays() const;
  void drawNormals(bool atVertices, float length) const;

  int32_t materialID_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<Face> faces_;
  std::vector<int32_t> used_;
  std::vector<std::array<int32_t, 3>> faceEdges_;
  std::vector<Edge> edges_;
  bool closed_ = false;
  Vector3Df centroid_;

  int32_t renderOptions_ = Shaded;
  Color edgeColor_{0, 0, 0, 1};
  float edgeWidth_ = 1;
  bool smoothing_ = false;
  bool drawFaceNormals_ = false, drawVertexNormals_ = false, drawPositive_ = true, drawNegative_ = false;

  // Vertex arrays, three corners per used face, filled on the first draw
  // after the mesh or the smoothing changed.
  mutable bool arraysValid_ = false;
  mutable std::vector<float> positions_, normals_, texCoords_, edgeLines_;
};

}  // namespace LMX
