// The off-screen shade renderer's fixture: a top view of the square 0..100
// rendered at two pixels to the unit, with faces and boxes of polygons.
#pragma once

#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <cstdint>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/view_window.h"
#include "shading/glshade/shade_gl.h"
#include "database/shade_settings.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {

class ShadeOffscreenTest : public DrawingTest {
 protected:
  static constexpr int kSize = 200;

  void SetUp() override {
    EnsureApplication();
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
    // A top view of the square 0..100 in both directions.
    setident(CurMat);
    ScreenBox.left = 0;
    ScreenBox.right = 100;
    ScreenBox.bottom = 0;
    ScreenBox.top = 100;
    SetSvViewMode(0);
    SetSvClipCubeOn(false);
  }
  EntRecord AddFace(std::vector<point> v, int32_t colour) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.color = colour;
    e.poly.nverts = static_cast<int32_t>(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
      e.poly.verts[k] = v[k];
      e.poly.edgeflags[k] = 1;
    }
    AddEntity(e, layer.addr);
    return e;
  }
  void AddBox(double lo, double hi, double z0, double z1, int32_t colour) {
    AddFace({{lo, lo, z1}, {hi, lo, z1}, {hi, hi, z1}, {lo, hi, z1}}, colour);
    AddFace({{lo, lo, z0}, {hi, lo, z0}, {hi, lo, z1}, {lo, lo, z1}}, colour);
    AddFace({{hi, lo, z0}, {hi, hi, z0}, {hi, hi, z1}, {hi, lo, z1}}, colour);
    AddFace({{hi, hi, z0}, {lo, hi, z0}, {lo, hi, z1}, {hi, hi, z1}}, colour);
    AddFace({{lo, hi, z0}, {lo, lo, z0}, {lo, lo, z1}, {lo, hi, z1}}, colour);
  }
  // The drawing as the renderer shows it; a null image when no context came.
  QImage Shade() {
    GLLights lights;
    GLShadeSettings settings;
    ReadGLShadeSettings(lights, settings);
    TShadeGL s(kSize, 2, kSize);
    EXPECT_TRUE(s.contextReady) << "no OpenGL context";
    if (!s.contextReady) return QImage();
    s.Gather(1);
    s.Render(lights, settings);
    QImage out = s.Image();
    s.ReleaseContext();
    return out;
  }
  LyrRecord layer;
};

}  // namespace krvn::test
