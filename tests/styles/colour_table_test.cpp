// HSV and RGB arithmetic, the hue-saturation wheel, and the table between
// palette colours and AutoCAD colour indices with its file.

#include <cmath>
#include <string>

#include "core/palette.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "style_tables/colours/colour_conversion.h"
#include "style_tables/colours/colour_table.h"
#include "style_tables/colours/palette_files.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

std::string Bytes(const RGBTriple& t) {
  return std::to_string(t.red) + "," + std::to_string(t.green) + "," + std::to_string(t.blue);
}

TEST(ColourConversionTest, ByteConversionCases) {
  struct Case {
    int h, s, v;
    const char* rgb;
  };
  const Case cases[] = {{360, 255, 255, "255,0,0"}, {0, 255, 255, "255,0,0"},   {120, 255, 255, "0,255,0"},
                        {240, 255, 255, "0,0,255"}, {17, 0, 200, "200,200,200"}, {300, 0, 200, "200,200,200"},
                        {60, 255, 255, "255,255,0"}, {30, 128, 200, "200,150,100"}};
  for (const Case& c : cases) {
    RGBTriple t;
    HSVtoRGBBytes(c.h, c.s, c.v, t);
    EXPECT_EQ(Bytes(t), c.rgb) << c.h << " " << c.s << " " << c.v;
  }
}

TEST(ColourConversionTest, GreysHaveNoHueAndAHueOnGreyIsAnError) {
  double h = 0, s = 1, v = 0;
  RGBtoHSV(0.5, 0.5, 0.5, h, s, v);
  EXPECT_TRUE(IsNaN(h));
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(v, 0.5);
  EXPECT_FALSE(IsNaN(INFINITY));
  double r = 0, g = 0, b = 0;
  HSVtoRGB(UndefinedHue(), 0, 0.3, r, g, b);
  EXPECT_EQ(r, 0.3);
  EXPECT_EQ(g, 0.3);
  EXPECT_EQ(b, 0.3);
  EXPECT_THROW(HSVtoRGB(10, 0, 0.3, r, g, b), EColorError);
}

TEST(ColourConversionTest, RealConversionsRoundTrip) {
  for (const auto& [r0, g0, b0] : {std::tuple{1.0, 0.0, 0.0}, {0.2, 0.4, 0.6}, {0.9, 0.1, 0.5}, {0.3, 0.8, 0.3}}) {
    double h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
    RGBtoHSV(r0, g0, b0, h, s, v);
    HSVtoRGB(h, s, v, r, g, b);
    EXPECT_NEAR(r, r0, 1e-12);
    EXPECT_NEAR(g, g0, 1e-12);
    EXPECT_NEAR(b, b0, 1e-12);
  }
}

TEST(ColourConversionTest, WheelPicksAndPaintsHueAnticlockwiseFromThreeOClock) {
  int32_t hue = 0, sat = 0;
  WheelPick(256, 200, 128, hue, sat);
  EXPECT_EQ(hue, 360);
  EXPECT_EQ(sat, 143);  // 72 x 255 / 128, rounded
  WheelPick(256, 128, 0, hue, sat);
  EXPECT_EQ(hue, 90);
  EXPECT_EQ(sat, 255);
  const QImage wheel = HueSaturationWheel(256, 0, 300, 255, Qt::gray, true);
  const QColor right = wheel.pixelColor(250, 128);
  EXPECT_EQ(right.red(), 255) << "hue 0 at the right";
  EXPECT_EQ(right.green(), right.blue());
  EXPECT_LT(right.green(), 20);
  const QColor top = wheel.pixelColor(128, 6);
  EXPECT_LT(top.red(), top.green()) << "hue 90 at the top: between yellow and green";
  EXPECT_GT(top.red(), top.blue());
  EXPECT_EQ(wheel.pixelColor(128, 128), QColor(255, 255, 255)) << "the centre is unsaturated";
  EXPECT_EQ(wheel.pixelColor(0, 0), QColor(Qt::gray)) << "outside the disc";
}

class ColourTableTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    writeDrawingDefaults();
    PaletteInit(Palette);
    setMessageTexts("KrvnWin.Msg", {{kMsgColourTableExt, ".act"}});
    SetCurrentPaletteName("Office.pal");
  }
  static void SetEntry(int n, uint8_t r, uint8_t g, uint8_t b) {
    TPaletteEntry& e = Palette[static_cast<size_t>(n)];
    e.red = r;
    e.green = g;
    e.blue = b;
  }
};

TEST_F(ColourTableTest, IndexColoursFollowTheTable) {
  struct Case {
    int n;
    uint32_t rgb;
  };
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
  const Case cases[] = {{1, rgb(255, 0, 0)},    {7, rgb(255, 255, 255)}, {9, rgb(192, 192, 192)},
                        {10, rgb(255, 0, 0)},   {11, rgb(255, 127, 127)}, {21, rgb(255, 159, 127)},
                        {54, rgb(152, 152, 0)}, {64, rgb(114, 152, 0)},  {172, rgb(0, 0, 221)},
                        {250, rgb(51, 51, 51)}, {255, rgb(255, 255, 255)}, {0, 0}, {256, 0}};
  for (const Case& c : cases) EXPECT_EQ(AciColour(c.n), c.rgb) << c.n;
}

TEST_F(ColourTableTest, NearestColoursBothWays) {
  SetEntry(1, 255, 0, 0);
  SetEntry(2, 250, 0, 0);
  ColourSide program, autocad;
  AcadColorTableLoad(program, autocad);
  EXPECT_EQ(program[1].mapped, 1) << "an exact match ends the search before index 10";
  EXPECT_EQ(autocad[10].mapped, 1) << "the lowest nearest program colour";
}

TEST_F(ColourTableTest, SaveWritesEveryKeyAndTheFileOverridesOnlyGoodValues) {
  ColourSide program, autocad;
  AcadColorTableLoad(program, autocad);
  program[5].mapped = 42;
  ASSERT_EQ(ColourTableSave(program, autocad), 0);
  const std::string text = readFile("Support Files/Office.act");
  int keys = 0;
  for (size_t at = 0; (at = text.find('=', at)) != std::string::npos; ++at) ++keys;
  EXPECT_EQ(keys, kColourTableKeys);
  EXPECT_NE(text.find("D_Color_5=42\r\n"), std::string::npos);

  ColourSide defaults, ignored;
  AcadColorTableLoad(defaults, ignored);  // the file's 42 now
  EXPECT_EQ(defaults[5].mapped, 42);
  writeFile("Support Files/Office.act",
            "[Export]\r\nD_Color_5=300\r\nD_Color_6=abc\r\nD_Color_7=0\r\n[Import]\r\nA_Color_3=12\r\n");
  ColourSide p2, a2;
  AcadColorTableLoad(p2, a2);
  ColourSide p3 = p2, a3 = a2;
  NearestColorMatch(p3, a3);
  EXPECT_EQ(p2[5].mapped, p3[5].mapped) << "out of range: the nearest colour";
  EXPECT_EQ(p2[6].mapped, p3[6].mapped) << "not a number: the nearest colour";
  EXPECT_EQ(p2[7].mapped, p3[7].mapped);
  EXPECT_EQ(a2[3].mapped, 12);
}

TEST_F(ColourTableTest, UnsafePaletteNamesNeverBecomeFileNames) {
  for (const char* name : {"../Office.pal", "a/b.pal", "..", "c:x.pal"}) {
    SetCurrentPaletteName(name);
    EXPECT_EQ(ColourTableFilePath(), "") << name;
    ColourSide p, a;
    AcadColorTableLoad(p, a);
    EXPECT_EQ(ColourTableSave(p, a), 2) << name;
  }
}

}  // namespace
}  // namespace krvn::test
