// The model's lists and its plain draw: opaque parts, line works, ground
// plane, then the transparent parts back to front.
#include "lumbrix/corelib/model.h"

// Qt's OpenGL header first: it brings gl.h and its own glext.h.
#include <QtGui/QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <limits>

namespace LMX {

bool hasCurrentContext() { return QOpenGLContext::currentContext() != nullptr; }

Model::Model()
    : layers_(new std::vector<Layer>),
      parts_(new std::vector<Part>),
      materials_(new std::vector<Material>),
      lineWorks_(new std::vector<LineWork>),
      shadows_(this),
      transparency_(this) {}

Model::~Model() {
  delete layers_;
  delete parts_;
  delete materials_;
  delete lineWorks_;
}

Layer* Model::layerPtr(int32_t id) {
  if (id < 0 || static_cast<size_t>(id) >= layers_->size()) return nullptr;
  return &(*layers_)[static_cast<size_t>(id)];
}

Layer* Model::layerPtr(const std::string& name) {
  for (Layer& l : *layers_)
    if (l.name() == name) return &l;
  return nullptr;
}

bool Model::getMaterial(int32_t id, Material& out) const {
  const Material* m = materialPtr(id);
  if (!m) return false;
  out = *m;
  return true;
}

const Material* Model::materialPtr(int32_t id) const {
  if (id < 0 || static_cast<size_t>(id) >= materials_->size()) return nullptr;
  return &(*materials_)[static_cast<size_t>(id)];
}

bool Model::isPartVisible(const Part& p) const {
  const int32_t id = p.layerID();
  return id >= 0 && static_cast<size_t>(id) < layers_->size() && (*layers_)[static_cast<size_t>(id)].isOn();
}

void Model::recomputeBoundingBox() {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vector3Df lo(inf, inf, inf), hi(-inf, -inf, -inf);
  bool any = false;
  for (const Part& p : *parts_) {
    if (!isPartVisible(p)) continue;
    for (const Vertex& v : p.vertices()) {
      const Vector3Df& c = v.coords();
      if (!c.isFinite()) continue;
      lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
      hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
      any = true;
    }
  }
  if (!any) return;
  box_.setMinExtent(lo);
  box_.setMaxExtent(hi);
}

void Model::drawOpaqueParts() const {
  for (size_t i = 0; i < parts_->size(); ++i) {
    const Part& p = (*parts_)[i];
    if (isPartVisible(p) && !transparency_.isTransparent(static_cast<int32_t>(i))) p.draw(materialPtr(p.materialID()));
  }
}

void Model::draw(bool orthographic, bool withLineWorks) {
  if (!hasCurrentContext()) return;
  drawOpaqueParts();
  if (withLineWorks)
    for (const LineWork& lw : *lineWorks_) {
      const Layer* l = layerPtr(lw.layerID());
      if (l && l->isOn()) lw.draw(false);
    }
  ground_.draw();
  transparency_.draw(orthographic);
}

void TransparencyHandler::initialize() {
  parts_.clear();
  const std::vector<Part>& all = model_->parts();
  flags_.assign(all.size(), 0);
  for (size_t i = 0; i < all.size(); ++i) {
    const Material* m = model_->materialPtr(all[i].materialID());
    if (m && m->isTransparent()) {
      parts_.push_back(static_cast<int32_t>(i));
      flags_[i] = 1;
    }
  }
  order_.reserve(parts_.size());
}

bool TransparencyHandler::isTransparent(int32_t partIndex) const {
  return partIndex >= 0 && static_cast<size_t>(partIndex) < flags_.size() && flags_[static_cast<size_t>(partIndex)];
}

void TransparencyHandler::draw(bool orthographic) const {
  if (parts_.empty() || !hasCurrentContext()) return;
  const std::vector<Part>& all = model_->parts();
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  order_.clear();
  for (int32_t i : parts_) {
    if (static_cast<size_t>(i) >= all.size() || !model_->isPartVisible(all[static_cast<size_t>(i)])) continue;
    const Vector3Df& c = all[static_cast<size_t>(i)].centroid();
    const float ex = m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12];
    const float ey = m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13];
    const float ez = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
    // The eye looks down -z: farther is more negative in a parallel view,
    // farther from the eye point in a perspective one.
    order_.emplace_back(orthographic ? ez : -(ex * ex + ey * ey + ez * ez), i);
  }
  std::sort(order_.begin(), order_.end());
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const auto& [key, i] : order_) {
    const Part& p = all[static_cast<size_t>(i)];
    p.draw(model_->materialPtr(p.materialID()));
  }
  glPopAttrib();
}

}  // namespace LMX
