#include <cmath>

#include "database/extents.h"
#include "database/upcalls.h"
#include "platform/font_service.h"
#include "support/krvn_test.h"
#include "fonts/font_cache.h"
#include "fonts/default_fonts.h"
#include "text/text_hooks.h"
#include "fonts/ttf_fonts.h"

namespace krvn {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kFamily = "DejaVu Sans";

class TTFFontsTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    savedDefault_ = DefaultFonts.trueTypeFont;
    DefaultFonts.trueTypeFont = "No Default Family Krvn";
    InstallTextHooks();
  }
  void TearDown() override {
    DefaultFonts.trueTypeFont = savedDefault_;
    SetTextHooks(nullptr);
    KrvnTest::TearDown();
  }
  std::string errorLine() const { return sink.line(platform::Panel::Error); }

 private:
  std::string savedDefault_;
};

point Xf(const mat4& m, double x, double y) {
  point r{};
  pnt_xform(point{x, y, 0}, r, m);
  return r;
}

TEST_F(TTFFontsTest, TextMatrixShearsThenScalesThenRotates) {
  mat4 m;
  TextMatrix(m, 2, 0.5, 0, 0);
  EXPECT_NEAR(Xf(m, 1, 1).x, 4, 1e-12);
  EXPECT_NEAR(Xf(m, 1, 1).y, 2, 1e-12);
  TextMatrix(m, 1, 1, kPi / 2, 0);
  EXPECT_NEAR(Xf(m, 1, 0).x, 0, 1e-12);
  EXPECT_NEAR(Xf(m, 1, 0).y, 1, 1e-12);
  // Shear first: (0, 1) leans to (tan s, 1) before the turn.
  TextMatrix(m, 1, 1, kPi / 2, kPi / 4);
  EXPECT_NEAR(Xf(m, 0, 1).x, -1, 1e-12);
  EXPECT_NEAR(Xf(m, 0, 1).y, 1, 1e-12);
}

TEST_F(TTFFontsTest, CapitalAIsExactlyTheTextSizeTall) {
  TTFTransform t;
  TTFFontInfo* info = TTFPrepareFont(kFamily, 0, t, 0, 0, 1, 2.5);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->key, "DejaVu Sans B=0");
  std::unique_ptr<Tgpc_polygon> once;
  const Tgpc_polygon* a = TTFGlyphPolygons(*info, 'A', once);
  ASSERT_NE(a, nullptr);
  Point2D lo{}, hi{};
  ASSERT_TRUE(a->GetExtents(lo, hi, true));
  // 100 info units, within the rounding of the measured height.
  EXPECT_NEAR(hi.y, 100.0, 0.5);
  EXPECT_NEAR(lo.y, 0.0, 1e-9);
  EXPECT_NEAR(Xf(t.m, 0, hi.y).y, 2.5, 0.0125);
  // The blank has an advance and no outline; its pen still moves.
  EXPECT_GT(info->advances[32], 0);
  EXPECT_EQ(TTFGlyphPolygons(*info, ' ', once), nullptr);
}

TEST_F(TTFFontsTest, WeightsBelowThreeShareOneMeasuredFont) {
  TTFTransform t;
  TTFFontInfo* w0 = TTFPrepareFont(kFamily, 0, t, 0, 0, 1, 1);
  TTFFontInfo* w2 = TTFPrepareFont(kFamily, 2, t, 0, 0, 1, 1);
  TTFFontInfo* w3 = TTFPrepareFont(kFamily, 3, t, 0, 0, 1, 1);
  ASSERT_TRUE(w0 && w2 && w3);
  EXPECT_EQ(w0, w2);
  EXPECT_NE(w2, w3);
  EXPECT_EQ(w3->key, "DejaVu Sans B=1");
  EXPECT_GT(w3->advances['A'], w0->advances['A']);
  // The family is found without regard to case, under its installed name.
  EXPECT_EQ(TTFPrepareFont("dejavu sans", 1, t, 0, 0, 1, 1), w0);
}

TEST_F(TTFFontsTest, AnySlantShearsByFifteenDegrees) {
  for (const double slant : {0.01, 0.3, -1.0}) {
    TTFTransform t;
    ASSERT_TRUE(TTFPrepareFont(kFamily, 0, t, 0, slant, 1, 100));
    const point top = Xf(t.m, 0, 100);
    EXPECT_NEAR(std::atan2(top.x, top.y), kPi / 12, 1e-12) << slant;
  }
}

TEST_F(TTFFontsTest, WidthAddsTheSpacingOncePerCharacter) {
  TTFTransform t;
  TTFFontInfo* info = TTFPrepareFont(kFamily, 0, t, 0, 0, 1, 10);
  ASSERT_NE(info, nullptr);
  const double plain = TTFTextWidth(kFamily, "AVA", 1.0, 1.0, 10);
  EXPECT_NEAR(plain, (2 * info->advances['A'] + info->advances['V']) * 0.1, 1e-9);
  // Factor 2: each character moves one further spacing of 1.6 blanks, as
  // the drawing moves the pen.
  const double wide = TTFTextWidth(kFamily, "AVA", 2.0, 1.0, 10);
  EXPECT_NEAR(wide - plain, 3 * 1.6 * info->advances[32] * 0.1, 1e-9);
  // Aspect 2 halves the width (up to the rounding of the measured width).
  EXPECT_NEAR(TTFTextWidth(kFamily, "AVA", 1.0, 2.0, 10), plain / 2, plain * 0.01);
  EXPECT_EQ(TTFTextWidth(kFamily, "", 1.0, 1.0, 10), 0.0);
}

TEST_F(TTFFontsTest, MissingFamilyTakesTheDefaultAndWithoutOneMeasuresNothing) {
  EXPECT_EQ(TTFTextWidth("No Such Family Krvn", "abc", 1, 1, 1), 0.0);
  EXPECT_NE(errorLine().find("No Such Family Krvn"), std::string::npos);
  DefaultFonts.trueTypeFont = kFamily;
  EXPECT_DOUBLE_EQ(TTFTextWidth("No Such Family Krvn", "abc", 1, 1, 1), TTFTextWidth(kFamily, "abc", 1, 1, 1));
}

TEST_F(TTFFontsTest, GlyphsAreFlattenedOnce) {
  TTFTransform t;
  TTFFontInfo* info = TTFPrepareFont(kFamily, 0, t, 0, 0, 1, 1);
  ASSERT_NE(info, nullptr);
  std::unique_ptr<Tgpc_polygon> once;
  const int64_t before = platform::FontFace::OutlineRequests();
  const Tgpc_polygon* o1 = TTFGlyphPolygons(*info, 'o', once);
  const int64_t after = platform::FontFace::OutlineRequests();
  const Tgpc_polygon* o2 = TTFGlyphPolygons(*info, 'o', once);
  ASSERT_NE(o1, nullptr);
  EXPECT_EQ(o1, o2);
  EXPECT_LE(after - before, 1);
  EXPECT_EQ(platform::FontFace::OutlineRequests(), after);
  EXPECT_EQ(o1->ContourCount(), 2);
  EXPECT_EQ(once, nullptr);
}

TEST_F(TTFFontsTest, FontCacheEntriesAndTextWidthsComeFromTheFamily) {
  TFontLogMetric m;
  ASSERT_TRUE(TrueTypeFamilyFind(kFamily, m));
  const int32_t font = GetFontIndex(kFamily, kFontKindTrueType);
  int32_t heightUnits = 0, spaceWidth = 0;
  GetFontCellSize(font, heightUnits, spaceWidth);
  EXPECT_EQ(heightUnits, static_cast<int32_t>(std::nearbyint(0.75 * m.lfHeight)));
  EXPECT_EQ(spaceWidth, m.lfWidth);
  EXPECT_DOUBLE_EQ(txt_width("Hello", font, 3, 1, 1), TTFTextWidth(kFamily, "Hello", 1, 1, 3));
}

TEST_F(TTFFontsTest, OnlyRightToLeftFamiliesAreReordered) {
  std::string latin = "abc";
  EXPECT_FALSE(TTFReorderText(latin, kFamily));
  EXPECT_EQ(latin, "abc");
  std::string none;
  EXPECT_FALSE(TTFReorderText(none, kFamily));
}

TEST_F(TTFFontsTest, LineFeedMovesOneCellDownAcrossTheBaseline) {
  TTFTransform t;
  TTFFontInfo* info = TTFPrepareFont(kFamily, 0, t, 0, 0, 1, 2);
  ASSERT_NE(info, nullptr);
  point pen{5, 5, 0};
  TTFLineFeed(pen, t, 1.5, 0);
  EXPECT_NEAR(pen.x, 5, 1e-12);
  EXPECT_NEAR(pen.y, 5 - 1.5 * info->height * 0.02, 1e-9);
}

}  // namespace
}  // namespace krvn
