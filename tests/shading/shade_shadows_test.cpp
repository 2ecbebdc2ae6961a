// Planar shadows: the side and clipping geometry of the pass, the matrix
// that flattens casters onto a receiving plane, and a floor marked as a
// receiver under a cube lit by a shadow-casting light, rendered off screen.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/view_window.h"
#include "shading/glshade/shade_gl.h"
#include "shading/settings/light_markers.h"
#include "database/shade_settings.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "shade_offscreen.h"

namespace krvn::test {
namespace {

constexpr double kFloor[4] = {0, 0, 1, 0};  // z = 0

TEST(ShadeShadowGeometry, TheSideOfAPointIsJudgedAlongZWithATenthOfAUnitOfPlay) {
  struct Case {
    point p;
    double plane[4];
    int32_t side;
  } cases[] = {
      {{5, 5, 1}, {0, 0, 1, 0}, 1},
      {{5, 5, -1}, {0, 0, 1, 0}, -1},
      {{5, 5, 0.09}, {0, 0, 1, 0}, 0},
      {{5, 5, -0.09}, {0, 0, 1, 0}, 0},
      {{0, 0, 3}, {0, 0, 2, -4}, 1},    // z = 2, the point above
      {{10, 0, 0}, {-1, 0, 1, 0}, -1},  // z = x: the point lies under it
      {{5, 5, 100}, {1, 0, 0, -3}, 0},  // vertical planes take no shadows
  };
  for (const Case& c : cases) EXPECT_EQ(LightSide(c.p, c.plane), c.side) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(ShadeShadowGeometry, ALineMeetsThePlaneUnlessItRunsParallel) {
  point at;
  ASSERT_TRUE(SegPlaneIntersect(point{2, 4, 6}, point{2, 4, -2}, kFloor, at));
  EXPECT_DOUBLE_EQ(at.x, 2);
  EXPECT_DOUBLE_EQ(at.y, 4);
  EXPECT_DOUBLE_EQ(at.z, 0);
  // The whole line, not only the segment: beyond q.
  ASSERT_TRUE(SegPlaneIntersect(point{0, 0, 4}, point{1, 0, 2}, kFloor, at));
  EXPECT_DOUBLE_EQ(at.x, 2);
  EXPECT_FALSE(SegPlaneIntersect(point{0, 0, 1}, point{5, 3, 1}, kFloor, at));
}

GlFacet Facet(std::vector<point> v) {
  GlFacet f{};
  f.count = static_cast<int32_t>(v.size());
  for (size_t k = 0; k < v.size(); ++k) {
    f.vertices[k] = v[k];
    f.edgeVisible[k] = static_cast<uint8_t>(k + 1);
  }
  return f;
}

TEST(ShadeShadowGeometry, AFacetIsCutToTheLightsSideOfTheReceivingPlane) {
  const GlFacet crossing = Facet({{0, 0, -1}, {4, 0, -1}, {4, 0, 1}, {0, 0, 1}});
  GlFacet above = crossing;
  ASSERT_TRUE(ClipFacetToSide(1, kFloor, above));
  ASSERT_EQ(above.count, 4);
  const point wantAbove[4] = {{4, 0, 0}, {4, 0, 1}, {0, 0, 1}, {0, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(above.vertices[k].x, wantAbove[k].x, 1e-12) << k;
    EXPECT_NEAR(above.vertices[k].z, wantAbove[k].z, 1e-12) << k;
  }
  EXPECT_EQ(above.edgeVisible[0], 1) << "edge bytes stay as they were";

  GlFacet below = crossing;
  ASSERT_TRUE(ClipFacetToSide(-1, kFloor, below));
  ASSERT_EQ(below.count, 4);
  EXPECT_NEAR(below.vertices[0].z, -1, 1e-12);
  EXPECT_NEAR(below.vertices[2].z, 0, 1e-12);

  // Wholly on the far side: nothing; wholly on the near side: unchanged.
  GlFacet under = Facet({{0, 0, -2}, {1, 0, -2}, {1, 1, -3}});
  EXPECT_FALSE(ClipFacetToSide(1, kFloor, under));
  GlFacet over = Facet({{0, 0, 2}, {1, 0, 2}, {1, 1, 3}});
  EXPECT_TRUE(ClipFacetToSide(1, kFloor, over));
  EXPECT_EQ(over.count, 3);
  EXPECT_EQ(over.vertices[2].z, 3);

  // A hexagon cut across one corner gains a corner; the record keeps six.
  GlFacet hex = Facet({{0, 0, 1}, {2, 0, 1}, {3, 1, 1}, {3, 2, -1}, {2, 3, 1}, {0, 3, 1}});
  ASSERT_TRUE(ClipFacetToSide(1, kFloor, hex));
  EXPECT_EQ(hex.count, 6);
}

TEST(ShadeShadowGeometry, TheShadowMatrixFlattensPointsOntoThePlaneAlongTheLightsRays) {
  struct Case {
    point normal, first, light, p, want;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 0}, {0, 0, 10}, {1, 1, 5}, {2, 2, 0}},
      {{0, 0, 1}, {7, 3, 2}, {10, 0, 12}, {10, 5, 7}, {10, 10, 2}},
      {{1, 0, 0}, {5, 0, 0}, {0, 0, 0}, {1, 2, 3}, {5, 10, 15}},
  };
  for (const Case& c : cases) {
    double m[16];
    ShadowMatrix(c.normal, c.first, c.light, m);
    const double v[4] = {c.p.x, c.p.y, c.p.z, 1};
    double out[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) out[i] += m[j * 4 + i] * v[j];
    ASSERT_NE(out[3], 0);
    EXPECT_NEAR(out[0] / out[3], c.want.x, 1e-9);
    EXPECT_NEAR(out[1] / out[3], c.want.y, 1e-9);
    EXPECT_NEAR(out[2] / out[3], c.want.z, 1e-9);
  }
  // Element k: s - L_i P_j on the diagonal, -L_i P_j elsewhere (i = k mod 4).
  double m[16];
  ShadowMatrix(point{0, 0, 1}, point{0, 0, 0}, point{1, 2, 3}, m);
  const double want[16] = {3, 0, 0, 0, 0, 3, 0, 0, -1, -2, 0, -1, 0, 0, 0, 3};
  for (int k = 0; k < 16; ++k) EXPECT_DOUBLE_EQ(m[k], want[k]) << k;
}

// A top view of the square 0..100: a white floor at z 0 and a red cube
// 40..60 from z 30 to 50 above it; light 1 at (0, 50, 300) throws the
// cube's shadow to the floor's part from x 60 to about 72.
class ShadeShadowRenderTest : public ShadeOffscreenTest {
 protected:
  void SetUp() override {
    ShadeOffscreenTest::SetUp();
    if (HasFatalFailure()) return;
    PaletteSetRGB(1, 0x0000FF);
    PaletteSetRGB(2, 0xFFFFFF);
    GLLights lights;
    GLShadeSettings settings;
    ReadGLShadeSettings(lights, settings);
    floor = AddFace({{5, 5, 0}, {95, 5, 0}, {95, 95, 0}, {5, 95, 0}}, 2);
    SetEntReceivesShadows(floor, true);
    AddBox(40, 60, 30, 50, 1);
    SetGLLightPos(1, point{0, 50, 300}, false);
    SetGLLightColor(1, 0xFFFFFF);
    SetGLLightOn(1, true, false);
    SetGLLightShadow(1, true);
    AtrRecord a;
    GLMiscRec m;
    ReadGLMiscAttr(a, m);
    m.shadows = 1;
    WriteGLMisc(a, m);
  }
  static int Brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }
  // Pixels of drawing points: two pixels to the unit, y up.
  static QPoint At(double x, double y) { return QPoint(static_cast<int>(x * 2), static_cast<int>((100 - y) * 2)); }
  EntRecord floor;
};

TEST_F(ShadeShadowRenderTest, TheFloorIsDarkerUnderTheCubeThanBesideItAndEvenWithTheLightOff) {
  const QImage img = Shade();
  ASSERT_FALSE(img.isNull());
  const QRgb shadow = img.pixel(At(66, 50)), beside = img.pixel(At(85, 50)), side = img.pixel(At(66, 85));
  EXPECT_LT(Brightness(shadow) + 60, Brightness(beside)) << std::hex << shadow << " " << beside;
  EXPECT_LT(Brightness(shadow) + 60, Brightness(side)) << std::hex << shadow << " " << side;
  // The cube itself is drawn as a caster (red), not darkened.
  EXPECT_GT(qRed(img.pixel(At(50, 50))), 60);
  EXPECT_LT(qGreen(img.pixel(At(50, 50))), 20);

  SetGLLightOn(1, false, false);
  const QImage off = Shade();
  ASSERT_FALSE(off.isNull());
  EXPECT_EQ(off.pixel(At(66, 50)), off.pixel(At(85, 50)));
  EXPECT_EQ(off.pixel(At(66, 50)), off.pixel(At(66, 85)));
}

TEST_F(ShadeShadowRenderTest, NoShadowsWithoutTheSwitchOrWithoutACastingLightOrForALightOnThePlane) {
  const auto even = [&] {
    const QImage img = Shade();
    return !img.isNull() && std::abs(Brightness(img.pixel(At(66, 50))) - Brightness(img.pixel(At(66, 85)))) < 25;
  };
  SetGLLightShadow(1, false);
  EXPECT_TRUE(even()) << "the light casts none";
  SetGLLightShadow(1, true);
  SetGLLightPos(1, point{0, 50, 0.05}, false);
  EXPECT_TRUE(even()) << "a light within a tenth of the floor's plane";
  SetGLLightPos(1, point{0, 50, 300}, false);
  AtrRecord a;
  GLMiscRec m;
  ReadGLMiscAttr(a, m);
  m.shadows = 0;
  WriteGLMisc(a, m);
  EXPECT_TRUE(even()) << "shadow casting switched off";
}

TEST_F(ShadeShadowRenderTest, ShadowsHoldUnderAntiAliasing) {
  AtrRecord a;
  GLMiscRec m;
  ReadGLMiscAttr(a, m);
  m.antiAlias = 1;
  WriteGLMisc(a, m);
  const QImage img = Shade();
  ASSERT_FALSE(img.isNull());
  EXPECT_LT(Brightness(img.pixel(At(66, 50))) + 60, Brightness(img.pixel(At(85, 50))));
}

}  // namespace
}  // namespace krvn::test
