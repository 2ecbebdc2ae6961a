// Raster images: loading by contents (and never writing the source), the
// DIB block's layout and operations, the writers with their options read
// back by independent readers, and file conversion.
#include "display/raster_images.h"

#include <filesystem>
#include <string>
#include <vector>

#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtWidgets/QComboBox>

#include "core/preferences.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// A 4 x 3 picture whose every pixel differs, so that a mirrored, turned
// or shifted copy shows.
QImage RasterTestPicture() {
  QImage image(4, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) image.setPixel(x, y, qRgb(40 * x + 10, 60 * y + 20, 7 * x + 11 * y));
  return image;
}

std::string RasterTestEncode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  EXPECT_TRUE(writer.write(image)) << format;
  return bytes.toStdString();
}

// The compression tag (259) of a little- or big-endian TIFF's first IFD.
int RasterTestTiffCompression(const std::string& bytes) {
  if (bytes.size() < 8) return -1;
  const bool little = bytes[0] == 'I';
  auto u16 = [&](size_t at) {
    const auto a = static_cast<uint8_t>(bytes.at(at)), b = static_cast<uint8_t>(bytes.at(at + 1));
    return little ? (a | (b << 8)) : ((a << 8) | b);
  };
  auto u32 = [&](size_t at) {
    return little ? (u16(at) | (static_cast<uint32_t>(u16(at + 2)) << 16))
                  : ((static_cast<uint32_t>(u16(at)) << 16) | u16(at + 2));
  };
  const size_t ifd = u32(4);
  const int count = u16(ifd);
  for (int i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + 12 * static_cast<size_t>(i);
    if (u16(entry) == 259) return u16(entry + 8);
  }
  return -1;
}

class RasterImagesTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
  }
  bool load(const std::string& relative, DibBlock& dib) {
    return LoadRasterFile(path(relative), dib, nullptr, nullptr);
  }
  QImage loadImage(const std::string& relative) {
    DibBlock dib;
    EXPECT_TRUE(load(relative, dib)) << relative;
    return DibToImage(dib);
  }
};

TEST_F(RasterImagesTest, TheKindComesFromTheContentsAndTheSourceIsNeverWritten) {
  const QImage picture = RasterTestPicture();
  writeFile("png_named.jpg", RasterTestEncode(picture, "png"));
  const QImage fromPng = loadImage("png_named.jpg");
  ASSERT_FALSE(fromPng.isNull());
  EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32), picture) << "read losslessly as PNG";

  // A GIF was rewritten in place before reading: a preview changed the
  // user's file. It is read as it is now.
  ASSERT_TRUE(WriteRasterFile(picture, path("anim.gif"), RasterWriteOptions{}));
  const std::string before = readFile("anim.gif");
  const auto stamp = std::filesystem::last_write_time(nativePath("anim.gif"));
  std::filesystem::permissions(nativePath("anim.gif"), std::filesystem::perms::owner_read);
  DibBlock dib;
  ASSERT_TRUE(load("anim.gif", dib));
  EXPECT_EQ(DibToImage(dib).size(), picture.size());
  EXPECT_EQ(readFile("anim.gif"), before);
  EXPECT_EQ(std::filesystem::last_write_time(nativePath("anim.gif")), stamp);
  EXPECT_FALSE(std::filesystem::exists(nativePath("anim.gif.krvn-part")));
}

TEST_F(RasterImagesTest, BadFilesGiveNoImageAndStayUntouched) {
  const std::string png = RasterTestEncode(RasterTestPicture(), "png");
  // A BMP header claiming 65536 x 65536 pixels, above the limit.
  std::string huge = RasterTestEncode(RasterTestPicture(), "bmp");
  const uint32_t side = 65536;
  std::memcpy(huge.data() + 18, &side, 4);
  std::memcpy(huge.data() + 22, &side, 4);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"text.png", "this is no image at all\n"},
      {"empty.bmp", ""},
      {"cut.png", png.substr(0, png.size() / 2)},
      {"huge.bmp", huge},
      {"pcx.pcx", std::string("\x0A\x05\x01\x08", 4) + std::string(124, '\xFF')},
  };
  for (const auto& [name, bytes] : cases) {
    writeFile(name, bytes);
    DibBlock dib = {1, 2, 3};
    EXPECT_FALSE(load(name, dib)) << name;
    EXPECT_TRUE(dib.empty()) << name;
    EXPECT_EQ(readFile(name), bytes) << name;
  }
  DibBlock dib;
  EXPECT_FALSE(load("missing.png", dib));
}

TEST_F(RasterImagesTest, TheProgressCallbackSeesTheReadAndCanStopIt) {
  QImage big(600, 400, QImage::Format_RGB32);
  big.fill(qRgb(1, 2, 3));
  writeFile("big.bmp", RasterTestEncode(big, "bmp"));
  std::vector<int32_t> seen;
  int owner = 0;
  DibBlock dib;
  ASSERT_TRUE(LoadRasterFile(path("big.bmp"), dib, &owner, [&](int32_t percent, void* who) {
    EXPECT_EQ(who, &owner);
    seen.push_back(percent);
    return true;
  }));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  EXPECT_FALSE(LoadRasterFile(path("big.bmp"), dib, &owner, [](int32_t, void*) { return false; }));
  EXPECT_TRUE(dib.empty());
}

TEST_F(RasterImagesTest, TheBlockHoldsHeaderPaletteAndBottomUpPaddedRows) {
  EXPECT_EQ(DibRowBytes(3, 24), 12);
  EXPECT_EQ(DibRowBytes(4, 24), 12);
  EXPECT_EQ(DibRowBytes(33, 1), 8);
  EXPECT_EQ(DibRowBytes(9, 4), 8);
  EXPECT_EQ(DibRowBytes(5, 8), 8);

  const QImage picture = RasterTestPicture().copy(0, 0, 3, 3);
  const DibBlock dib = DibFromImage(picture);
  DibInfo info;
  ASSERT_TRUE(DibHeader(dib, info));
  EXPECT_EQ(info.bitCount, 24);
  EXPECT_EQ(info.sizeImage, 12u * 3u);
  ASSERT_EQ(dib.size(), 40u + 36u);
  // The first stored row is the picture's bottom row, blue first.
  const QRgb bottomLeft = picture.pixel(0, 2);
  EXPECT_EQ(dib[40], qBlue(bottomLeft));
  EXPECT_EQ(dib[41], qGreen(bottomLeft));
  EXPECT_EQ(dib[42], qRed(bottomLeft));
  EXPECT_EQ(DibToImage(dib).convertToFormat(QImage::Format_RGB32), picture);

  QImage mono(10, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(0);
  mono.setPixel(9, 0, 1);
  const DibBlock monoDib = DibFromImage(mono);
  ASSERT_TRUE(DibHeader(monoDib, info));
  EXPECT_EQ(info.bitCount, 1);
  EXPECT_EQ(info.colorsUsed, 2u);
  EXPECT_EQ(monoDib.size(), 40u + 8u + 2u * 4u);
  EXPECT_EQ(monoDib[48 + 4 + 1], 0x40) << "pixel 9 of the top row, stored second";

  // Damaged blocks read as no image.
  DibBlock shortBlock = dib;
  shortBlock.resize(60);
  EXPECT_TRUE(DibToImage(shortBlock).isNull());
  DibBlock oddBits = dib;
  oddBits[14] = 16;
  EXPECT_TRUE(DibToImage(oddBits).isNull());
  DibBlock empty;
  EXPECT_FALSE(DibReplace(empty, DibBlock{}));
}

TEST_F(RasterImagesTest, ResizeStretchCropMirrorAndRotate) {
  const QImage picture = RasterTestPicture();
  DibBlock dib = DibFromImage(picture);
  const DibBlock original = dib;

  int32_t w = 4, h = 3;
  EXPECT_TRUE(DibResize(dib, w, h, kRasterForDisplay));
  EXPECT_EQ(dib, original) << "a resize to the current size changes nothing";

  w = 8;
  h = 6;
  ASSERT_TRUE(DibResize(dib, w, h, kRasterForDisplay));
  QImage big = DibToImage(dib);
  EXPECT_EQ(big.size(), QSize(8, 6));
  EXPECT_EQ(big.pixel(7, 5), picture.pixel(3, 2)) << "one plain stretch";
  DibInfo info;
  DibHeader(dib, info);
  EXPECT_EQ(info.sizeImage, static_cast<uint32_t>(DibRowBytes(8, 24) * 6));

  // The enhanced switch scales 1-bit images to grey levels.
  QImage mono(4, 4, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.fill(0);
  for (int y = 0; y < 4; ++y) mono.setPixel(y % 2, y, 1);
  DibBlock monoDib = DibFromImage(mono);
  Prefs.DisplayEnhancedBitmap = true;
  w = 2;
  h = 2;
  ASSERT_TRUE(DibResize(monoDib, w, h, kRasterForDisplay));
  Prefs.DisplayEnhancedBitmap = false;
  DibHeader(monoDib, info);
  EXPECT_EQ(info.bitCount, 8);
  const int grey = qGray(DibToImage(monoDib).pixel(0, 0));
  EXPECT_GT(grey, 0);
  EXPECT_LT(grey, 255);

  dib = original;
  int32_t x = 1, y = 1;
  w = 10;
  h = 10;
  EXPECT_TRUE(DibCrop(dib, x, y, w, h));
  EXPECT_EQ(dib, original) << "limited to the image, which is then whole";
  EXPECT_EQ(w, 4);
  w = 2;
  h = 2;
  ASSERT_TRUE(DibCrop(dib, x, y, w, h));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(DibToImage(dib).convertToFormat(QImage::Format_RGB32), picture.copy(1, 1, 2, 2));

  dib = original;
  ASSERT_TRUE(DibMirror(dib, true, false));
  EXPECT_EQ(DibToImage(dib).convertToFormat(QImage::Format_RGB32), picture.mirrored(true, false));

  dib = original;
  ASSERT_TRUE(DibRotate(dib, 0, std::numbers::pi / 2));
  const QImage turned = DibToImage(dib);
  ASSERT_EQ(turned.size(), QSize(3, 4));
  // Counter-clockwise: the top-right corner comes to the top-left.
  EXPECT_EQ(turned.pixel(0, 0), picture.pixel(3, 0));
  EXPECT_FALSE(DibRotate(dib, 0, std::nan("")));
}

TEST_F(RasterImagesTest, EveryWriterWritesItsFormat) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(qRgb(200, 30, 60));
  struct Case {
    const char* name;
    const char* magic;
  };
  const Case cases[] = {{"a.bmp", "BM"},  {"a.png", "\x89PNG"}, {"a.JPEG", "\xFF\xD8"}, {"a.gif", "GIF8"},
                        {"a.tiff", "II"}, {"a.pcx", "\x0A"},    {"a.tga", ""},         {"a.eps", ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteRasterFile(picture, path(c.name), RasterWriteOptions{})) << c.name;
    const std::string bytes = readFile(c.name);
    EXPECT_EQ(bytes.substr(0, std::strlen(c.magic)), c.magic) << c.name;
    if (std::string(c.name) == "a.eps") {
      EXPECT_NE(bytes.find("%!PS"), std::string::npos);
      continue;
    }
    const QImage back = loadImage(c.name);
    ASSERT_EQ(back.size(), picture.size()) << c.name;
    const QRgb centre = back.pixel(20, 15);
    EXPECT_NEAR(qRed(centre), 200, 6) << c.name;
    EXPECT_NEAR(qBlue(centre), 60, 6) << c.name;
  }

  ASSERT_TRUE(WriteRasterFile(picture, path("i.png"), RasterWriteOptions{.pngInterlace = true}));
  EXPECT_EQ(readFile("i.png")[28], 1) << "interlace method in the header chunk";

  EXPECT_FALSE(WriteRasterFile(picture, path("a.xyz"), RasterWriteOptions{}));
  EXPECT_FALSE(std::filesystem::exists(nativePath("a.xyz")));
}

TEST_F(RasterImagesTest, JpegQualityAndTiffCompressionReachTheFile) {
  QImage noisy(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 4 % 256));
  ASSERT_TRUE(WriteRasterFile(noisy, path("low.jpg"), RasterWriteOptions{.jpegQuality = 20}));
  ASSERT_TRUE(WriteRasterFile(noisy, path("high.jpg"), RasterWriteOptions{.jpegQuality = 95, .jpegSmoothing = 90}));
  EXPECT_LT(readFile("low.jpg").size(), readFile("high.jpg").size());

  for (int code : {1, 2, 3, 4, 5, 32773}) {
    const std::string name = "c" + std::to_string(code) + ".tif";
    ASSERT_TRUE(WriteRasterFile(noisy, path(name), RasterWriteOptions{.tiffCompression = code})) << code;
    EXPECT_EQ(RasterTestTiffCompression(readFile(name)), code);
    EXPECT_EQ(loadImage(name).size(), QSize(64, 64)) << code;
  }
}

TEST_F(RasterImagesTest, AFailedWriteLeavesTheExistingFile) {
  writeFile("keep.tif", "old contents");
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // 77 is no compression code libtiff knows.
  EXPECT_FALSE(WriteRasterFile(picture, path("keep.tif"), RasterWriteOptions{.tiffCompression = 77}));
  EXPECT_EQ(readFile("keep.tif"), "old contents");
  EXPECT_FALSE(WriteRasterFile(picture, path("no folder/x.png"), RasterWriteOptions{}));
}

TEST_F(RasterImagesTest, ConvertCopiesResizesAndDeletesTheSourceOnlyAfterSuccess) {
  writeFile("src.png", RasterTestEncode(RasterTestPicture(), "png"));
  writeFile("taken.png", "taken");
  EXPECT_FALSE(ConvertRasterFile(path("src.png"), path("taken.png"), true, 0, 0, true));
  EXPECT_EQ(readFile("taken.png"), "taken");
  EXPECT_TRUE(std::filesystem::exists(nativePath("src.png"))) << "kept after the failure";

  ASSERT_TRUE(ConvertRasterFile(path("src.png"), path("copy.png"), false, 0, 0, true));
  EXPECT_EQ(readFile("copy.png"), readFile("src.png")) << "copied, not decoded";

  ASSERT_TRUE(ConvertRasterFile(path("src.png"), path("wide.bmp"), true, 8, 0, true));
  EXPECT_EQ(loadImage("wide.bmp").size(), QSize(8, 6));
  EXPECT_FALSE(std::filesystem::exists(nativePath("src.png")));
}

TEST_F(RasterImagesTest, TheFormatComboListsItsKindsFormats) {
  QComboBox combo;
  combo.setEditable(true);
  FillImageFormatCombo(&combo, 1);
  EXPECT_FALSE(combo.isEditable());
  EXPECT_EQ(combo.count(), 3);
  FillImageFormatCombo(&combo, 0);
  ASSERT_EQ(combo.count(), 8);
  EXPECT_EQ(combo.itemText(7), "EPS");
  combo.setCurrentIndex(4);
  EXPECT_EQ(ImageFormatExtension(&combo), ".tif");
  combo.setEditable(true);
  combo.setEditText("PDF");
  EXPECT_EQ(ImageFormatExtension(&combo), ".pdf");
  combo.setEditText("pdf");
  EXPECT_EQ(ImageFormatExtension(&combo), ".bmp");
}

}  // namespace
}  // namespace krvn::test
