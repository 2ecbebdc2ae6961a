// Sun shadows by stencil shadow volumes. Each visible part casts a volume
// bounded by its silhouette edges (an edge between a lit and an unlit face,
// or with one face) and capped front and back; the stencil counts the
// volume faces behind the visible surface (depth-fail), so the count holds
// wherever the eye is. Closed solids give one volume; faces of open
// surfaces are turned to the light, so a single sheet casts a shadow too.
#pragma once

#include <cstdint>
#include <vector>

#include "lumbrix/corelib/elements.h"

namespace LMX {

class Model;

class ShadowHandler {
 public:
  // The plug-in writes it directly: the volumes are drawn over the frame.
  bool debug = false;

  explicit ShadowHandler(Model* m) : model_(m) {}

  // The model, its ground plane and its transparent parts, lit by the
  // current GL lights, with the points' shadows (w = 0: a direction towards
  // the light). The volumes are rebuilt on recompute (or when none were
  // built for these points), kept otherwise. Depth clamping and the
  // wrapping stencil operations are used when the caller says the driver
  // has them; two-sided stencil (with wrapping, where the order of the
  // counts does not matter) counts both faces in one pass; zPass
  // counts in front of the surface (valid only while the eye is outside
  // every volume).
  void draw(const std::vector<Vector4Df>& lightPoints, bool recompute, bool orthographic, bool depthClamp,
            bool stencilWrap, bool stencilTwoSide, bool zPass);
  // A diagram's lines in the current colour.
  void draw2DShadowDiagram(const LineWork& lineWork) const;

  // The volumes last built: corners (three floats each) and the triangles'
  // indices into them.
  const std::vector<float>& volumeCorners() const { return volumes_; }
  const std::vector<uint32_t>& volumeIndices() const { return indices_; }
  int32_t rebuildCount() const { return rebuilds_; }

 private:
  void buildVolumes(const std::vector<Vector4Df>& lightPoints);
  void countVolumes(bool stencilWrap, bool stencilTwoSide, bool zPass) const;

  Model* model_;
  std::vector<float> volumes_;
  std::vector<uint32_t> indices_;
  std::vector<Vector4Df> builtFor_;
  int32_t rebuilds_ = 0;
};

}  // namespace LMX
