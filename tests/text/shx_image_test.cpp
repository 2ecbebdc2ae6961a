#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "text/font_test_bytes.h"
#include "fonts/shx_image.h"
#include "fonts/shx_shapes.h"

namespace krvn {
namespace {

using test::Bytes;
using test::FontInfo;
using test::Shape;
using test::ShapesFile;
using test::UnifontFile;

std::string SmallFont() {
  return ShapesFile({{0, FontInfo(10, 3)},
                     {65, Shape(Bytes({0x14, 0x10}))},
                     {66, Shape(Bytes({8, 3, 0}), "B")}});
}

TEST(ShxImage, ShapesFileIndexAndFontInformation) {
  ShxImage img;
  const std::string bytes = SmallFont();
  ASSERT_EQ(ReadShxImage(bytes, img), ShxReadStatus::kOk);
  EXPECT_EQ(Copy(img.formatKind), kShxShapes10);
  EXPECT_EQ(Copy(img.above), 10);
  EXPECT_EQ(Copy(img.below), 3);
  EXPECT_EQ(Copy(img.shapeCount), 3);
  ASSERT_EQ(Copy(img.entriesRead), 3);
  EXPECT_EQ(Copy(img.fileSize), static_cast<int32_t>(bytes.size()));
  // Definitions follow the index back to back: 24 + 6 + 3 * 4 = 42.
  EXPECT_EQ(Copy(img.index[0].offset), 42u);
  EXPECT_EQ(Copy(img.index[1].offset), 42u + FontInfo(10, 3).size());
  uint32_t pos = 0;
  ASSERT_TRUE(FindShape(img, 66, pos));
  EXPECT_EQ(img.byteAt(pos), 'B');
  EXPECT_FALSE(FindShape(img, 67, pos));
  EXPECT_EQ(Copy(img.advance[65]), -1);
}

TEST(ShxImage, SignatureDecidesTheFormat) {
  struct Case {
    std::string sig;
    ShxReadStatus status;
    uint8_t kind;
  } cases[] = {
      {"AutoCAD-86 shapes 1.0\r\n\x1a", ShxReadStatus::kOk, kShxShapes10},
      {"AutoCAD-86 shapes 1.1\r\n\x1a", ShxReadStatus::kOk, kShxShapes11},
      {"AUTOCAD-86 SHAPES 1.0\r\n\x1a", ShxReadStatus::kOk, kShxShapes10},
      // A short signature still takes 24 bytes; the rest is read on one by one.
      {"my shapes 1.0\x1a---------------------\x1a", ShxReadStatus::kOk, kShxShapes10},
      {"AutoCAD-86 bigfont 1.0\r\n\x1a", ShxReadStatus::kUnrecognised, kShxUnrecognised},
      {"AutoCAD-86 shapes 2.0\r\n\x1a", ShxReadStatus::kUnrecognised, kShxUnrecognised},
  };
  for (const Case& c : cases) {
    ShxImage img;
    EXPECT_EQ(ReadShxImage(ShapesFile({{0, FontInfo(8, 2)}}, c.sig), img), c.status) << c.sig;
    EXPECT_EQ(Copy(img.formatKind), c.kind) << c.sig;
  }
}

TEST(ShxImage, Shapes127And248GiveFormatKindOne) {
  ShxImage img;
  ASSERT_EQ(ReadShxImage(ShapesFile({{0, FontInfo(8, 2)}, {127, Shape("")}, {248, Shape("")}}), img),
            ShxReadStatus::kOk);
  EXPECT_EQ(Copy(img.formatKind), kShxShapesExtended);
  ASSERT_EQ(ReadShxImage(ShapesFile({{0, FontInfo(8, 2)}, {127, Shape("")}}), img),
            ShxReadStatus::kOk);
  EXPECT_EQ(Copy(img.formatKind), kShxShapes10);
}

TEST(ShxImage, UnifontRecords) {
  ShxImage img;
  const std::string font = UnifontFile({{0, FontInfo(12, 4)}, {65, Shape(Bytes({0x14}))},
                                        {0x4E2D, Shape(Bytes({0x10}))}});
  ASSERT_EQ(ReadShxImage(font, img), ShxReadStatus::kOk);
  EXPECT_EQ(Copy(img.formatKind), kShxUnifont);
  EXPECT_EQ(Copy(img.above), 12);
  EXPECT_EQ(Copy(img.entriesRead), 3);
  uint32_t pos = 0;
  EXPECT_TRUE(FindShape(img, 0x4E2D, pos));

  // The count's high half numbers the first record: a count of 65536 and up
  // leaves the font without font information.
  EXPECT_EQ(ReadShxImage(UnifontFile({{0, FontInfo(12, 4)}, {65, Shape("")}}, 0x10002), img),
            ShxReadStatus::kNoFontInformation);

  // Records that do not fit in the file end the reading; those before stay.
  std::string cut = UnifontFile({{0, FontInfo(12, 4)}, {65, Shape(Bytes({0x14}))},
                                 {66, Shape(std::string(40, '\x10'))}});
  cut.resize(cut.size() - 20);
  ASSERT_EQ(ReadShxImage(cut, img), ShxReadStatus::kOk);
  EXPECT_EQ(Copy(img.shapeCount), 3);
  EXPECT_EQ(Copy(img.entriesRead), 2);
  EXPECT_FALSE(FindShape(img, 66, pos));
}

// A last definition cut short (by the file's end, or by a length that
// claims more than there is) leaves the complete ones as the font.
TEST(ShxImage, DefinitionsCutShortEndTheFont) {
  const std::string good = SmallFont();
  std::string longLength = good;
  longLength[24 + 6 + 8 + 2] = '\x70';  // shape 66 claims far more bytes than there are
  for (const std::string& bytes : {longLength}) {
    ShxImage img;
    ASSERT_EQ(ReadShxImage(bytes, img), ShxReadStatus::kOk);
    EXPECT_EQ(Copy(img.shapeCount), 3);
    EXPECT_EQ(Copy(img.entriesRead), 2);
    uint32_t pos = 0;
    EXPECT_TRUE(FindShape(img, 65, pos));
    EXPECT_FALSE(FindShape(img, 66, pos));
    EXPECT_EQ(Copy(img.above), 10);
  }
}

TEST(ShxImage, DamagedFilesAreRefused) {
  const std::string good = SmallFont();
  std::string negative = good;
  negative[24 + 6 + 4 + 3] = '\x80';  // length of shape 65 becomes negative
  std::string hugeCount = good;
  hugeCount[24 + 4] = '\xFF';
  hugeCount[24 + 5] = '\x7F';

  struct Case {
    const char* what;
    std::string bytes;
    ShxReadStatus status;
  } cases[] = {
      {"empty", "", ShxReadStatus::kTruncatedSignature},
      {"short signature", std::string(test::kShapes10Signature, 20), ShxReadStatus::kTruncatedSignature},
      {"no 0x1A in 41 bytes", std::string("shapes 1.0") + std::string(40, ' '), ShxReadStatus::kTruncatedIndex},
      {"header cut", good.substr(0, 27), ShxReadStatus::kTruncatedIndex},
      {"index count beyond the file", hugeCount, ShxReadStatus::kTruncatedIndex},
      {"negative length", negative, ShxReadStatus::kBadDefinitionLength},
      {"no shape 0", ShapesFile({{65, Shape("")}}), ShxReadStatus::kNoFontInformation},
      {"font name without end", ShapesFile({{0, "name-without-end"}}).substr(0, 24 + 6 + 4 + 16),
       ShxReadStatus::kTruncatedFontInformation},
      {"font information cut", ShapesFile({{0, std::string("n\0\x08", 3)}}).substr(0, 24 + 6 + 4 + 3),
       ShxReadStatus::kTruncatedFontInformation},
  };
  for (const Case& c : cases) {
    ShxImage img;
    EXPECT_EQ(ReadShxImage(c.bytes, img), c.status) << c.what;
  }
}

// Every prefix of a font and every single damaged byte either reads or is
// refused, and whatever reads can be drawn without leaving the image.
//
// Each font is read and drawn twice, with different bytes lying just past
// the end of what the reader is given and past the end of the image the
// shapes are drawn from: a reader or an interpreter that strayed there would
// read or draw differently the second time.
TEST(ShxImage, TruncatedAndCorruptedFontsNeverOverRead) {
  const std::string good =
      ShapesFile({{0, FontInfo(10, 3)},
                  {65, Shape(Bytes({2, 8, 1, 2, 1, 9, 3, 4, 0xFD, 0xFE, 0, 0, 10, 3, 0x21}))},
                  {66, Shape(Bytes({7, 65, 11, 10, 20, 0, 5, 0x12, 12, 4, 0, 60, 14, 8, 1, 1}))},
                  {67, Shape(Bytes({5, 5, 0x34, 6, 6, 13, 3, 3, 40, 0, 0, 7, 67}))}});
  struct Drawing {
    ShxReadStatus status;
    std::vector<Point2D> points;  // both ends of every segment, in order
  };
  // 0x1A ends a signature and, as a shape byte, draws a vector.
  constexpr char kFillers[] = {'\0', '\x1A'};
  constexpr size_t kPast = 64;
  auto readAndDraw = [&](const std::string& bytes, char filler) {
    const std::string padded = bytes + std::string(kPast, filler);
    ShxImage img;
    Drawing d{ReadShxImage(std::string_view(padded.data(), bytes.size()), img), {}};
    if (d.status != ShxReadStatus::kOk) return d;
    EXPECT_EQ(img.file.size(), bytes.size());
    for (size_t i = 0; i < img.entriesRead; ++i)
      EXPECT_LT(Copy(img.index[i].offset), img.file.size()) << "definition outside the image";
    // The filler goes into the memory just past the image's last byte.
    const size_t size = img.file.size();
    img.file.resize(size + kPast, static_cast<uint8_t>(filler));
    img.file.resize(size);
    const ShxSegmentFn record = [&](const Point2D& a, const Point2D& b) {
      d.points.push_back(a);
      d.points.push_back(b);
    };
    for (int code = 0; code < 256; ++code) {
      Point2D p{0, 0};
      InterpretShape(img, code, p, 1, 1, &record);
    }
    return d;
  };
  auto check = [&](const std::string& bytes, const std::string& what, Drawing& a) {
    a = readAndDraw(bytes, kFillers[0]);
    const Drawing b = readAndDraw(bytes, kFillers[1]);
    ASSERT_EQ(Copy(a.status), b.status) << what;
    ASSERT_EQ(a.points.size(), b.points.size()) << what;
    for (size_t i = 0; i < a.points.size(); ++i) {
      ASSERT_TRUE(std::isfinite(a.points[i].x) && std::isfinite(a.points[i].y)) << what;
      ASSERT_EQ(Copy(a.points[i].x), b.points[i].x) << what << ", point " << i;
      ASSERT_EQ(Copy(a.points[i].y), b.points[i].y) << what << ", point " << i;
    }
  };

  Drawing d;
  ASSERT_NO_FATAL_FAILURE(check(good, "the whole font", d));
  ASSERT_EQ(Copy(d.status), ShxReadStatus::kOk);
  EXPECT_FALSE(d.points.empty());
  for (size_t n = 0; n < good.size(); ++n)
    ASSERT_NO_FATAL_FAILURE(check(good.substr(0, n), "prefix of " + std::to_string(n), d));
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::string bad = good;
    bad[rng() % bad.size()] = static_cast<char>(rng());
    bad[rng() % bad.size()] = static_cast<char>(rng());
    ASSERT_NO_FATAL_FAILURE(check(bad, "damaged font " + std::to_string(i), d));
  }
}

}  // namespace
}  // namespace krvn
