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

  // The plan of the shadow the visible parts cast on the level plane under
  // the sun's target (the ground plane's height once the view has placed
  // it, else the model's lowest point): the faces turned to the sun (both
  // sides of an open surface's faces) projected along the sun's direction,
  // joined, their boundary rings becoming the line work's closed rings of
  // lines (the line work is emptied first). With the outline switch the
  // rings are thinned: vertices nearer to the last one kept than
  // distanceFactor times the model's largest dimension are merged, and
  // turns below angleTolerance (radians) are dropped. False, with the line
  // work left empty, when the sun is at or below the horizon or nothing
  // casts a shadow there.
  bool generate2DShadowDiagram(const Vector4Df& sunPoint, bool outline, LineWork& lineWork, float distanceFactor,
                               float angleTolerance);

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
