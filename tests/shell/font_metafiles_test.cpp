// Vector fonts written as one metafile per character: the pictures hold
// the glyph's strokes between the two baseline ticks, flipped so that y
// points down with a margin of 10; characters without strokes and fonts
// that cannot be loaded write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/emf_file.h"
#include "platform/paths.h"
#include "shell/font_metafiles.h"
#include "support/krvn_test.h"
#include "fonts/font_cache.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class FontMetafilesTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    std::ifstream in(fixturePath("../../support/fonts/romans.shx"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    ASSERT_FALSE(ss.str().empty());
    writeFile("Fonts/romans.shx", ss.str());
    ClearFontCache();
  }
  void TearDown() override {
    ClearFontCache();
    KrvnTest::TearDown();
  }
  std::string root() const { return path("Out/EMF/"); }
  std::vector<platform::EmfRecord> Picture(const std::string& relative) const {
    std::vector<platform::EmfRecord> r;
    EXPECT_TRUE(platform::ReadEmfRecords(readFile(relative), r)) << relative;
    return r;
  }
};

TEST_F(FontMetafilesTest, EachCharacterWithStrokesBecomesAPictureInItsFontsFolder) {
  const int32_t written = WriteFontMetafiles({"romans", "NoSuchFont"}, root(), 48.0, 2);
  EXPECT_GT(written, 90);
  EXPECT_TRUE(fs::exists(nativePath("Out/EMF/romans/065.emf")));
  EXPECT_FALSE(fs::exists(nativePath("Out/EMF/romans/032.emf")));  // the space draws no stroke
  EXPECT_FALSE(fs::exists(nativePath("Out/EMF/NoSuchFont")));
  EXPECT_EQ(sink.line(platform::Panel::Message), "Processing 2 of 2 - NoSuchFont");

  // The picture of "A" against the strokes drawn for it: the box of every
  // end point, ticks included, and each segment moved and flipped into it.
  int32_t font = 0;
  ASSERT_TRUE(GetFontIndexOk("romans", kFontKindVector, font));
  const GlyphStrokes s = CharacterStrokes(font, 'A', 48.0);
  ASSERT_GT(s.segments.size(), 2u);
  const int32_t x0 = static_cast<int32_t>(std::nearbyint(s.minX)), y0 = static_cast<int32_t>(std::nearbyint(s.minY));
  const int32_t w = static_cast<int32_t>(std::nearbyint(s.maxX)) - x0;
  const int32_t h = static_cast<int32_t>(std::nearbyint(s.maxY)) - y0;
  EXPECT_EQ(x0, -20);
  EXPECT_EQ(y0, 0);
  const std::vector<platform::EmfRecord> r = Picture("Out/EMF/romans/065.emf");
  ASSERT_EQ(r.size(), 3 + 2 * s.segments.size() + 3);
  EXPECT_EQ((std::vector<uint32_t>(r[0].words.begin(), r[0].words.begin() + 4)),
            (std::vector<uint32_t>{0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h + 20)}));
  EXPECT_EQ(r[1].words[2], 2u);  // the pen's width
  // The left tick first: (-10, 0) to (-20, 0), on the line 10 above the
  // bottom margin.
  EXPECT_EQ(r[3].words, (std::vector<uint32_t>{10, static_cast<uint32_t>(h + 10)}));
  EXPECT_EQ(r[4].words, (std::vector<uint32_t>{0, static_cast<uint32_t>(h + 10)}));
  for (size_t i = 0; i < s.segments.size(); ++i) {
    const auto& [a, b] = s.segments[i];
    const int32_t ax = static_cast<int32_t>(std::nearbyint(a.x)) - x0;
    const int32_t ay = h + y0 - static_cast<int32_t>(std::nearbyint(a.y)) + 10;
    EXPECT_EQ(r[3 + 2 * i].type, platform::kEmrMoveToEx);
    EXPECT_EQ(static_cast<int32_t>(r[3 + 2 * i].words[0]), ax) << i;
    EXPECT_EQ(static_cast<int32_t>(r[3 + 2 * i].words[1]), ay) << i;
    EXPECT_EQ(r[4 + 2 * i].type, platform::kEmrLineTo);
    EXPECT_EQ(static_cast<int32_t>(r[4 + 2 * i].words[0]), static_cast<int32_t>(std::nearbyint(b.x)) - x0) << i;
  }
}

TEST_F(FontMetafilesTest, ANarrowGlyphsPictureSpansBothTicks) {
  int32_t font = 0;
  ASSERT_TRUE(GetFontIndexOk("romans", kFontKindVector, font));
  const GlyphStrokes s = CharacterStrokes(font, '.', 12.0);
  ASSERT_GT(s.segments.size(), 2u);
  double glyphRight = -1e9;  // the strokes between the two ticks
  for (size_t i = 1; i + 1 < s.segments.size(); ++i)
    glyphRight = std::max({glyphRight, s.segments[i][0].x, s.segments[i][1].x});
  EXPECT_LT(glyphRight, 10.0);
  const std::vector<platform::EmfRecord> r = [&] {
    std::vector<platform::EmfRecord> out;
    EXPECT_TRUE(platform::ReadEmfRecords(GlyphMetafile(s, 1), out));
    return out;
  }();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].words[2], 40u);  // from -20 to 20

  // Only the ticks: no picture.
  GlyphStrokes ticks;
  ticks.Add({-10, 0}, {-20, 0});
  ticks.Add({10, 0}, {20, 0});
  EXPECT_EQ(GlyphMetafile(ticks, 1), "");
  // A text size past the metafile's coordinates gives no picture either.
  EXPECT_EQ(GlyphMetafile(CharacterStrokes(font, 'A', 1e12), 1), "");
}

TEST_F(FontMetafilesTest, AnEmptyFontListMakesNoFolder) {
  EXPECT_EQ(WriteFontMetafiles({}, root(), 48.0, 1), 0);
  EXPECT_FALSE(fs::exists(nativePath("Out")));
}

}  // namespace
}  // namespace krvn::test
