// Shading in the real window: the light markers a redraw draws over the
// drawing and that switching a light off erases, and a multi-view window
// switched to shaded from its popup showing the shaded box.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMenu>

#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "shading/settings/light_markers.h"
#include "database/shade_settings.h"
#include "shell/multi_view.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ShadingGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Shading.kvd"), nullptr);
    gridSnapOff();
  }
  // Pixels of the marker colour in a square around the pixel.
  static int MarkerPixels(const QImage& img, QPoint at, int half) {
    const QRgb want = ClrDisplayRGB(kGLMarkerColour);
    const QRgb rgb = qRgb(want & 0xFF, (want >> 8) & 0xFF, (want >> 16) & 0xFF);
    int n = 0;
    for (int y = at.y() - half; y <= at.y() + half; ++y)
      for (int x = at.x() - half; x <= at.x() + half; ++x)
        if (img.rect().contains(x, y) && (img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
    return n;
  }
  static void AddFace(std::vector<point> v, int32_t colour) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.color = colour;
    e.poly.nverts = static_cast<int32_t>(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
      e.poly.verts[k] = v[k];
      e.poly.edgeflags[k] = 1;
    }
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
};

TEST_F(ShadingGuiTest, ARedrawDrawsTheMarkerOfALightThatIsOnAndSwitchingItOffErasesIt) {
  GLLights lights;
  GLShadeSettings s;
  ReadGLShadeSettings(lights, s);
  SetGLShadeInt("glShowLts", 1);
  const point light = drawingAt(QPoint(300, 200));
  SetGLLightPos(3, light, false);
  SetGLLightOn(3, true, false);
  EXPECT_EQ(MarkerPixels(screen(), pixelOf(light), 20), 0) << "nothing before a redraw";

  wheel(QPoint(200, 150), 1);  // a zoom redraws the whole drawing
  settle();
  const QPoint at = pixelOf(light);
  const QImage shown = screen();
  EXPECT_GT(MarkerPixels(shown, at, 17), 30);
  EXPECT_EQ(MarkerPixels(shown, at, 4) > 0, true) << "the glyph 3 in the middle";

  SetGLLightOn(3, false, true);
  settle();
  EXPECT_EQ(MarkerPixels(screen(), at, 17), 0);

  // Off, the next redraw draws none either.
  wheel(QPoint(200, 150), -1);
  settle();
  EXPECT_EQ(MarkerPixels(screen(), pixelOf(light), 17), 0);
}

TEST_F(ShadingGuiTest, AMultiViewWindowSwitchedToShadedShowsTheShadedBox) {
  const point lo = drawingAt(QPoint(150, 200)), hi = drawingAt(QPoint(250, 100));
  const double z = (hi.x - lo.x) / 2;
  AddFace({{lo.x, lo.y, z}, {hi.x, lo.y, z}, {hi.x, hi.y, z}, {lo.x, hi.y, z}}, 1);
  AddFace({{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, lo.y, z}, {lo.x, lo.y, z}}, 1);
  TMViewClass* views = MultiViews();
  ASSERT_NE(views, nullptr);
  views->Window(2)->setFloating(true);
  views->ShowWindow(2, true);
  QWidget* b = views->PaintBox(2);
  b->resize(160, 120);
  settle();
  QTest::mouseClick(b, Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 30));  // store the current view
  settle();
  views->PreparePopup(2);
  QAction* shaded = views->Popup()->findChild<QAction*>(QStringLiteral("mvShaded"));
  ASSERT_NE(shaded, nullptr);
  shaded->trigger();
  settle();
  const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int red = 0, other = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) > 60 && qGreen(c) < 30 && qBlue(c) < 30) ++red;
      else ++other;
    }
  EXPECT_GT(red, 100) << "the lit top of the box";
  EXPECT_GT(other, 100) << "the background around it";
}

}  // namespace
}  // namespace krvn::test
