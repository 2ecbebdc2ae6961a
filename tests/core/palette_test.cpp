#include "core/palette.h"

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "formatter_fixture.h"

namespace krvn {
namespace {

class PaletteTest : public test::FormatterTest {
 protected:
  void SetUp() override {
    FormatterTest::SetUp();
    setMessages({{602, "Red"}, {603, "Yellow"}});
    PaletteInit(Palette);
  }
};

TEST_F(PaletteTest, DefaultNamesAndNameTexts) {
  EXPECT_EQ(PaletteEntryName(Palette[0]), "Black");
  EXPECT_EQ(PaletteDefaultName(1), "Red");
  EXPECT_EQ(PaletteEntryName(Palette[2]), "Yellow");
  EXPECT_EQ(PaletteEntryName(Palette[16]), "Color_16");
  EXPECT_EQ(PaletteEntryName(Palette[255]), "Color_255");
  EXPECT_EQ(PaletteColorNameStr(1), "Red     ");
  std::string s;
  ClrNameTrim(1, true, s);
  EXPECT_EQ(s, "Red");
  ClrNameTrim(1, false, s);
  EXPECT_EQ(s, "Red     ");
  PaletteSetName(20, std::string(100, 'x'));
  EXPECT_EQ(PaletteEntryName(Palette[20]).size(), 81u);
  PaletteSetName(21, "  ");
  PaletteSetRGB(21, 0x00332211);
  Palette[21].displayColor = 0;
  PaletteFixNames();
  EXPECT_EQ(PaletteEntryName(Palette[21]), "Color_21");
  EXPECT_EQ(Palette[21].displayColor, 0x00332211u);
  // Numbers outside the palette use entry 1.
  PaletteSetName(700, "Seven hundred");
  EXPECT_EQ(PaletteEntryName(Palette[1]), "Seven hundred");
}

TEST_F(PaletteTest, ColourNumbers) {
  PaletteSetRGB(1, 0x000000FF);
  PaletteSetRGB(7, 0x00123456);
  EXPECT_EQ(KRVNRGBtoRGB(1255), 255u);
  EXPECT_EQ(RGBtoKRVNRGB(255), 1255);
  EXPECT_EQ(KRVNRGBtoRGB(7), 0x00123456u);
  EXPECT_EQ(KRVNRGBtoRGB(500), 0x000000FFu);
  EXPECT_EQ(KRVNRGBtoRGB(-3), 0x000000FFu);
  EXPECT_EQ(ClrDisplayRGB(1000 + 0x00ABCDEF), 0x00ABCDEFu);
  EXPECT_EQ(ClrDisplayRGB(7), 0x00123456u);
  EXPECT_EQ(ClrDisplayRGB(500), 0x00FFFFFFu);
  uint8_t r, g, b;
  KRVNPenToRGB(7, r, g, b);
  EXPECT_EQ(r, 0x56);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x12);
  KRVNPenToRGB(1000 + 0x00010203, r, g, b);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(InvertRGB(0x00123456), 0x00EDCBA9u);
  EXPECT_TRUE(IsInverseRGB(0x00123456, 0x00EDCBA9));
  EXPECT_FALSE(IsInverseRGB(0x00123456, 0x00123456));
}

TEST_F(PaletteTest, NearestEntry) {
  for (int n = 1; n < kPaletteEntries; ++n) PaletteSetRGB(n, 0x00808080);
  PaletteSetRGB(9, 0x00112233);
  PaletteSetRGB(4, 0x00112233);
  PaletteSetRGB(12, 0x00000000);
  EXPECT_EQ(ColorToPaletteIndex(0x00112233, false), 4);  // the lower of two equal entries
  EXPECT_EQ(ColorToPaletteIndex(0x00112234, false), 4);
  EXPECT_EQ(ColorToPaletteIndex(0x00050505, false), 12);
  SetSessionBackgroundColor(0x00FFFFFF);
  EXPECT_EQ(ColorToPaletteIndex(0x00FFFFFF, true), 12);  // white on white becomes black
  EXPECT_EQ(ColorToPaletteIndex(0x00FFFFFF, false), 1);  // the first of the greys
}

TEST_F(PaletteTest, BackgroundAndPush) {
  PaletteSetRGB(5, 0x00FFFFFF);
  PaletteSetRGB(6, 0x00303030);
  PaletteAdjustToBackground(0x00FFFFFF);
  EXPECT_EQ(Palette[5].red, 0);
  EXPECT_EQ(Palette[5].displayColor, 0u);
  EXPECT_EQ(Palette[6].displayColor, 0x00303030u);

  writeFile("KRVNWIN.Ini", "[Paths]\r\nINSTALL_DIR=" + programDir() +
                               "\r\n[PaletteFile]\r\nDisplay RGB Push=TRUE\r\nDisplay RGB Push Percentage=-30\r\n");
  LoadRgbPushSettings();
  EXPECT_TRUE(RgbPush.displayPush);
  EXPECT_DOUBLE_EQ(RgbPush.displayFraction, 0.3);
  EXPECT_EQ(RgbPush.displayThreshold, 56);
  EXPECT_FALSE(RgbPush.plotterPush);

  SetSessionBackgroundColor(0);
  const uint32_t pushed = PushDisplayRGB(0x00303030);  // dark grey on black is lightened
  EXPECT_GT(pushed & 0xFF, 0x30u);
  EXPECT_EQ(pushed, 0x00343434u);
  EXPECT_EQ(PushDisplayRGB(0x00808080), 0x00808080u);  // far enough from the background
  EXPECT_EQ(PushPlotterRGB(0x00FFFFFF), 0x00FFFFFFu);  // plotter push off

  RgbPush.plotterPush = true;
  EXPECT_LT(PushPlotterRGB(0x00FFFFFF) & 0xFF, 0xFFu);  // white on white paper darkens
  PaletteAdjustToBackground(0);
  EXPECT_GT(Palette[6].displayColor & 0xFF, 0x30u);
  EXPECT_EQ(Palette[6].red, 0x30);  // the palette keeps its colour
}

TEST_F(PaletteTest, ContrastColour) {
  PaletteSetRGB(3, 0);
  EXPECT_EQ(PaletteContrastColor(3), 0x00FFFFFFu);
  PaletteSetRGB(3, 0x00808080);
  EXPECT_EQ(PaletteContrastColor(3), 0x00555555u);
}

}  // namespace
}  // namespace krvn
