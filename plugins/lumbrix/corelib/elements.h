// The model's elements besides its parts: vertices and faces, line works
// with their lines, layers, materials, lights and the ground plane. Each is
// a plain value copied whole; the ids are positions in the model's lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumbrix/corelib/values.h"

namespace LMX {

class Model;
class Part;
class LineWork;

// Accessor blocks the element classes share, each under the names their
// callers use.

// The element's position in its list in the model.
class Identified {
 public:
  Identified() = default;
  explicit Identified(int32_t id) : id_(id) {}
  int32_t id() const { return id_; }
  void setID(int32_t id) { id_ = id; }

 private:
  int32_t id_ = 0;
};

class Named {
 public:
  const std::string& name() const { return name_; }
  void setName(const std::string& n) { name_ = n; }

 private:
  std::string name_;
};

// The three colours that meet the light, of materials and of lights.
class LightingColors {
 public:
  LightingColors(const Color& ambient, const Color& diffuse, const Color& specular)
      : ambient_(ambient), diffuse_(diffuse), specular_(specular) {}
  const Color& ambient() const { return ambient_; }
  void setAmbient(const Color& c) { ambient_ = c; }
  const Color& diffuse() const { return diffuse_; }
  void setDiffuse(const Color& c) { diffuse_ = c; }
  const Color& specular() const { return specular_; }
  void setSpecular(const Color& c) { specular_ = c; }

 private:
  Color ambient_, diffuse_, specular_;
};

// What line works and parts hold of their place in the model: the model
// itself, their id and their layer.
class ModelMember : public Identified {
 public:
  ModelMember() = default;
  explicit ModelMember(Model* parent) : parent_(parent) {}
  void setParent(Model* m) { parent_ = m; }
  Model* parent() const { return parent_; }
  int32_t layerID() const { return layerID_; }
  void setLayerID(int32_t id) { layerID_ = id; }

 private:
  Model* parent_ = nullptr;
  int32_t layerID_ = 0;
};

class Vertex : public Identified {
 public:
  Vertex() = default;
  Vertex(int32_t id, const Vector3Df& c) : Identified(id), coords_(c) {}
  const Vector3Df& coords() const { return coords_; }
  void setCoords(const Vector3Df& c) { coords_ = c; }
  const Vector3Df& normal() const { return normal_; }
  void setNormal(const Vector3Df& n) { normal_ = n; }

 private:
  Vector3Df coords_;
  Vector3Df normal_;
};

class Face : public Identified {
 public:
  Face() = default;
  Face(int32_t id, int32_t a, int32_t b, int32_t c) : Identified(id), v_{a, b, c} {}
  int32_t vertexID(int k) const { return v_[k]; }
  void setVertexIDs(int32_t a, int32_t b, int32_t c) { v_[0] = a, v_[1] = b, v_[2] = c; }
  // Flag k: the edge from vertex k to vertex k + 1 is drawn.
  bool edgeVisible(int k) const { return edge_[k]; }
  void setEdgeFlags(bool e0, bool e1, bool e2) { edge_[0] = e0, edge_[1] = e1, edge_[2] = e2; }
  const Vector2Df& texCoord(int k) const { return tex_[k]; }
  void setTexCoords(const Vector2Df& t0, const Vector2Df& t1, const Vector2Df& t2) { tex_[0] = t0, tex_[1] = t1, tex_[2] = t2; }
  Part* parentPart() const { return parent_; }
  void setParentPart(Part* p) { parent_ = p; }
  const Vector3Df& normal() const { return normal_; }
  const Vector3Df& centroid() const { return centroid_; }
  // a x + b y + c z + d = 0 with (a, b, c) the unit normal.
  const Vector4Df& eqOfPlane() const { return plane_; }

 private:
  friend class Part;
  int32_t v_[3] = {0, 0, 0};
  bool edge_[3] = {true, true, true};
  Vector2Df tex_[3];
  Part* parent_ = nullptr;
  Vector3Df normal_, centroid_;
  Vector4Df plane_;
};

class Line {
 public:
  Line() = default;
  Line(int32_t id, int32_t a, int32_t b) : id_(id), v_{a, b} {}
  int32_t id() const { return id_; }
  int32_t vertexID(int k) const { return v_[k]; }
  LineWork* parent() const { return parent_; }
  void setParent(LineWork* p) { parent_ = p; }

 private:
  int32_t id_ = 0;
  int32_t v_[2] = {0, 0};
  LineWork* parent_ = nullptr;
};

// Lines of two vertex ids each, for entities without a surface and for
// shadow diagrams.
class LineWork : public ModelMember {
 public:
  LineWork() = default;
  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  uint8_t weight() const { return weight_; }
  void setWeight(uint8_t w) { weight_ = w; }
  std::vector<Line>* getLinesPtr() { return &lines_; }
  const std::vector<Line>* getLinesPtr() const { return &lines_; }
  std::vector<Vertex>* getVerticesPtr() { return &vertices_; }
  const std::vector<Vertex>* getVerticesPtr() const { return &vertices_; }
  // The two vertices of line id; false for an unknown line or vertex id.
  bool getVerticesOfLine(int32_t lineID, Vertex& a, Vertex& b) const;
  // In the line work's colour, or in the current colour when told so;
  // lines with a vertex id out of range are left out.
  void draw(bool useCurrentColor) const;

 private:
  Color color_;
  uint8_t weight_ = 1;
  std::vector<Vertex> vertices_;
  std::vector<Line> lines_;
};

class Layer : public Identified, public Named {
 public:
  bool isOn() const { return on_; }
  void setOn(bool on) { on_ = on; }
  const Color& color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  int32_t materialID() const { return materialID_; }
  void setMaterialID(int32_t id) { materialID_ = id; }
  int32_t partCount() const { return partCount_; }
  void setPartCount(int32_t n) { partCount_ = n; }
  const BoundingBox& boundingBox() const { return box_; }
  void setBoundingBox(const BoundingBox& b) { box_ = b; }

 private:
  bool on_ = true;
  Color color_;
  int32_t materialID_ = 0;
  int32_t partCount_ = 0;
  BoundingBox box_;
};

class Material : public Identified, public Named, public LightingColors {
 public:
  Material() : LightingColors({0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}) {}
  float shininess() const { return shininess_; }
  void setShininess(float s) { shininess_ = s; }
  // Percent; below 100 the model draws the part with the transparent ones.
  int32_t opacity() const { return opacity_; }
  void setOpacity(int32_t o) { opacity_ = o; }
  bool isTransparent() const { return opacity_ < 100; }
  const std::string& texturePath() const { return texturePath_; }
  void setTexturePath(const std::string& p) { texturePath_ = p; }
  double textureScale() const { return textureScale_; }
  void setTextureScale(double s) { textureScale_ = s; }
  bool useTexture() const { return useTexture_; }
  void setUseTexture(bool b) { useTexture_ = b; }
  bool textureMask() const { return textureMask_; }
  void setTextureMask(bool b) { textureMask_ = b; }
  bool selfLit() const { return selfLit_; }
  void setSelfLit(bool b) { selfLit_ = b; }
  bool mixTextureWithColor() const { return mixTexture_; }
  void setMixTextureWithColor(bool b) { mixTexture_ = b; }
  bool renderBothFaces() const { return bothFaces_; }
  void setRenderBothFaces(bool b) { bothFaces_ = b; }
  bool applyTextureAsReflection() const { return reflection_; }
  void setApplyTextureAsReflection(bool b) { reflection_ = b; }
  uint32_t glTextureName() const { return textureName_; }
  void setGLTextureName(uint32_t n) { textureName_ = n; }

  // Colours and shininess through glMaterial, the texture switches into
  // the texture state; a current context is the caller's.
  void apply() const;

 private:
  float shininess_ = 0;
  int32_t opacity_ = 100;
  std::string texturePath_;
  double textureScale_ = 0;
  bool useTexture_ = false, textureMask_ = false, selfLit_ = false, mixTexture_ = false, bothFaces_ = false,
       reflection_ = false;
  uint32_t textureName_ = 0;
};

class Light : public Named, public LightingColors {
 public:
  Light() : LightingColors({0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}) {}
  using Named::setName;
  void setName(const char* text, int32_t length) {
    setName(std::string(text, length > 0 ? static_cast<size_t>(length) : 0));
  }
  bool isOn() const { return on_; }
  void setOn(bool on) { on_ = on; }
  // w = 0: a direction towards the light.
  const Vector4Df& position() const { return position_; }
  void setPosition(const Vector4Df& p) { position_ = p; }
  // Into GL_LIGHT0 + index (0 to 7): colours, position under the current
  // model-view matrix, enabled or disabled by the on flag.
  void apply(int index) const;

 private:
  bool on_ = false;
  Vector4Df position_{0, 0, 1, 0};
};

// A square of its side about its centre, level, facing up.
class GroundPlane {
 public:
  bool isVisible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  float side() const { return side_; }
  void setSide(float s) { side_ = s; }
  const Vector3Df& center() const { return center_; }
  void setCenter(const Vector3Df& c) { center_ = c; }
  void setTransformation(const Vector3Df& c) { center_ = c; }
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  void setMaterial(const Material& m) { material_ = m; }
  void draw() const;

 private:
  bool visible_ = false;
  float side_ = 0;
  Vector3Df center_;
  Material material_;
};

}  // namespace LMX
