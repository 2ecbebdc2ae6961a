// Image fills: loading and refusing image files (16 bits per pixel,
// truncated, not an image), the cache and its size limits, the frame and
// band arithmetic, the file found beside the drawing, and an image painted
// into a filled polyline (pixels).
#include "display/fill_images.h"

#include <QtCore/QBuffer>
#include <cmath>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/upcalls.h"
#include "display/raster_images.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display_list_fixture.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {
namespace {

// A new drawing's display switches: fills, images and knock-out areas shown.
void ShowFills() {
  SetSavevarFillsShown(true);
  SetSavevarImageFillsShown(true);
  Savevar.SetFlag(1948, true);
}

using platform::DevicePixel;
using test::kWhite;

constexpr uint32_t kGreen = 0x00ff00;

std::string Png(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A 2 x 2 BMP of 16 bits per pixel.
std::string Bmp16() {
  std::string b(62, '\0');
  auto put16 = [&](size_t at, int v) {
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>((v >> 8) & 0xff);
  };
  auto put32 = [&](size_t at, int v) {
    put16(at, v & 0xffff);
    put16(at + 2, (v >> 16) & 0xffff);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 62);
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  put16(26, 1);
  put16(28, 16);
  put32(34, 8);
  for (size_t i = 54; i < 62; ++i) b[i] = '\x1f';
  return b;
}

class Beside final : public ShellHooks {
 public:
  bool DrawingFolder(std::string& f, bool& packed) override {
    f = folder;
    packed = false;
    return true;
  }
  std::string folder;
};

class FillImagesTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    DisplayListTest::SetUp();
    ShowFills();
    img_cache_clear();
  }
  void TearDown() override {
    img_cache_clear();
    DisplayListTest::TearDown();
  }
  std::vector<int> Errors() const { return sink.numbers(platform::Panel::Error); }
};

TEST_F(FillImagesTest, ImagesThatCannotBeShownAreRefusedWithTheirMessageAndNeverCached) {
  writeFile("img/sixteen.bmp", Bmp16());
  const std::string good = Png(8, 8, qRgb(0, 255, 0));
  writeFile("img/cut.png", good.substr(0, good.size() / 2));
  writeFile("img/text.png", "this is no picture at all");
  const struct {
    const char* file;
    int message;
  } cases[] = {{"img/sixteen.bmp", kMsgImage16Bit}, {"img/cut.png", kMsgImageUnreadable},
               {"img/text.png", kMsgImageUnreadable}};
  for (const auto& k : cases) {
    sink.writes.clear();
    QImage dib;
    EXPECT_FALSE(img_load_cached(path(k.file), dib, true, 0.000001, 100)) << k.file;
    EXPECT_TRUE(dib.isNull()) << k.file;
    ASSERT_FALSE(Errors().empty()) << k.file;
    EXPECT_EQ(Errors().back(), k.message) << k.file;
    EXPECT_EQ(img_cache_count(), 0) << k.file;
  }
  // A missing file says nothing: its outline stands in for it.
  sink.writes.clear();
  QImage dib;
  EXPECT_FALSE(img_load_cached(path("img/missing.png"), dib, true, 0.000001, 100));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(FillImagesTest, ImagesAreCachedOnlyWithinTheSizeLimits) {
  const struct {
    double mib;
    bool cached;
  } sizes[] = {{0.0005, false}, {0.001, true}, {100, true}, {100.5, false}};
  for (const auto& s : sizes)
    EXPECT_EQ(img_cache_fits(std::llround(s.mib * 1048576), 0.001, 100), s.cached) << s.mib;
  EXPECT_FALSE(img_cache_fits(1000, 0, 100)) << "a lower limit of 0 caches nothing";

  writeFile("img/small.png", Png(40, 40, qRgb(0, 255, 0)));
  QImage dib;
  ASSERT_TRUE(img_load_cached(path("img/small.png"), dib, true, 0.001, 100));
  EXPECT_EQ(dib.size(), QSize(40, 40));
  EXPECT_TRUE(img_cached(path("img/small.png")));
  img_cache_drop_window();
  EXPECT_EQ(img_cache_count(), 0);
  ASSERT_TRUE(img_load_cached(path("img/small.png"), dib, true, 1, 100));
  EXPECT_EQ(img_cache_count(), 0) << "6 KiB is below 1 MiB";
}

TEST_F(FillImagesTest, KindsQtDoesNotReadAreReadThroughTheRasterReader) {
  QImage image(12, 8, QImage::Format_RGB32);
  image.fill(qRgb(0, 255, 0));
  writeFile("img/readme.txt", "the folder");
  for (const char* file : {"img/green.pcx", "img/green.tga"}) {
    ASSERT_TRUE(WriteRasterFile(image, path(file), RasterWriteOptions{})) << file;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(img_size(path(file), w, h)) << file;
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 8);
    QImage dib;
    ASSERT_TRUE(img_load_cached(path(file), dib, false, 0, 100)) << file;
    EXPECT_EQ(dib.size(), QSize(12, 8)) << file;
    EXPECT_EQ(dib.pixelColor(6, 4), QColor(0, 255, 0)) << file;
  }
}

TEST_F(FillImagesTest, AnImageMovedBesideTheDrawingIsFoundThere) {
  writeFile("drawings/wall.png", Png(4, 4, qRgb(0, 255, 0)));
  Beside hooks;
  hooks.folder = path("drawings/");
  ShellHooks* old = SetShellHooks(&hooks);
  std::string name = "C:\\gone\\WALL.png";
  EXPECT_TRUE(ImgFileExists(name));
  EXPECT_EQ(name, path("drawings/") + "WALL.png");
  std::string missing = "C:\\gone\\none.png";
  EXPECT_FALSE(ImgFileExists(missing));
  EXPECT_EQ(missing, "C:\\gone\\none.png");
  SetShellHooks(old);
}

TEST_F(FillImagesTest, FramesGrowToTheImagesAspectAndBandsSplitLargeImages) {
  ImgFrame f{0, 0, 200, 100};
  img_fit_aspect(400, 400, f);
  EXPECT_DOUBLE_EQ(f.x2 - f.x1, 200);
  EXPECT_DOUBLE_EQ(f.y2 - f.y1, 200);
  ImgFrame same{0, 0, 200, 100};
  img_fit_aspect(400, 200, same);
  EXPECT_DOUBLE_EQ(same.y2, 100);

  EXPECT_EQ(img_bands(4000, 1000, false, 52428800), (std::vector<int32_t>{1048, 1048, 1048, 856}));
  EXPECT_EQ(img_bands(4000, 1000, true, 52428800), (std::vector<int32_t>{4000}));
  EXPECT_EQ(img_bands(2000, 1000, false, 52428800), (std::vector<int32_t>{2000}));
  EXPECT_EQ(img_bands(3, 2000000, false, 52428800), (std::vector<int32_t>{1, 1, 1})) << "at least one row";

  int32_t l = 0, t = 0, w = 0, h = 0;
  EXPECT_TRUE(img_src_rect(100, 50, ImgFrame{0, 10, 20, 0}, ImgFrame{5, 10, 15, 5}, l, t, w, h));
  EXPECT_EQ(l, 25);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 25);
  EXPECT_FALSE(img_src_rect(100, 50, ImgFrame{0, 0, 0, 10}, ImgFrame{0, 0, 1, 1}, l, t, w, h));
}

TEST_F(FillImagesTest, AnImageIsPaintedInsideThePolylineOnly) {
  writeFile("img/green.png", Png(32, 16, qRgb(0, 255, 0)));
  EntRecord e;
  ent_init(e, kEntPolyline);
  lgl_addr first{-1, 0}, last{-1, 0};
  for (const point& p : {point{40, 20, 0}, point{160, 20, 0}, point{100, 80, 0}}) {
    PvertRecord v;
    polyvert_initin(&space, v);
    v.pnt = p;
    ASSERT_TRUE(polyvert_addin(v, first, last, &space));
  }
  e.pline.vfirst = first;
  e.pline.vlast = last;
  e.pline.closed = 1;
  AddEntity(e, layer);
  AtrRecord a;
  FillSettings s;
  FillSettingsDefaults(s);
  s.bitmapFill = 1;
  s.keepAspect = 0;
  SetFillImageName(s, path("img/green.png"));
  InitBitmapAttribute(a, s);
  a.marked = 0;
  ASSERT_TRUE(atr_link2ent(a, e));
  ASSERT_TRUE(ent_update(e));
  PipeCtx c = Context();
  draw_ent(c, e, 1, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  const QImage& back = surface->BackBuffer();
  EXPECT_EQ(DevicePixel(back, 100, 40), kGreen);
  EXPECT_EQ(DevicePixel(back, 60, 30), kGreen);
  EXPECT_EQ(DevicePixel(back, 45, 70), kWhite) << "outside the triangle, inside its box";
  EXPECT_EQ(DevicePixel(back, 10, 10), kWhite);
  EXPECT_TRUE(img_cached(path("img/green.png")));
}

}  // namespace
}  // namespace krvn
