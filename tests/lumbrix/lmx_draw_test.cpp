// The core library drawing off screen, seen from above: materials on a lit
// box, render options, transparency, stencil shadows on the ground plane,
// and what the driver reports.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "lmx_scene.h"
#include "lumbrix/corelib/hardware_support.h"

namespace {

using lmxtest::near;

class LmxDraw : public lmxtest::LmxView {};

TEST_F(LmxDraw, TheLitTopOfABoxShowsItsDiffuseColourByRenderOption) {
  LMX::Model model;
  LMX::Part& box = lmxtest::addPart(model, lmxtest::boxPart({-400, -400, 0}, {400, 400, 400}), LMX::Color(0.8f, 0.2f, 0.4f));
  box.setEdgeColor(LMX::Color(0, 1, 0));
  box.setEdgeWidth(3);
  light(0, 0, 0, 1);
  const struct {
    int32_t option;
    bool faceFilled;  // a point of the top face off its diagonal
    bool diagonalFilled;
  } cases[] = {{LMX::Shaded, true, true}, {LMX::ShadedWithEdges, true, true}, {LMX::Wireframe, false, true}};
  for (const auto& c : cases) {
    box.setRenderOptions(c.option);
    clear();
    model.draw(true, true);
    const Frame img = frame();
    const QColor face = at(img, 200, -200), diagonal = at(img, 100, 100), outline = at(img, 0, 400);
    EXPECT_EQ(near(face, 204, 51, 102), c.faceFilled) << c.option << " " << face.name().toStdString();
    // Wireframe draws every triangle's sides, the hidden diagonal too, in
    // the material's colour; with edges on, the diagonal's edge flags are
    // off and only the face shows there.
    EXPECT_EQ(near(diagonal, 204, 51, 102), c.diagonalFilled) << c.option << " " << diagonal.name().toStdString();
    // The outline is a visible edge, drawn in the edge colour with edges on.
    EXPECT_EQ(outline == QColor(0, 255, 0), c.option == LMX::ShadedWithEdges) << c.option;
  }
}

TEST_F(LmxDraw, FacesOutsideTheVertexListAreNeverDrawn) {
  LMX::Model model;
  LMX::Part bad;
  bad.setVertices({{0, {-500, -500, 0}}, {1, {500, -500, 0}}, {2, {500, 500, 0}}});
  bad.setFaces({LMX::Face(0, 0, 1, 3), LMX::Face(1, 0, -2, 2), LMX::Face(2, 0, 1, 1 << 30)});
  lmxtest::addPart(model, bad, LMX::Color(1, 1, 1));
  lmxtest::addPart(model, LMX::Part(), LMX::Color(1, 1, 1));  // no vertices, no faces
  light(0, 0, 0, 1);
  model.draw(true, true);
  const Frame img = frame();
  for (size_t i = 0; i < img.rgba.size(); i += 4)
    ASSERT_TRUE(img.rgba[i] == 0 && img.rgba[i + 1] == 0 && img.rgba[i + 2] == 0) << "pixel " << i / 4;
}

TEST_F(LmxDraw, AHalfTransparentPartInFrontBlendsWhateverTheListOrder) {
  for (bool transparentFirst : {false, true}) {
    LMX::Model model;
    const LMX::Part front = lmxtest::quadPart(-500, -500, 500, 500, 100, true);
    const LMX::Part back = lmxtest::quadPart(-500, -500, 500, 500, 0, true);
    if (transparentFirst) lmxtest::addPart(model, front, LMX::Color(0, 0, 1, 0.5f), 50);
    lmxtest::addPart(model, back, LMX::Color(1, 0, 0));
    if (!transparentFirst) lmxtest::addPart(model, front, LMX::Color(0, 0, 1, 0.5f), 50);
    model.transparencyHandler()->initialize();
    light(0, 0, 0, 1);
    clear();
    model.draw(true, true);
    const QColor c = at(frame(), 0, 0);
    EXPECT_TRUE(near(c, 128, 0, 128)) << transparentFirst << " " << c.name().toStdString();
  }
}

// A 320-unit box (or a lone square at its top) on a ground plane, the sun
// in the south at 45 degrees: the ground 160 units north of the box lies in
// its shadow, the ground 160 units south does not.
TEST_F(LmxDraw, ClosedAndOpenCastersShadowTheGroundNorthOfThem) {
  const LMX::Vector4Df sun(0, -1, 1, 0);
  const struct {
    const char* caster;
    bool depthClamp, stencilWrap, twoSide;
  } cases[] = {
      {"box", true, true, true},        {"box", false, false, false}, {"box", true, true, false},
      {"square up", true, true, true},  {"square down", true, true, true}, {"square down", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caster) + (c.depthClamp ? " clamp" : "") + (c.stencilWrap ? " wrap" : "") +
                 (c.twoSide ? " two-sided" : ""));
    LMX::Model model;
    if (std::strcmp(c.caster, "box") == 0)
      lmxtest::addPart(model, lmxtest::boxPart({-160, -160, 0}, {160, 160, 320}), LMX::Color(0.5f, 0.5f, 0.5f));
    else
      lmxtest::addPart(model, lmxtest::quadPart(-160, -160, 160, 160, 320, c.caster[7] == 'u'),
                       LMX::Color(0.5f, 0.5f, 0.5f));
    LMX::GroundPlane* ground = model.groundPlane();
    ground->setVisible(true);
    ground->setSide(1800);
    ground->setCenter({0, 0, 0});
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    light(1, sun.x, sun.y, sun.z);

    clear();
    model.draw(true, true);
    Frame img = frame();
    EXPECT_EQ(at(img, 0, 320), at(img, 0, -320)) << "without shadows";
    const QColor lit = at(img, 0, -320);

    clear();
    LMX::ShadowHandler* shadows = model.shadowHandler();
    shadows->draw({sun}, true, true, c.depthClamp, c.stencilWrap, c.twoSide, false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    img = frame();
    const QColor north = at(img, 0, 320), south = at(img, 0, -320);
    EXPECT_LT(north.red() + 20, south.red()) << north.name().toStdString() << " " << south.name().toStdString();
    EXPECT_EQ(south, lit) << "the lit ground is drawn as without shadows";
    // Outside the shadow on the far sides, and on the caster's own top.
    EXPECT_EQ(at(img, -600, 320), lit);
    EXPECT_EQ(at(img, 600, 320), lit);

    // The volumes are kept from frame to frame until asked for again.
    const int32_t built = shadows->rebuildCount();
    clear();
    shadows->draw({sun}, false, true, c.depthClamp, c.stencilWrap, c.twoSide, false);
    EXPECT_EQ(shadows->rebuildCount(), built);
    EXPECT_TRUE(frame() == img);
    shadows->draw({sun}, true, true, c.depthClamp, c.stencilWrap, c.twoSide, false);
    EXPECT_EQ(shadows->rebuildCount(), built + 1);
  }
}

TEST_F(LmxDraw, WindingsAndLineWorksForTheDiagnosticView) {
  LMX::Model model;
  lmxtest::addPart(model, lmxtest::quadPart(-800, -800, -100, 800, 0, true), LMX::Color(1, 1, 1));
  lmxtest::addPart(model, lmxtest::quadPart(100, -800, 800, 800, 0, false), LMX::Color(1, 1, 1));
  for (const LMX::Part& p : model.parts()) p.drawFaceWindings();
  LMX::LineWork lw;
  *lw.getVerticesPtr() = {{0, {-900, 900, 10}}, {1, {900, 900, 10}}, {2, {-900, -900, 10}}, {3, {900, -900, 10}}};
  *lw.getLinesPtr() = {LMX::Line(0, 0, 1), LMX::Line(1, 2, 3), LMX::Line(2, 3, 99)};
  lw.setColor(LMX::Color(1, 1, 0));
  lw.setWeight(3);
  lw.draw(false);
  glColor3f(0, 1, 1);
  // A diagram keeps the colour its caller chose; only its own lines show.
  LMX::LineWork diagram = lw;
  diagram.getLinesPtr()->erase(diagram.getLinesPtr()->begin());
  model.shadowHandler()->draw2DShadowDiagram(diagram);
  const Frame img = frame();
  EXPECT_EQ(at(img, -400, 0), QColor(0, 0, 255)) << "front faces blue";
  EXPECT_EQ(at(img, 400, 0), QColor(255, 0, 0)) << "back faces red";
  EXPECT_EQ(at(img, 0, 900), QColor(255, 255, 0));
  EXPECT_EQ(at(img, 0, -900), QColor(0, 255, 255));
}

TEST_F(LmxDraw, NormalsShowAlongAndAgainstTheirDirection) {
  // A wall facing +x: seen from above its normals run along the x axis.
  LMX::Part wall;
  // Corners and centroids fall on pixel centres, away from their edges.
  wall.setVertices({{0, {0, -295, 0}}, {1, {0, 295, 0}}, {2, {0, 295, 300}}, {3, {0, -295, 300}}});
  wall.setFaces({LMX::Face(0, 0, 1, 2), LMX::Face(1, 0, 2, 3)});
  lmxtest::prepare(wall);
  const struct {
    bool positive, negative, atVertices;
    QColor east, west;  // 200 units either side, on a normal's line
  } cases[] = {
      {true, false, false, QColor(0, 255, 0), QColor(0, 0, 0)},
      {false, true, false, QColor(0, 0, 0), QColor(255, 0, 0)},
      {true, true, true, QColor(0, 255, 0), QColor(255, 0, 0)},
  };
  for (const auto& c : cases) {
    clear();
    wall.setDrawPositiveNormals(c.positive);
    wall.setDrawNegativeNormals(c.negative);
    wall.setDrawFaceNormals(!c.atVertices);
    wall.setDrawVertexNormals(c.atVertices);
    wall.drawFaceNormals(400);
    wall.drawVertexNormals(400);
    // Face normals start at the centroids, vertex normals at the corners.
    const float y = c.atVertices ? 295.0f : 295.0f / 3;
    const Frame img = frame();
    EXPECT_EQ(at(img, 200, y), c.east) << c.positive << c.negative << c.atVertices;
    EXPECT_EQ(at(img, -200, y), c.west) << c.positive << c.negative << c.atVertices;
  }
}

TEST_F(LmxDraw, TexturesFollowTheFaceCoordinatesAndTheMixSwitch) {
  // Two by two texels: red, green in the bottom row; blue, white above.
  const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  LMX::Part quad = lmxtest::quadPart(-800, -800, 800, 800, 0, true);
  std::vector<LMX::Face>& faces = *quad.getFacesPtr();
  faces[0].setTexCoords({0, 0}, {1, 0}, {1, 1});
  faces[1].setTexCoords({0, 0}, {1, 1}, {0, 1});
  light(0, 0, 0, 1);
  const struct {
    bool useTexture, mix;
    QColor bottomLeft, bottomRight, topLeft;
  } cases[] = {
      {true, false, QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)},
      {true, true, QColor(128, 0, 0), QColor(0, 128, 0), QColor(0, 0, 128)},  // times the grey diffuse
      {false, false, QColor(128, 128, 128), QColor(128, 128, 128), QColor(128, 128, 128)},
  };
  for (const auto& c : cases) {
    LMX::Model model;
    lmxtest::addPart(model, quad, LMX::Color(0.5f, 0.5f, 0.5f));
    LMX::Material& m = (*model.getMaterialsPtr())[0];
    m.setGLTextureName(name);
    m.setUseTexture(c.useTexture);
    m.setMixTextureWithColor(c.mix);
    clear();
    model.draw(true, true);
    const Frame img = frame();
    EXPECT_TRUE(near(at(img, -400, -400), c.bottomLeft.red(), c.bottomLeft.green(), c.bottomLeft.blue(), 2))
        << c.useTexture << c.mix << " " << at(img, -400, -400).name().toStdString();
    EXPECT_TRUE(near(at(img, 400, -400), c.bottomRight.red(), c.bottomRight.green(), c.bottomRight.blue(), 2))
        << c.useTexture << c.mix;
    EXPECT_TRUE(near(at(img, -400, 400), c.topLeft.red(), c.topLeft.green(), c.topLeft.blue(), 2))
        << c.useTexture << c.mix;
  }
  glDeleteTextures(1, &name);
}

TEST_F(LmxDraw, TheDriverReportsItselfAndItsLimits) {
  EXPECT_STRNE(LMX::HardwareSupport::openGLVersion(), "");
  EXPECT_STRNE(LMX::HardwareSupport::openGLRenderer(), "");
  EXPECT_STRNE(LMX::HardwareSupport::openGLVender(), "");
  const std::string list = LMX::HardwareSupport::supportedExtensions();
  const struct {
    const char* name;
    bool supported;
  } cases[] = {
      {"GL_NV_depth_clamp", true},  // Mesa lists the ARB form only
      {"GL_EXT_stencil_wrap", true},
      {"GL_EXT_stencil", false},    // a prefix of a listed name is not that name
      {"GL_no_such_thing", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LMX::HardwareSupport::checkGLExtensionSupport(c.name), c.supported) << c.name;
  EXPECT_FALSE(LMX::HardwareSupport::auxiliaryBufferSupport());
  EXPECT_EQ(LMX::HardwareSupport::maxAuxiliaryBuffers(), 0);
  EXPECT_GE(LMX::HardwareSupport::maxSupportedTextureSizeEstimate(), 512);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
