// CHR stroke fonts written as SHX files: the bytes of both forms, the
// fractional arcs, damaged glyphs, and the written font read back by the
// font cache and drawn with the same strokes as the CHR glyphs.
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/messages.h"
#include "core/settings.h"
#include "support/krvn_test.h"
#include "text/font_test_bytes.h"
#include "fonts/chr_font.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"
#include "fonts/shx_export.h"
#include "fonts/shx_image.h"
#include "fonts/shx_shapes.h"

namespace krvn {
namespace {

using test::Bytes;
using test::ChrRecord;

constexpr const char* kSig = "PK";

ChrGlyphTable Table(const std::string& records) {
  ChrGlyphTable t;
  const std::string file = std::string(kSig) + '\0' + records;
  EXPECT_TRUE(ReadChrFont(file, kSig, false, t).loaded);
  return t;
}

uint16_t At16(const std::string& s, size_t i) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[i]) | (static_cast<uint8_t>(s[i + 1]) << 8));
}

// Every segment the shapes of text draw, in glyph units, one character
// after the other.
std::vector<std::array<double, 4>> Strokes(const ShxImage& image, const std::string& text) {
  std::vector<std::array<double, 4>> out;
  const ShxSegmentFn seg = [&](const Point2D& a, const Point2D& b) {
    out.push_back({std::round(a.x * 1e6) / 1e6, std::round(a.y * 1e6) / 1e6, std::round(b.x * 1e6) / 1e6,
                   std::round(b.y * 1e6) / 1e6});
  };
  Point2D p{0, 0};
  for (unsigned char c : text) InterpretShape(image, c, p, 1, 1, &seg);
  return out;
}

// Glyph 0 (the cell) and the blank: a CHR font needs both to load.
const std::string kCell = ChrRecord(0, Bytes({8, 2}), 0);
const std::string kBlank = ChrRecord(32, Bytes({2, 0x60, 0}), 600);

TEST(ShxExportTest, ThreeGlyphsGiveTheShapesFormWithCountFour) {
  const ChrGlyphTable t = Table(kCell + ChrRecord(32, Bytes({2, 0x60, 0}), 600) +
                                ChrRecord(65, Bytes({1, 0x84, 0x40, 0x8C, 0}), 600) +
                                ChrRecord(66, Bytes({0x84, 0x30}), 600));
  const std::string shx = ChrFontToShx(t, 8);
  ASSERT_EQ(shx.substr(0, 24), std::string(test::kShapes10Signature, 24));
  EXPECT_EQ(At16(shx, 24), 0);   // first shape number
  EXPECT_EQ(At16(shx, 26), 66);  // last
  EXPECT_EQ(At16(shx, 28), 4);   // shape 0 and three glyphs
  EXPECT_EQ(At16(shx, 30), 0);
  EXPECT_EQ(At16(shx, 32), 15);
  EXPECT_EQ(At16(shx, 34), 32);
  EXPECT_EQ(At16(shx, 36), 4);   // 2, 0x60, 0 behind an empty name
  EXPECT_EQ(At16(shx, 40), 6);   // A: a name, four codes, the end
  EXPECT_EQ(At16(shx, 44), 4);   // B: a name, 0x84, 0x30, the end
  EXPECT_EQ(shx.substr(shx.size() - 3), "EOF");
  ShxImage image;
  ASSERT_EQ(ReadShxImage(shx, image), ShxReadStatus::kOk);
  EXPECT_EQ(Copy(image.above), 8);
}

TEST(ShxExportTest, AGlyphOfOnlyZeroIsAOneByteShapeAndCutGlyphsStopAtTheirEnd) {
  // Glyph 65: a displacement code with one of its two arguments; glyph 66:
  // a run of pairs never closed.
  const ChrGlyphTable t = Table(kCell + kBlank + ChrRecord(64, Bytes({0}), 100) +
                                ChrRecord(65, Bytes({1, 0x84, 8, 3}), 100) + ChrRecord(66, Bytes({9, 1, 1, 2}), 100));
  const std::string shx = ChrFontToShx(t, 8);
  EXPECT_EQ(At16(shx, 28), 5);
  EXPECT_EQ(At16(shx, 38), 64);
  EXPECT_EQ(At16(shx, 40), 1);
  // 65: name, 1, 0x84, then the cut code is not copied; the end.
  EXPECT_EQ(At16(shx, 44), 4);
  // 66: name, 9, one whole pair, the end.
  EXPECT_EQ(At16(shx, 48), 5);
}

TEST(ShxExportTest, ArcsBecomeDisplacementsOrSubShapes) {
  // A quarter arc of radius 1 is one chord: 3, s, 8, dx, dy, 4, s.
  {
    std::vector<point> pts;
    point pen{0, 0, 0};
    FractionalArcSegments(pen, 0, 0, 0, 1, 0x02, true, pts);
    EXPECT_NEAR(Copy(pen.x), -1, 1e-12);
    EXPECT_NEAR(Copy(pen.y), 1, 1e-12);
  }
  const ChrGlyphTable a = Table(kCell + kBlank + ChrRecord(65, Bytes({11, 0, 0, 0, 100, 0x04, 0}), 100));
  const std::string shx = ChrFontToShx(a, 8);
  // A half circle of radius 100 needs many chords: the unifont form, and
  // the glyph calls shape 256 by 7, 1, 0.
  ASSERT_EQ(shx.substr(0, 25), std::string(test::kUnifontSignature, 25));
  EXPECT_EQ(At16(shx, 25), 4);  // shape 0, glyphs 32 and 65, shape 256
  const size_t glyph = 25 + 4 + 2 + 15 + 4 + 4;
  EXPECT_EQ(At16(shx, glyph), 65);
  const std::string def = shx.substr(glyph + 4, At16(shx, glyph + 2));
  EXPECT_EQ(def.substr(0, 4), Bytes({0, 7, 1, 0}));
  ShxImage image;
  ASSERT_EQ(ReadShxImage(shx, image), ShxReadStatus::kOk);
  Point2D p{0, 0};
  ASSERT_TRUE(InterpretShape(image, 65, p, 1, 1, nullptr));
  // The pen ends where the half circle does, within the written rounding.
  EXPECT_NEAR(Copy(p.x), -200, 1.0);
  EXPECT_NEAR(Copy(p.y), 0, 1.0);
}

TEST(ShxExportTest, WriteDisplacementTruncatesAndSkipsNothing) {
  std::string out;
  EXPECT_TRUE(WriteDisplacement(point{3.9, -2.9, 0}, out, false));
  EXPECT_EQ(out, Bytes({3, -2}));
  EXPECT_FALSE(WriteDisplacement(point{0.5, -0.5, 0}, out, false));
  EXPECT_TRUE(WriteDisplacement(point{0.5, -0.5, 0}, out, true));
  EXPECT_EQ(out.size(), 4u);
}

class ShxConversionTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    setMessageTexts("KrvnWin.Msg", {{1224, kSig}, {4790, ".shx"}});
    std::ifstream in(fixturePath("fonts/krvntest.chr"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    chr_ = ss.str();
    ASSERT_FALSE(chr_.empty());
    writeFile("Fonts/krvntest.chr", chr_);
  }
  std::string chr_;
};

TEST_F(ShxConversionTest, TheWrittenFontDrawsTheStrokesOfTheChrFont) {
  BuildFontNameLists();
  ASSERT_FALSE(FontKnown(LoadableFontNames(kFontKindVector), "krvntest"));
  ConvertChrFontsToShx();
  EXPECT_EQ(Read_Ini_Integer("General", "SHX Conversion", 0), 100);
  EXPECT_TRUE(FontKnown(LoadableFontNames(kFontKindVector), "krvntest"));  // the user can choose it
  const std::string shx = readFile("Fonts/krvntest.shx");
  ASSERT_EQ(shx.substr(0, 24), std::string(test::kShapes10Signature, 24));
  EXPECT_EQ(At16(shx, 28), 4);
  int32_t index = 0;
  ASSERT_TRUE(GetFontIndexOk("krvntest", kFontKindVector, index));
  ShxImage* image = nullptr;
  ASSERT_TRUE(GetShxImage(index, image));
  // The CHR glyph bytes are shape codes: as shapes of a font of their own
  // they are the strokes the CHR font stands for.
  ChrGlyphTable table;
  ASSERT_TRUE(ReadChrFont(chr_, kSig, false, table).loaded);
  test::ShapeList shapes{{0, test::FontInfo(8, 2)}};
  for (int code : {32, 65, 66}) {
    const std::string_view g = ChrGlyphRead(table, static_cast<uint8_t>(code));
    shapes.push_back({static_cast<uint16_t>(code), test::Shape(std::string(g.substr(0, g.size() - 1)))});
  }
  ShxImage reference;
  ASSERT_EQ(ReadShxImage(test::ShapesFile(shapes), reference), ShxReadStatus::kOk);
  const auto want = Strokes(reference, "AB A");
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(Strokes(*image, "AB A"), want);

  // Converted once: an existing file stays while the value is 100.
  writeFile("Fonts/krvntest.shx", "kept");
  ConvertChrFontsToShx();
  EXPECT_EQ(readFile("Fonts/krvntest.shx"), "kept");
  Write_Ini_Integer("General", "SHX Conversion", 0);
  ConvertChrFontsToShx();
  EXPECT_EQ(readFile("Fonts/krvntest.shx"), shx);
}

}  // namespace
}  // namespace krvn
