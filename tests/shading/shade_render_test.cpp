// The shade renderer off screen: a red box seen from above under the sun,
// the hidden-line mode, anti-aliasing, and the palette put back after a run.
#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "shading/glshade/shade_gl.h"
#include "database/shade_settings.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "shade_offscreen.h"

namespace krvn::test {
namespace {

class ShadeRenderTest : public ShadeOffscreenTest {
 protected:
  void SetUp() override {
    ShadeOffscreenTest::SetUp();
    if (HasFatalFailure()) return;
    PaletteSetRGB(1, 0x0000FF);  // palette colour 1 is red
    AddBox(30.2, 70.2, 0, 50, 1);  // edges between pixel centres
    // The settings exist before a case changes them, as after any reader.
    GLLights lights;
    GLShadeSettings settings;
    ReadGLShadeSettings(lights, settings);
  }
  static void SetMisc(void (*change)(GLMiscRec&)) {
    AtrRecord a;
    GLMiscRec m;
    ReadGLMiscAttr(a, m);
    change(m);
    WriteGLMisc(a, m);
  }
};

bool Near(QRgb c, int r, int g, int b, int tol) {
  return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol && std::abs(qBlue(c) - b) <= tol;
}
bool Background(QRgb c) { return Near(c, 153, 204, 204, 2); }
bool Reddish(QRgb c) { return qRed(c) > 60 && qGreen(c) < 20 && qBlue(c) < 20; }

TEST_F(ShadeRenderTest, RedBoxFromAboveIsShadedRedOnTheBackground) {
  const QImage img = Shade();
  ASSERT_EQ(img.size(), QSize(kSize, kSize));
  // The box covers pixels 60..139 both ways; the top face is lit.
  for (const QPoint p : {QPoint(100, 100), QPoint(65, 70), QPoint(134, 135)})
    EXPECT_TRUE(Reddish(img.pixel(p))) << p.x() << "," << p.y() << " " << std::hex << img.pixel(p);
  for (const QPoint p : {QPoint(5, 5), QPoint(194, 10), QPoint(30, 180), QPoint(150, 100)})
    EXPECT_TRUE(Background(img.pixel(p))) << p.x() << "," << p.y() << " " << std::hex << img.pixel(p);
  // The palette is what it was before the run.
  EXPECT_EQ(Palette[1].red, 255);
}

TEST_F(ShadeRenderTest, SunOffLeavesOnlyAmbientLight) {
  const QRgb lit = Shade().pixel(100, 100);
  SetGLShadeInt("glSunOn", 0);
  const QRgb ambient = Shade().pixel(100, 100);
  EXPECT_LT(qRed(ambient), qRed(lit));
  EXPECT_GT(qRed(ambient), 0);
}

TEST_F(ShadeRenderTest, HiddenLineModeDrawsOnlyTheEdges) {
  SetGLShadeInt("glEdgTyp", 2);
  const QImage img = Shade();
  ASSERT_FALSE(img.isNull());
  EXPECT_TRUE(Background(img.pixel(100, 100))) << std::hex << img.pixel(100, 100);
  // An edge of the top face crosses row 100 at column 60 (or its neighbour).
  int edge = 0;
  for (int x = 57; x <= 63; ++x)
    if (!Background(img.pixel(x, 100))) ++edge;
  EXPECT_GE(edge, 1);
  EXPECT_LE(edge, 4);
}

TEST_F(ShadeRenderTest, AntiAliasingMixesTheOutlinePixels) {
  const QImage plain = Shade();
  SetMisc([](GLMiscRec& m) { m.antiAlias = 1; });
  const QImage smooth = Shade();
  ASSERT_FALSE(smooth.isNull());
  const QRgb inside = plain.pixel(100, 100);
  EXPECT_TRUE(Near(smooth.pixel(100, 100), qRed(inside), qGreen(inside), qBlue(inside), 3));
  EXPECT_TRUE(Background(smooth.pixel(5, 5)));
  auto mixed = [&](QRgb c) {
    return !Near(c, qRed(inside), qGreen(inside), qBlue(inside), 6) && !Background(c) && qGreen(c) > 10 &&
           qGreen(c) < 195;
  };
  int plainMixed = 0, smoothMixed = 0;
  for (int y = 70; y < 130; ++y)
    for (int x = 56; x <= 64; ++x) {
      plainMixed += mixed(plain.pixel(x, y));
      smoothMixed += mixed(smooth.pixel(x, y));
    }
  EXPECT_EQ(plainMixed, 0);
  EXPECT_GT(smoothMixed, 30);
}

TEST_F(ShadeRenderTest, TheImageHasItsTopRowFirstWithAndWithoutAntiAliasing) {
  // A square near the top left corner of the view, nothing at its mirror
  // image below.
  AddFace({{5, 75, 60}, {25, 75, 60}, {25, 95, 60}, {5, 95, 60}}, 1);
  for (const bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "anti-aliased" : "plain");
    SetMisc(smooth ? [](GLMiscRec& m) { m.antiAlias = 1; } : [](GLMiscRec& m) { m.antiAlias = 0; });
    const QImage img = Shade();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(Reddish(img.pixel(30, 30))) << std::hex << img.pixel(30, 30);
    EXPECT_TRUE(Background(img.pixel(30, 170))) << std::hex << img.pixel(30, 170);
  }
}

TEST_F(ShadeRenderTest, TheClipCubeCutsAtItsHeightsUnlessTheViewIgnoresThem) {
  // The cube ends at z 20, below the box's top face at 50; seen from above
  // only that face covers the box's middle.
  SetSvClipCubeOn(true);
  SetSvClipCubeMin(point{-1000, -1000, 0});
  SetSvClipCubeMax(point{1000, 1000, 20});
  for (bool ignoreHeights : {false, true}) {
    SetSvViewDisplay(ignoreHeights);
    const QImage img = Shade();
    ASSERT_FALSE(img.isNull());
    if (ignoreHeights)
      EXPECT_TRUE(Reddish(img.pixel(100, 100))) << std::hex << img.pixel(100, 100);
    else
      EXPECT_TRUE(Background(img.pixel(100, 100))) << std::hex << img.pixel(100, 100);
    // The cube keeps its heights; the busy cursor is gone.
    EXPECT_EQ(SvClipCubeMin().z, 0);
    EXPECT_EQ(SvClipCubeMax().z, 20);
    EXPECT_TRUE(IsDefaultCursor());
  }
}

TEST_F(ShadeRenderTest, ThePaletteIsPutBackWhenTheContextIsReleased) {
  const TPaletteEntry before = Palette[1];
  {
    TShadeGL s(16, 1, 16);
    ASSERT_TRUE(s.contextReady);
    s.Gather(1);
  }
  EXPECT_EQ(std::memcmp(&Palette[1], &before, sizeof before), 0);
}

}  // namespace
}  // namespace krvn::test
