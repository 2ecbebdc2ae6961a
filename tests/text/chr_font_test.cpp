#include "core/messages.h"
#include "core/message_files.h"
#include "core/settings.h"
#include "support/krvn_test.h"
#include "text/font_test_bytes.h"
#include "fonts/chr_font.h"
#include "fonts/font_cache.h"

namespace krvn {
namespace {

using test::Bytes;
using test::ChrRecord;
using test::ChrRecordRaw;

constexpr const char* kSig = "KRVN CHR";

// Signature, the reserved byte, glyph 0 (height 12 + 9), glyph 32 (width 5).
std::string ChrHead() {
  return std::string(kSig) + '\x01' + ChrRecord(0, Bytes({12, 9}), 0) +
         ChrRecord(32, Bytes({2, 8, 5, 0}), 500);
}

std::string Glyph(const ChrGlyphTable& t, uint8_t code) { return std::string(ChrGlyphRead(t, code)); }

TEST(ChrFont, RecordsWidthsAndGlyphs) {
  const std::string file = ChrHead() + ChrRecord('A', Bytes({0x10}), 250) +
                           ChrRecord('B', Bytes({0x20, 0x30}), 350) +
                           ChrRecord('C', Bytes({0x40}), -150) + ChrRecord('D', "", 900) +
                           ChrRecord('A', Bytes({0x11, 0x12}), 700);
  ChrGlyphTable t;
  const ChrFontResult r = ReadChrFont(file, kSig, false, t);
  ASSERT_TRUE(r.loaded);
  EXPECT_EQ(r.heightUnits, 21);
  EXPECT_EQ(r.spaceWidth, 5);
  // Hundredths rounded to even: 3.5 -> 4, -1.5 -> -2; a later record replaces.
  EXPECT_EQ(t.glyphs['A'].width, 7);
  EXPECT_EQ(t.glyphs['B'].width, 4);
  EXPECT_EQ(t.glyphs['C'].width, -2);
  EXPECT_EQ(Glyph(t, 'A'), Bytes({0x11, 0x12}));
  EXPECT_EQ(Glyph(t, 'B'), Bytes({0x20, 0x30}));
  // An empty glyph and an unused code read as glyph 32.
  EXPECT_EQ(t.glyphs['D'].width, 9);
  EXPECT_EQ(Glyph(t, 'D'), Bytes({2, 8, 5, 0}));
  EXPECT_EQ(Glyph(t, 'Z'), Bytes({2, 8, 5, 0}));
  EXPECT_EQ(t.dataSize, 2u + 4 + 1 + 2 + 1 + 2 + 1);
}

TEST(ChrFont, DamagedRecordsEndTheFont) {
  ChrGlyphTable t;
  // A negative length ends the reading; what follows is lost.
  ASSERT_TRUE(ReadChrFont(ChrHead() + ChrRecordRaw('A', -3, 100, "") + ChrRecord('B', Bytes({1}), 100),
                          kSig, false, t).loaded);
  EXPECT_EQ(t.glyphs['A'].length, 0);
  EXPECT_EQ(t.glyphs['B'].length, 0);
  // A record claiming more bytes than the file has is dropped.
  ASSERT_TRUE(ReadChrFont(ChrHead() + ChrRecordRaw('A', 30000, 100, "abc"), kSig, false, t).loaded);
  EXPECT_EQ(t.glyphs['A'].length, 0);
  EXPECT_EQ(t.glyphs['A'].width, 0);
  // Every prefix of a font reads without leaving the file.
  const std::string file = ChrHead() + ChrRecord('A', Bytes({1, 2, 3}), 100);
  for (size_t n = 0; n <= file.size(); ++n) {
    ReadChrFont(file.substr(0, n), kSig, true, t);
    for (int c = 0; c < 256; ++c) {
      const std::string_view g = ChrGlyphRead(t, static_cast<uint8_t>(c));
      if (!g.empty()) {
        EXPECT_GE(g.data(), reinterpret_cast<const char*>(t.data.data()));
        EXPECT_LE(g.data() + g.size(), reinterpret_cast<const char*>(t.data.data() + t.data.size()));
      }
    }
  }
}

TEST(ChrFont, FontsThatDoNotLoad) {
  const std::string g32 = ChrRecord(32, Bytes({0x10}), 400);
  const std::string g0 = ChrRecord(0, Bytes({10, 5}), 0);
  const std::string sig = std::string(kSig) + '\x01';
  struct Case {
    const char* what;
    std::string bytes;
    bool loaded;
    int16_t height;
  } cases[] = {
      {"signature differs in case", std::string("krvn chr\x01") + g0 + g32, false, 32},
      {"signature cut", "KRVN", false, 32},
      {"no reserved byte", kSig, false, 32},
      {"no glyphs", sig, false, 32},
      {"no glyph 32", sig + g0, false, 32},
      {"glyph 32 empty", sig + g0 + ChrRecord(32, "", 400), false, 32},
      // Without glyph 0 the height comes from glyph 32 in its place.
      {"no glyph 0", sig + ChrRecord(32, Bytes({7, 8}), 400), true, 15},
      {"glyph 0 of one byte", sig + ChrRecord(0, Bytes({9}), 0) + g32, true, 9},
      {"both", sig + g0 + g32, true, 15},
  };
  for (const Case& c : cases) {
    ChrGlyphTable t;
    const ChrFontResult r = ReadChrFont(c.bytes, kSig, false, t);
    EXPECT_EQ(r.loaded, c.loaded) << c.what;
    EXPECT_EQ(r.heightUnits, c.height) << c.what;
    if (!c.loaded) {
      EXPECT_EQ(r.spaceWidth, 32) << c.what;
    }
  }
}

TEST(ChrFont, FixedWidthsTakeTheAverageOfCodes32To126) {
  // Widths 5 (blank), 6 and 10 average to 7 (integer division).
  const std::string file = ChrHead() + ChrRecord('A', Bytes({1}), 600) + ChrRecord('B', Bytes({1}), 1000) +
                           ChrRecord('C', Bytes({1}), 0) + ChrRecord(200, Bytes({1}), 0) +
                           ChrRecord(20, Bytes({1}), 0);
  ChrGlyphTable t;
  ASSERT_TRUE(ReadChrFont(file, kSig, true, t).loaded);
  EXPECT_EQ(t.glyphs['C'].width, 7);
  EXPECT_EQ(t.glyphs['Z'].width, 7);
  EXPECT_EQ(t.glyphs[200].width, 0);
  EXPECT_EQ(t.glyphs[20].width, 0);
  ASSERT_TRUE(ReadChrFont(file, kSig, false, t).loaded);
  EXPECT_EQ(t.glyphs['C'].width, 0);

  // No letter with a width at all: nothing to average, nothing changes.
  const std::string flat = std::string(kSig) + '\x01' + ChrRecord(0, Bytes({12, 9}), 0) +
                           ChrRecord(32, Bytes({1}), 0) + ChrRecord('A', Bytes({1}), -300);
  ASSERT_TRUE(ReadChrFont(flat, kSig, true, t).loaded);
  EXPECT_EQ(t.glyphs[32].width, 0);
  EXPECT_EQ(t.glyphs['A'].width, -3);
}

class ChrFileTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    // The frozen message file may not carry the signature yet.
    if (msg_get(1224).empty()) {
      const std::string rel = "Support Files/Messages and Labels/KrvnWin.Msg";
      std::string all = readFile(rel);
      const size_t at = all.find("\n1224|\xAA");
      ASSERT_NE(at, std::string::npos);
      all.insert(at + 6, kSig);
      writeFile(rel, all);
      ASSERT_EQ(msg_reload(), 0);
    }
    sig_ = msg_get(1224);
  }
  std::string sig_;
};

TEST_F(ChrFileTest, LoadChrFontReadsFromTheFontsFolder) {
  writeFile("Fonts/old.chr", sig_ + '\x01' + ChrRecord(0, Bytes({12, 9}), 0) +
                                 ChrRecord(32, Bytes({1}), 500) + ChrRecord('A', Bytes({1}), 0) +
                                 ChrRecord('B', Bytes({1}), 800));
  FontEntry e;
  ASSERT_TRUE(LoadChrFont("old.xyz", e));
  EXPECT_EQ(e.name, "old");
  EXPECT_EQ(e.heightUnits, 21);
  EXPECT_EQ(e.spaceWidth, 5);
  ASSERT_NE(e.chr, nullptr);
  EXPECT_EQ(e.chr->glyphs['A'].width, 0);
  FreeChrGlyphs(e);
  EXPECT_EQ(e.chr, nullptr);

  Write_Ini_Bool("General", "FixFont", true);
  ASSERT_TRUE(LoadChrFont(programDir() + "Fonts\\old", e));
  EXPECT_EQ(e.chr->glyphs['A'].width, 6);

  EXPECT_FALSE(LoadChrFont("missing", e));
  EXPECT_EQ(e.chr, nullptr);
  EXPECT_EQ(e.heightUnits, 32);
  EXPECT_EQ(e.spaceWidth, 32);
}

}  // namespace
}  // namespace krvn
