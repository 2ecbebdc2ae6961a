// The core library's model without drawing: values, the lists and their
// look-ups, topology and normals of a part, the bounding box, and what bad
// geometry does to them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lumbrix/corelib/hardware_support.h"
#include "lumbrix/corelib/model.h"
#include "lmx_scene.h"

namespace {

using LMX::Vector3Df;

TEST(LmxValues, VectorsColoursAndTheBox) {
  const LMX::Vector2Df a(3, 4), b(1, 2);
  EXPECT_EQ(a + b, LMX::Vector2Df(4, 6));
  EXPECT_EQ(a - b, LMX::Vector2Df(2, 2));
  EXPECT_EQ(a * 2, LMX::Vector2Df(6, 8));
  EXPECT_FLOAT_EQ(a.length2D(), 5);
  EXPECT_FLOAT_EQ(Vector3Df(3, 4, 12).length2D(), 5);
  EXPECT_EQ(Vector3Df(1, 2, 3) + Vector3Df(1, 1, 1), Vector3Df(2, 3, 4));
  EXPECT_EQ(LMX::Vector4Df(1, 2, 3, 0) * 2 - LMX::Vector4Df(1, 1, 1, 0), LMX::Vector4Df(1, 3, 5, 0));
  EXPECT_FLOAT_EQ(LMX::Vector4Df(6, 8, 1, 1).length2D(), 10);
  LMX::Color c;
  c.setRGB(0.1f, 0.2f, 0.3f);
  EXPECT_EQ(c.rgb(), Vector3Df(0.1f, 0.2f, 0.3f));
  EXPECT_FLOAT_EQ(c.alpha(), 1);

  LMX::BoundingBox box;
  box.setMinExtent({100, 200, 300});
  box.setMaxExtent({140, 300, 310});
  // The centre is an offset from the minimum corner.
  EXPECT_EQ(box.center(), Vector3Df(20, 50, 5));
  EXPECT_FLOAT_EQ(box.dimX(), 40);
  EXPECT_FLOAT_EQ(box.dimY(), 100);
  EXPECT_FLOAT_EQ(box.dimZ(), 10);
  EXPECT_FLOAT_EQ(box.maxDim(), 100);
}

TEST(LmxPart, AClosedBoxHasTwoFacesAtEveryEdgeAndOutwardNormals) {
  LMX::Part p = lmxtest::boxPart({0, 0, 0}, {10, 20, 30});
  lmxtest::prepare(p);
  ASSERT_EQ(p.usedFaces().size(), 12u);
  EXPECT_EQ(p.edges().size(), 18u);  // 12 sides and 6 diagonals
  for (const LMX::Edge& e : p.edges()) {
    EXPECT_GE(e.f0, 0);
    EXPECT_GE(e.f1, 0);
    EXPECT_NE(e.f0, e.f1);
  }
  EXPECT_TRUE(p.isClosed());
  const Vector3Df middle(5, 10, 15);
  EXPECT_LT((p.centroid() - middle).length(), 1e-4);
  for (const LMX::Face& f : p.faces()) {
    EXPECT_FLOAT_EQ(f.normal().length(), 1);
    EXPECT_GT(f.normal().dot(f.centroid() - middle), 0) << "face " << f.id();
    // Every corner lies on the face's plane.
    for (int k = 0; k < 3; ++k) {
      const Vector3Df& v = p.vertices()[static_cast<size_t>(f.vertexID(k))].coords();
      const LMX::Vector4Df& e = f.eqOfPlane();
      EXPECT_NEAR(e.x * v.x + e.y * v.y + e.z * v.z + e.w, 0, 1e-4);
    }
  }
  for (const LMX::Vertex& v : p.vertices()) {
    EXPECT_NEAR(v.normal().length(), 1, 1e-5);
    EXPECT_GT(v.normal().dot(v.coords() - middle), 0);
  }
}

TEST(LmxPart, FacesWithBadVertexIdsOrCoordinatesAreLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<LMX::Vertex> v = {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {0, 10, 0}}, {3, {nan, 0, 0}}};
  const struct {
    int32_t a, b, c;
    bool kept;
  } cases[] = {
      {0, 1, 2, true},        {0, 1, 4, false},  {-1, 1, 2, false}, {0, 1, 2000000000, false},
      {0, 1, 3, false},  // a corner that is not finite
      {0, 0, 2, false},  // two corners one vertex
  };
  for (const auto& c : cases) {
    LMX::Part p;
    p.setVertices(v);
    p.setFaces({LMX::Face(0, c.a, c.b, c.c)});
    lmxtest::prepare(p);
    EXPECT_EQ(p.usedFaces().size(), c.kept ? 1u : 0u) << c.a << " " << c.b << " " << c.c;
    // A lone triangle is an open surface with three border edges.
    EXPECT_EQ(p.edges().size(), c.kept ? 3u : 0u);
    EXPECT_FALSE(p.isClosed());
  }
}

TEST(LmxModel, ListsLookUpsAndTheBoundingBoxOfLayersThatAreOn) {
  LMX::Model model;
  lmxtest::addPart(model, lmxtest::boxPart({0, 0, 0}, {100, 50, 20}), LMX::Color(1, 0, 0));
  LMX::Layer off;
  off.setID(1);
  off.setName("Off");
  off.setOn(false);
  model.addLayer(off);
  off.setName("changed after adding");  // the model holds its own copy
  LMX::Part far = lmxtest::boxPart({5000, 5000, 5000}, {6000, 6000, 6000});
  far.setLayerID(1);
  lmxtest::addPart(model, far, LMX::Color(0, 1, 0));
  // Parts without faces and with a vertex that is not finite.
  LMX::Part empty;
  lmxtest::addPart(model, empty, LMX::Color(0, 0, 1));
  LMX::Part odd;
  odd.setVertices({{0, {std::numeric_limits<float>::infinity(), 0, 0}}, {1, {-10, -10, -10}}});
  lmxtest::addPart(model, odd, LMX::Color(0, 0, 1));

  ASSERT_EQ(model.layers().size(), 2u);
  EXPECT_EQ(model.layerPtr(1), &(*model.getLayersPtr())[1]);
  EXPECT_EQ(model.layerPtr("Off"), model.layerPtr(1));
  EXPECT_EQ(model.layerPtr("changed after adding"), nullptr);
  EXPECT_EQ(model.layerPtr(2), nullptr);
  EXPECT_EQ(model.layerPtr(-1), nullptr);
  LMX::Material m;
  EXPECT_TRUE(model.getMaterial(1, m));
  EXPECT_EQ(m.diffuse(), LMX::Color(0, 1, 0));
  EXPECT_FALSE(model.getMaterial(4, m));
  EXPECT_FALSE(model.getMaterial(-1, m));
  model.setActiveLayer(1);
  EXPECT_EQ(model.activeLayer(), 1);

  model.recomputeBoundingBox();
  EXPECT_EQ(model.boundingBox().minExtent, Vector3Df(-10, -10, -10));
  EXPECT_EQ(model.boundingBox().maxExtent, Vector3Df(100, 50, 20));
  model.layerPtr(1)->setOn(true);
  model.recomputeBoundingBox();
  EXPECT_EQ(model.boundingBox().maxExtent, Vector3Df(6000, 6000, 6000));
  // Nothing visible keeps the box.
  model.layerPtr(0)->setOn(false);
  model.layerPtr(1)->setOn(false);
  model.recomputeBoundingBox();
  EXPECT_EQ(model.boundingBox().maxExtent, Vector3Df(6000, 6000, 6000));

  model.transparencyHandler()->initialize();
  EXPECT_TRUE(model.transparencyHandler()->parts().empty());
  (*model.getMaterialsPtr())[2].setOpacity(40);
  model.transparencyHandler()->initialize();
  EXPECT_EQ(model.transparencyHandler()->parts(), std::vector<int32_t>{2});
}

TEST(LmxModel, LineWorkLinesAndTheirVertices) {
  LMX::LineWork lw;
  *lw.getVerticesPtr() = {{0, {0, 0, 0}}, {1, {5, 0, 0}}};
  *lw.getLinesPtr() = {LMX::Line(0, 0, 1), LMX::Line(1, 1, 7)};
  LMX::Vertex a, b;
  EXPECT_TRUE(lw.getVerticesOfLine(0, a, b));
  EXPECT_EQ(b.coords(), Vector3Df(5, 0, 0));
  EXPECT_FALSE(lw.getVerticesOfLine(1, a, b));  // a vertex id out of range
  EXPECT_FALSE(lw.getVerticesOfLine(2, a, b));
}

TEST(LmxModel, WithoutACurrentContextNothingIsDrawnOrAsked) {
  LMX::Model model;
  lmxtest::addPart(model, lmxtest::boxPart({0, 0, 0}, {1, 1, 1}), LMX::Color(1, 0, 0));
  model.groundPlane()->setVisible(true);
  model.groundPlane()->setSide(10);
  model.draw(true, true);
  model.shadowHandler()->draw({LMX::Vector4Df(0, 0, 1, 0)}, true, true, true, true, true, false);
  EXPECT_EQ(model.shadowHandler()->rebuildCount(), 0);
  EXPECT_STREQ(LMX::HardwareSupport::openGLVersion(), "");
  EXPECT_FALSE(LMX::HardwareSupport::checkGLExtensionSupport("GL_NV_depth_clamp"));
  EXPECT_EQ(LMX::HardwareSupport::maxSupportedTextureSizeEstimate(), 0);
}

}  // namespace
