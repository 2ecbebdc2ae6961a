#include "exchange/dwg/dxf_options.h"

#include <string>

#include <gtest/gtest.h>

#include "support/krvn_test.h"

namespace krvn::dxf {
namespace {

class DxfOptionsTest : public test::KrvnTest {};

TEST_F(DxfOptionsTest, ColourMapWithoutTableIsTheIdentityAndOutOfRangeTakesTheCustomColour) {
  ASSERT_TRUE(DxfColorMapLoad(true, false));
  const DxfColorMap& map = DxfColorMapCurrent();
  EXPECT_EQ(map[0], 7);
  for (int i = 1; i < 256; ++i) ASSERT_EQ(DxfMapColour(map, i), i);
  // Numbers beyond the map's 256 entries never index it.
  for (int bad : {-1, 256, 257, 1000, -2147483647 - 1, 2147483647}) EXPECT_EQ(DxfMapColour(map, bad), 7) << bad;

  // With the table every entry holds a palette colour.
  ASSERT_TRUE(DxfColorMapLoad(true, true));
  for (int i = 1; i < 256; ++i) {
    ASSERT_GE(DxfMapColour(DxfColorMapCurrent(), i), 1);
  }
}

TEST_F(DxfOptionsTest, TextSizeTableLookup) {
  const std::string table =
      "3\n"
      "; sizes for the imported fonts\n"
      "ROMANS\n"
      "80 0.9\n"
      "simplex\n"
      "50\n"
      "; zero leaves heights alone\n"
      "TXT  \n"
      "0\n";
  const struct {
    const char* font;
    double size;
    double width;
  } cases[] = {
      {"ROMANS", 0.8, 0.9}, {"SIMPLEX", 1.0, 1.0},  // lower-case entries never match
      {"TXT", 0.0, 1.0},    {"ARIAL", 1.0, 1.0},
  };
  for (const auto& c : cases) {
    double w = -1;
    EXPECT_DOUBLE_EQ(DxfTextSizeLookup(table, c.font, w), c.size) << c.font;
    EXPECT_DOUBLE_EQ(w, c.width) << c.font;
  }
  double w = -1;
  EXPECT_DOUBLE_EQ(DxfTextSizeLookup("", "ROMANS", w), 1.0);
  EXPECT_DOUBLE_EQ(DxfTextSizeLookup("99999999\nROMANS\n", "ROMANS", w), 1.0);  // count beyond the text
  EXPECT_DOUBLE_EQ(DxfTextSizeLookup("1\n" + std::string(81, 'A') + "\n50\n", std::string(81, 'A'), w), 1.0);
}

TEST_F(DxfOptionsTest, TextSizeAdjustWithoutTableOnlyTurnsTheWidthFactor) {
  double w = 0.8;
  EXPECT_DOUBLE_EQ(DxfTextSizeAdjust("ROMANS", false, w, 10.0), 10.0);
  EXPECT_DOUBLE_EQ(w, 1.25);
  w = 0.8;
  EXPECT_DOUBLE_EQ(DxfTextSizeAdjust("ROMANS", true, w, 10.0), 10.0);
  EXPECT_DOUBLE_EQ(w, 0.8);
  w = 0;
  DxfTextSizeAdjust("ROMANS", true, w, 10.0);
  EXPECT_DOUBLE_EQ(w, 1.0);
}

TEST_F(DxfOptionsTest, StringsFromFixedBuffers) {
  const char name[8] = {'S', 'H', 'E', 'E', 'T', '1', 'X', 'Y'};  // no terminator
  EXPECT_EQ(DxfStrFromBuf(name, 5), "SHEET1");
  EXPECT_EQ(DxfStrFromBuf("AB\0CD", 4), "AB");
  EXPECT_EQ(DxfStrFromBuf(name, -1), "");
}

TEST_F(DxfOptionsTest, PaperSpaceSwitchIsReadOnceAndChangedForTheRun) {
  DxfSetIncludePaperSpace(true);
  EXPECT_TRUE(DxfIncludePaperSpace());
  DxfSetIncludePaperSpace(false);
  EXPECT_FALSE(DxfIncludePaperSpace());
}

}  // namespace
}  // namespace krvn::dxf
