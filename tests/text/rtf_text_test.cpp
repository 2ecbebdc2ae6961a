#include <cmath>

#include "support/krvn_test.h"
#include "text/runs/rtf_text.h"
#include "fonts/default_fonts.h"

namespace krvn {
namespace {

class RTFTextTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    saved_ = DefaultFonts.trueTypeFont;
    DefaultFonts.trueTypeFont = "DejaVu Sans";
  }
  void TearDown() override {
    DefaultFonts.trueTypeFont = saved_;
    KrvnTest::TearDown();
  }
  static std::vector<TMTextObject> Runs(const TRTFText& t) {
    std::vector<TMTextObject> out;
    TMTextObject r;
    for (int32_t i = 0; t.GetRun(i, r); ++i) out.push_back(r);
    return out;
  }
  std::string saved_;
};

TEST_F(RTFTextTest, ABracedHeightAppliesToItsGroupOnly) {
  const TRTFText t(1, true, "{\\H2x;ab}cd", "DejaVu Sans", 1.0);
  const std::vector<TMTextObject> r = Runs(t);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].text, "ab");
  EXPECT_DOUBLE_EQ(r[0].format.height, 2.0);
  EXPECT_EQ(r[1].text, "cd");
  EXPECT_DOUBLE_EQ(r[1].format.height, 1.0);
  EXPECT_EQ(r[0].FontName(), "DejaVu Sans");
  EXPECT_EQ(r[0].glyphs, r[1].glyphs);  // one font, measured once
  EXPECT_NEAR(r[0].glyphs->unitsFactor, 0.01, 1e-12);
  EXPECT_GT(r[0].glyphs->advances['a'], 0);
  EXPECT_GT(r[0].glyphs->lineFactor, 0.0);
  TMTextObject none;
  EXPECT_FALSE(t.GetRun(2, none));
  EXPECT_FALSE(t.GetRun(-1, none));
}

TEST_F(RTFTextTest, CodesAndTheirArguments) {
  struct Case {
    const char* text;
    size_t run;
    const char* runText;
    double height, slant, aspect, tracking;
    int colour, flags, weight;
  };
  const Case cases[] = {
      {"\\C300;x", 0, "x", 1, 0, 1, 1, 44, 0, 1},
      {"\\C0;x", 0, "x", 1, 0, 1, 1, 1, 0, 1},
      {"\\C1234;x", 0, "x", 1, 0, 1, 1, 1, 0, 1},
      {"\\T9;x", 0, "x", 1, 0, 1, 4, 1, 0, 1},
      {"\\W0;x", 0, "x", 1, 0, 1, 1, 1, 0, 1},
      {"\\W2;x", 0, "x", 1, 0, 0.5, 1, 1, 0, 1},
      {"\\Q15;x", 0, "x", 1, 0.2617993877991494, 1, 1, 1, 0, 1},
      {"\\H9;x", 0, "x", 1, 0, 1, 1, 1, 0, 1},        // beyond 8 times the base
      {"\\H0.5;x", 0, "x", 0.5, 0, 1, 1, 1, 0, 1},
      {"\\Fx|b1|i1;x", 0, "x", 1, 0.5235987755982988, 1, 1, 1, 3, 3},
      {"\\L\\Ox", 0, "x", 1, 0, 1, 1, 1, 12, 1},
      {"a\\~b\\\\c\\{\\}\\zd", 0, "a\xA0" "b\\c{}\\zd", 1, 0, 1, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    const TRTFText t(1, true, c.text, "DejaVu Sans", 1.0);
    TMTextObject r;
    ASSERT_TRUE(t.GetRun(static_cast<int32_t>(c.run), r)) << c.text;
    EXPECT_EQ(r.text, c.runText) << c.text;
    EXPECT_NEAR(r.format.height, c.height, 1e-12) << c.text;
    EXPECT_NEAR(r.format.slant, c.slant, 1e-12) << c.text;
    EXPECT_NEAR(r.format.aspect, c.aspect, 1e-12) << c.text;
    EXPECT_NEAR(r.format.tracking, c.tracking, 1e-12) << c.text;
    EXPECT_EQ(r.format.colour, c.colour) << c.text;
    EXPECT_EQ(r.format.flags, c.flags) << c.text;
    EXPECT_EQ(r.format.weight, c.weight) << c.text;
  }
}

TEST_F(RTFTextTest, StackedFractionsSplitAfterTheLastBlank) {
  const TRTFText t(1, true, "1 2\\S1/2;", "DejaVu Sans", 1.0);
  const std::vector<TMTextObject> r = Runs(t);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].text, "1 ");
  EXPECT_EQ(r[0].format.stacked, 0);
  EXPECT_EQ(r[1].text, "2\\S1/2");
  EXPECT_EQ(r[1].format.stacked, 1);
  EXPECT_EQ(t.Codes(), "\\S ");
  // A non-breaking space ends the whole number as a blank does.
  const std::vector<TMTextObject> n = Runs(TRTFText(1, true, "1\\~2\\S1/2;", "DejaVu Sans", 1.0));
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[0].text, "1\xA0");
  EXPECT_EQ(n[1].text, "2\\S1/2");
}

TEST_F(RTFTextTest, ParagraphsNestingAndUnfinishedInputStayBounded) {
  const std::vector<TMTextObject> p = Runs(TRTFText(1, true, "a\\Pb", "DejaVu Sans", 1.0));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].text, "\r");
  // Ten opening braces push nine levels; the closing ones never pop the
  // base, and a height set inside is gone after them.
  const std::vector<TMTextObject> n =
      Runs(TRTFText(1, true, "{{{{{{{{{{\\H2;a}}}}}}}}}}}}}}b", "DejaVu Sans", 1.0));
  ASSERT_EQ(n.size(), 2u);
  EXPECT_DOUBLE_EQ(n[1].format.height, 1.0);
  // An argument without its ";" ends with the text; a lone backslash stays.
  EXPECT_EQ(Runs(TRTFText(1, true, "x\\H2", "DejaVu Sans", 1.0)).size(), 1u);
  const std::vector<TMTextObject> b = Runs(TRTFText(1, true, "x\\", "DejaVu Sans", 1.0));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].text, "x\\");
  EXPECT_TRUE(Runs(TRTFText(1, true, "", "DejaVu Sans", 1.0)).empty());
  // A base height of 0 counts as 1.
  EXPECT_DOUBLE_EQ(Runs(TRTFText(0, true, "q", "DejaVu Sans", 0.0))[0].format.height, 1.0);
  EXPECT_EQ(Runs(TRTFText(0, true, "q", "DejaVu Sans", 0.0))[0].format.colour, 1);
}

TEST_F(RTFTextTest, FontNamesAreClassifiedByExtensionAndTheFontsFolder) {
  std::string a = "Romans.SHX ";
  EXPECT_EQ(ClassifyFontName(a), 0);
  EXPECT_EQ(a, "Romans");
  std::string b = "Some Family";
  EXPECT_EQ(ClassifyFontName(b), 1);
  std::string c = "Arial.ttf";
  EXPECT_EQ(ClassifyFontName(c), 1);
  EXPECT_EQ(c, "Arial");
}

}  // namespace
}  // namespace krvn
