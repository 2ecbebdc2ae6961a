// Small scenes for the core library's tests: boxes and quads as parts of a
// model, and an offscreen view from above (drawing x and y on the pixels,
// z towards the eye).
#pragma once

#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <GL/gl.h>

#include <vector>

#include "lumbrix/corelib/model.h"
#include "platform/offscreen_gl.h"
#include "support/real_window.h"

namespace lmxtest {

// A box of 12 triangles, wound counter-clockwise seen from outside; the
// diagonals of its sides are hidden edges.
inline LMX::Part boxPart(LMX::Vector3Df lo, LMX::Vector3Df hi) {
  std::vector<LMX::Vertex> v;
  for (int k = 0; k < 8; ++k)
    v.emplace_back(k, LMX::Vector3Df(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z));
  // Quads as corner numbers (bit 0 x, bit 1 y, bit 2 z), outward.
  const int quads[6][4] = {{4, 5, 7, 6}, {0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<LMX::Face> f;
  for (const auto& q : quads) {
    LMX::Face a(static_cast<int32_t>(f.size()), q[0], q[1], q[2]);
    a.setEdgeFlags(true, true, false);
    f.push_back(a);
    LMX::Face b(static_cast<int32_t>(f.size()), q[0], q[2], q[3]);
    b.setEdgeFlags(false, true, true);
    f.push_back(b);
  }
  LMX::Part p;
  p.setVertices(v);
  p.setFaces(f);
  return p;
}

// A level square at height z, facing up or down.
inline LMX::Part quadPart(float x0, float y0, float x1, float y1, float z, bool up) {
  std::vector<LMX::Vertex> v = {{0, {x0, y0, z}}, {1, {x1, y0, z}}, {2, {x1, y1, z}}, {3, {x0, y1, z}}};
  std::vector<LMX::Face> f = {up ? LMX::Face(0, 0, 1, 2) : LMX::Face(0, 0, 2, 1),
                              up ? LMX::Face(1, 0, 2, 3) : LMX::Face(1, 0, 3, 2)};
  LMX::Part p;
  p.setVertices(v);
  p.setFaces(f);
  return p;
}

// Topology and normals in the importer's order.
inline void prepare(LMX::Part& p) {
  for (LMX::Face& f : *p.getFacesPtr()) f.setParentPart(&p);
  p.initializeTopology();
  p.updateFaceNormals();
  p.updateVertexNormals();
  p.updateFaceCentroids();
  p.updateEqOfPlanes();
}

// Adds a part on layer 0 (made when missing) with a new material of the
// diffuse colour given.
inline LMX::Part& addPart(LMX::Model& model, LMX::Part part, const LMX::Color& diffuse, int32_t opacity = 100) {
  if (model.getLayersPtr()->empty()) {
    LMX::Layer layer;
    layer.setName("0");
    model.addLayer(layer);
  }
  LMX::Material m;
  m.setID(static_cast<int32_t>(model.materials().size()));
  m.setAmbient(LMX::Color(0, 0, 0, 1));
  m.setDiffuse(diffuse);
  m.setOpacity(opacity);
  m.setRenderBothFaces(true);
  model.addMaterial(m);
  part.setParent(&model);
  part.setID(static_cast<int32_t>(model.parts().size()));
  part.setMaterialID(m.id());
  model.getPartsPtr()->push_back(part);
  LMX::Part& added = model.getPartsPtr()->back();
  prepare(added);
  return added;
}

// The red box of 3000 x 1500 x 1000 the window tests look at, with the
// model's bounds taken again.
inline LMX::Part& addRedBox(LMX::Model& model) {
  LMX::Part& part = addPart(model, boxPart({0, 0, 0}, {3000, 1500, 1000}), LMX::Color(0.9f, 0.1f, 0.1f));
  model.recomputeBoundingBox();
  return part;
}

// An offscreen context looking down on the square [-half, half] of the
// drawing, lit by nothing yet and with no global ambient light.
class LmxView : public ::testing::Test {
 protected:
  static constexpr int kSize = 200;
  static constexpr float kHalf = 1000;

  void SetUp() override {
    krvn::test::EnsureApplication();
    ASSERT_TRUE(gl.Create(kSize, kSize)) << "no OpenGL context: " << static_cast<int>(gl.failure());
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kHalf, kHalf, -kHalf, kHalf, -10000, 10000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    const float none[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // A white directional light towards (x, y, z) in GL_LIGHT0 + index.
  static void light(int index, float x, float y, float z) {
    LMX::Light l;
    l.setOn(true);
    l.setDiffuse(LMX::Color(1, 1, 1, 1));
    l.setPosition(LMX::Vector4Df(x, y, z, 0));
    l.apply(index);
  }

  void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

  // The framebuffer's bytes as OpenGL keeps them (alpha left alone).
  struct Frame {
    std::vector<uint8_t> rgba;
    bool operator==(const Frame&) const = default;
  };
  Frame frame() const {
    Frame f;
    EXPECT_TRUE(gl.ReadPixels(f.rgba));
    return f;
  }
  // The pixel over drawing point (x, y).
  QColor at(const Frame& f, float x, float y) const {
    const int px = static_cast<int>((x + kHalf) / (2 * kHalf) * kSize);
    const int py = static_cast<int>((y + kHalf) / (2 * kHalf) * kSize);
    const size_t i = (static_cast<size_t>(py) * kSize + static_cast<size_t>(px)) * 4;
    if (i + 3 >= f.rgba.size()) return QColor();
    return QColor(f.rgba[i], f.rgba[i + 1], f.rgba[i + 2]);
  }

  krvn::platform::OffscreenGL gl;
};

inline bool near(const QColor& c, int r, int g, int b, int tolerance = 3) {
  return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance &&
         std::abs(c.blue() - b) <= tolerance;
}

}  // namespace lmxtest
