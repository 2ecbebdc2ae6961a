// The plug-in's 3D model: layers, parts, materials and line works (an
// element's id is its index in its list), the bounding box, the ground
// plane, and the two helpers that draw it with transparency and with sun
// shadows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumbrix/corelib/elements.h"
#include "lumbrix/corelib/part.h"
#include "lumbrix/corelib/shadow_handler.h"

namespace LMX {

// Parts whose material has an opacity below 100: collected once after the
// topology is built, drawn after the opaque ones, back to front.
class TransparencyHandler {
 public:
  explicit TransparencyHandler(Model* m) : model_(m) {}
  void initialize();
  bool isTransparent(int32_t partID) const;
  const std::vector<int32_t>& parts() const { return parts_; }
  // The collected parts of visible layers, blended, depth writes off, the
  // farthest centroid first.
  void draw(bool orthographic) const;

 private:
  Model* model_;
  std::vector<int32_t> parts_;
  std::vector<uint8_t> flags_;
  mutable std::vector<std::pair<float, int32_t>> order_;
};

class Model {
 public:
  Model();
  virtual ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // The visible parts, then (when told) the line works of layers that are
  // on, the ground plane, and the transparent parts last. Nothing without
  // a current OpenGL context.
  virtual void draw(bool orthographic, bool withLineWorks);

  std::vector<Layer>* getLayersPtr() { return layers_; }
  std::vector<Part>* getPartsPtr() { return parts_; }
  std::vector<Material>* getMaterialsPtr() { return materials_; }
  std::vector<LineWork>* getLineWorksPtr() { return lineWorks_; }
  const std::vector<Layer>& layers() const { return *layers_; }
  const std::vector<Part>& parts() const { return *parts_; }
  const std::vector<Material>& materials() const { return *materials_; }
  const std::vector<LineWork>& lineWorks() const { return *lineWorks_; }

  void addLayer(const Layer& l) { layers_->push_back(l); }
  void addMaterial(const Material& m) { materials_->push_back(m); }
  Layer* layerPtr(int32_t id);
  Layer* layerPtr(const std::string& name);
  int32_t activeLayer() const { return activeLayer_; }
  void setActiveLayer(int32_t id) { activeLayer_ = id; }
  // True when material id exists; it is then copied out.
  bool getMaterial(int32_t id, Material& out) const;
  const Material* materialPtr(int32_t id) const;
  // A part is visible when its layer exists and is on.
  bool isPartVisible(const Part& p) const;

  BoundingBox& boundingBox() { return box_; }
  const BoundingBox& boundingBox() const { return box_; }
  // Over the finite vertices of the parts whose layer is on; unchanged
  // when there are none.
  void recomputeBoundingBox();

  GroundPlane* groundPlane() { return &ground_; }
  ShadowHandler* shadowHandler() { return &shadows_; }
  TransparencyHandler* transparencyHandler() { return &transparency_; }

  // The opaque visible parts alone (the shadow passes draw them apart).
  void drawOpaqueParts() const;

 private:
  std::vector<Layer>* layers_;
  std::vector<Part>* parts_;
  std::vector<Material>* materials_;
  std::vector<LineWork>* lineWorks_;
  int32_t activeLayer_ = -1;
  BoundingBox box_;
  GroundPlane ground_;
  ShadowHandler shadows_;
  TransparencyHandler transparency_;
};

// A current OpenGL context on this thread: every draw asks first.
bool hasCurrentContext();

}  // namespace LMX
