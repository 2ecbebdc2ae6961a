#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/font_service.h"
#include "support/krvn_test.h"

namespace krvn::platform {
namespace {

// Counts the pieces of one outline.
class CountingSink final : public OutlineSink {
 public:
  void MoveTo(double, double) override { ++contours; }
  void LineTo(double, double) override { ++lines; }
  void ConicTo(double, double, double, double) override { ++conics; }
  void CubicTo(double, double, double, double, double, double) override { ++cubics; }
  int contours = 0, lines = 0, conics = 0, cubics = 0;
};

std::unique_ptr<FontFace> DejaVu(bool bold = false) {
  std::string file;
  int32_t index = 0;
  bool synth = false;
  if (!FindFontFile("DejaVu Sans", bold, file, index, synth)) return nullptr;
  return FontFace::Open(file, index, synth);
}

TEST(FontServiceTest, FamiliesAreListedOnceSortedAndFoundByTheirOwnNameOnly) {
  const std::vector<std::string> families = InstalledFontFamilies();
  ASSERT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (size_t i = 1; i < families.size(); ++i) EXPECT_LT(lower(families[i - 1]), lower(families[i]));

  std::string file;
  int32_t index = 0;
  bool synth = true;
  EXPECT_TRUE(FindFontFile("dejavu sans", false, file, index, synth));
  EXPECT_FALSE(synth);
  EXPECT_NE(file.find("DejaVuSans"), std::string::npos);
  // fontconfig would substitute some family for any name: a substitute is
  // not the family asked for.
  EXPECT_FALSE(FindFontFile("No Such Family Krvn", false, file, index, synth));
  EXPECT_FALSE(FindFontFile("", false, file, index, synth));
}

TEST(FontServiceTest, BoldFaceIsItsOwnFile) {
  std::string regular, bold;
  int32_t index = 0;
  bool synth = false;
  ASSERT_TRUE(FindFontFile("DejaVu Sans", false, regular, index, synth));
  ASSERT_TRUE(FindFontFile("DejaVu Sans", true, bold, index, synth));
  EXPECT_NE(regular, bold);
  EXPECT_FALSE(synth);
}

TEST(FontServiceTest, MetricsAdvancesAndOutlinesInFontUnits) {
  const std::unique_ptr<FontFace> face = DejaVu();
  ASSERT_TRUE(face);
  const FontFamilyMetrics m = face->Metrics();
  EXPECT_EQ(m.unitsPerEm, 2048);
  EXPECT_GT(m.cellHeight, m.unitsPerEm);
  EXPECT_GT(m.avgWidth, 0);
  EXPECT_TRUE(m.latin);
  EXPECT_TRUE(m.hebrew);

  const uint32_t a = face->GlyphOf(U'A');
  ASSERT_NE(a, 0u);
  double adv = 0, top = 0;
  ASSERT_TRUE(face->Advance(a, adv));
  EXPECT_EQ(adv, 1401);  // DejaVu Sans 'A', unhinted
  ASSERT_TRUE(face->Top(a, top));
  EXPECT_EQ(top, 1493);

  CountingSink o;
  const int64_t before = FontFace::OutlineRequests();
  ASSERT_TRUE(face->Outline(face->GlyphOf(U'o'), o));
  EXPECT_EQ(FontFace::OutlineRequests(), before + 1);
  EXPECT_EQ(o.contours, 2);
  EXPECT_GT(o.conics, 0);
  // The blank has an advance and no outline.
  CountingSink blank;
  EXPECT_FALSE(face->Outline(face->GlyphOf(U' '), blank));
  EXPECT_EQ(face->GlyphOf(U'\U0010FFFD'), 0u);
}

TEST(FontServiceTest, FilesFreeTypeRefusesGiveNoFace) {
  const std::string path = testing::TempDir() + "krvn_not_a_font.ttf";
  {
    std::ofstream out(path, std::ios::binary);
    out << "This is not a font, only some bytes that end early.";
  }
  EXPECT_EQ(FontFace::Open(path, 0, false), nullptr);
  EXPECT_EQ(FontFace::Open(path + ".missing", 0, false), nullptr);
  EXPECT_EQ(FontFace::Open("", 0, false), nullptr);
}

TEST(FontServiceTest, CodePagesAndDisplayOrder) {
  EXPECT_EQ(CodePageToUnicode(0x80, 1252), U'\u20AC');
  EXPECT_EQ(CodePageToUnicode(0xE0, 1255), U'\u05D0');
  EXPECT_EQ(CodePageToUnicode(0x41, 1255), U'A');
  // Alef, bet, gimel typed in that order show right to left.
  std::string hebrew = "\xE0\xE1\xE2";
  ASSERT_TRUE(ReorderForDisplay(hebrew, 1255));
  EXPECT_EQ(hebrew, "\xE2\xE1\xE0");
  std::string latin = "abc";
  EXPECT_FALSE(ReorderForDisplay(latin, 1255));
  EXPECT_EQ(latin, "abc");
  std::string other = "\xE0\xE1";
  EXPECT_FALSE(ReorderForDisplay(other, 1252));
}

}  // namespace
}  // namespace krvn::platform
