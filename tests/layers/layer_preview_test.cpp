// The layer preview draws a layer or a layer file onto an image of its own,
// fitted to the layer's extents and the fill percentage; files that are not
// layer files are refused before they are read.

#include <QtGui/QColor>

#include "commands/layer_preview.h"
#include "commands/layer_preview_settings.h"
#include "layers_fixture.h"
#include "layers_symbols/layer_files.h"

namespace krvn::test {
namespace {

class LayerPreviewTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    MessageTexts({{kMsgLayerFileExt, ".klf"}});
    // A square outline of 100 units.
    square = AddLayer("Square");
    const point corners[] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    for (int i = 0; i < 4; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = corners[i];
      e.line.p2 = corners[(i + 1) % 4];
      AddEntity(e, square);
    }
  }
  // The box of the pixels that are not background.
  static QRect Ink(const QImage& image) {
    QRect box;
    const QRgb bg = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != bg) box = box.united(QRect(x, y, 1, 1));
    return box;
  }
  lgl_addr square;
};

TEST_F(LayerPreviewTest, FillPercentageFiftyDrawsTheLayerInTheMiddleHalf) {
  QImage full, half;
  ASSERT_EQ(LyrPreview(square, 100, 200, 200, full), 0);
  ASSERT_EQ(LyrPreview(square, 50, 200, 200, half), 0);
  const QRect f = Ink(full), h = Ink(half);
  EXPECT_GE(f.width(), 190);
  EXPECT_NEAR(h.width(), 100, 4);
  EXPECT_NEAR(h.height(), 100, 4);
  EXPECT_NEAR(h.center().x(), 100, 3);
  EXPECT_NEAR(h.center().y(), 100, 3);
}

TEST_F(LayerPreviewTest, EmptyLayersAndFilesSayWhyNothingIsDrawn) {
  QImage image;
  EXPECT_EQ(LyrPreview(AddLayer("Empty"), 100, 50, 50, image), kMsgPreviewEmptyLayer);
  ASSERT_EQ(WriteLayerFile(Find("Empty"), path("empty.klf")), kLayerFileWritten);
  EXPECT_EQ(LyrFilePreview(path("empty.klf"), 100, 50, 50, image), kMsgPreviewEmptyFile);
  ASSERT_EQ(WriteLayerFile(square, path("square.klf")), kLayerFileWritten);
  ASSERT_EQ(LyrFilePreview(path("square.klf"), 100, 200, 200, image), 0);
  EXPECT_GE(Ink(image).width(), 190);
}

TEST_F(LayerPreviewTest, AFileOfPagesThatIsNoLayerFileIsNotOpened) {
  // The right length is not enough: the signature decides.
  writeFile("pages.klf", std::string(3 * 8192, '\0'));
  writeFile("short.klf", std::string(100, 'x'));
  QImage image;
  for (const char* name : {"pages.klf", "short.klf", "missing.klf"}) {
    EXPECT_EQ(LyrFilePreview(path(name), 100, 50, 50, image), kMsgPreviewNotOpened) << name;
    EXPECT_TRUE(HasError(kMsgPreviewNotOpened)) << name;
  }
}

TEST_F(LayerPreviewTest, TheShowCommandWalksTheLayersAndLeavesTheDrawingAlone) {
  Stop();
  const std::string before = Drawing();
  menu_enter(kMenuShowLayer);
  EXPECT_EQ(SvLyrPreviewFill(), 100.0) << "a fill of zero starts at 100";
  FnKey(6);  // use the fill percentage
  for (const char* refused : {"150", "0"}) {
    FnKey(7);
    TypeInField(refused);
    EXPECT_EQ(SvLyrPreviewFill(), 100.0) << refused;
  }
  FnKey(7);
  TypeInField("50");
  EXPECT_EQ(SvLyrPreviewFill(), 50.0);
  FnKey(1);
  Enter("");  // nothing shown yet: nothing to walk on to
  EXPECT_FALSE(HasError(kMsgPreviewEmptyLayer));
  Enter("Square");
  EXPECT_FALSE(HasError(kMsgPreviewEmptyLayer));
  Enter("");  // the layer after the last is the first, which is empty
  EXPECT_TRUE(HasError(kMsgPreviewEmptyLayer));
  Exit();
  Exit();
  EXPECT_NE(Menu(), kMenuShowLayer);
  EXPECT_EQ(Drawing(), before);
}

TEST_F(LayerPreviewTest, ZoomToBoxTakesTheFirstScaleOfTheListAtWhichTheBoxFits) {
  pixel_window = PixelWindowRec{0, 0, 400, 300};
  view_window_set(-5, -5, 35, 25);
  SetSavevarScaleCount(3);
  ScaleTable.factors[0] = 10;  // pixels per unit
  ScaleTable.factors[1] = 2;
  ScaleTable.factors[2] = 0.5;
  ScaleTable.currentIndex = 1;
  ScaleTable.currentFactor = 10;
  struct Case {
    bool freeZoom;
    point hi;
    bool fits;
    int32_t index;
  };
  const Case cases[] = {
      {false, {30, 20, 0}, true, 1},    // 300 x 200 pixels at the first entry
      {false, {100, 100, 0}, true, 2},  // too high at 10, 200 x 200 at 2
      {false, {1000, 10, 0}, false, 0}, // 500 pixels wide even at 0.5
      {true, {1000, 10, 0}, true, 0},   // free zoom fits anything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hi.x);
    SetSvFreeZoom(c.freeZoom);
    sink.writes.clear();
    const point lo0 = view_window.min, hi0 = view_window.max;
    SavedViewValues saved;
    int32_t index = -1;
    ASSERT_EQ(ZoomToBox(point{0, 0, 0}, c.hi, saved, index), c.fits);
    const point lo = view_window.min, hi = view_window.max;
    if (c.fits) {
      EXPECT_LE(lo.x, 1e-9);
      EXPECT_LE(lo.y, 1e-9);
      EXPECT_GE(hi.x, c.hi.x - 1e-9);
      EXPECT_GE(hi.y, c.hi.y - 1e-9);
      if (!c.freeZoom) {
        EXPECT_EQ(index, c.index);
        EXPECT_NEAR((lo.x + hi.x) / 2, c.hi.x / 2, 1e-9) << "centred on the box";
        EXPECT_NEAR(hi.x - lo.x, 400 / ScaleEntryFactor(c.index), 1e-9);
      }
    } else {
      EXPECT_TRUE(HasError(kMsgNoScaleFits));
      EXPECT_EQ(lo.x, lo0.x);
      EXPECT_EQ(hi.y, hi0.y);
    }
    RestoreViewValues(saved);
    const point back = view_window.max;
    EXPECT_EQ(back.x, hi0.x);
    EXPECT_EQ(int32_t{ScaleTable.currentIndex}, 1);
  }
  SetSvFreeZoom(false);
}

}  // namespace
}  // namespace krvn::test
