#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/messages.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "platform/paths.h"
#include "support/krvn_test.h"
#include "text/font_test_bytes.h"
#include "fonts/font_cache.h"
#include "fonts/shx_shapes.h"
#include "fonts/default_fonts.h"

namespace krvn {
namespace {

using test::Bytes;
using test::FontInfo;
using test::Shape;
using test::ShapesFile;

// Shapes: A = 6 wide, B = 4 wide, blank = 3 wide; above 10.
std::string FontA(uint8_t above = 10) {
  return ShapesFile({{0, FontInfo(above, 3)},
                     {32, Shape(Bytes({2, 0x30}))},
                     {65, Shape(Bytes({0x14, 0x60}))},
                     {66, Shape(Bytes({0x40}))}});
}

// Another font: A = 9 wide, blank = 5 wide; above 20.
std::string FontB() {
  return ShapesFile({{0, FontInfo(20, 5)}, {32, Shape(Bytes({2, 0x50}))}, {65, Shape(Bytes({0x90}))}});
}

std::string ReadSourceFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class FontCacheTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    // The fonts folder: "Fonts\" below the program folder.
    ASSERT_EQ(FontsFolder(), programDir() + "Fonts\\");
  }
  void TearDown() override {
    SetTextHooks(nullptr);
    SetShellHooks(nullptr);
    KrvnTest::TearDown();
  }
  void WriteFont(const std::string& name, const std::string& bytes) {
    writeFile("Fonts/" + name, bytes);
  }
  // File-format texts the fonts need; the frozen message file may not
  // carry them yet.
  void EnsureMessage(int n, const std::string& text) {
    if (msg_get(n).empty()) setMessageTexts("KrvnWin.Msg", {{n, text}});
  }
};

TEST_F(FontCacheTest, LookupIsByNameWithoutCaseAndByKind) {
  WriteFont("romans.shx", FontA());
  const int32_t a = GetFontIndex("romans", kFontKindVector);
  EXPECT_EQ(GetFontIndex("RomanS", kFontKindVector), a);
  const int32_t t1 = GetFontIndex("Arial", kFontKindTrueType);
  const int32_t t0 = GetFontIndex("Arial", kFontKindVector);
  EXPECT_NE(t1, t0);
  EXPECT_EQ(GetFontKind(t1), kFontKindTrueType);
  EXPECT_EQ(GetFontKind(t0), kFontKindVector);
  EXPECT_EQ(FontCacheCount(), 3);
  std::string name;
  GetFontName(a, name);
  EXPECT_EQ(name, "romans");

  // Names keep 80 characters; a longer one is found again by them.
  const std::string longName(100, 'x');
  const int32_t l = GetFontIndex(longName, kFontKindVector);
  EXPECT_EQ(GetFontIndex(longName, kFontKindVector), l);
  EXPECT_EQ(FontCacheEntry(l)->name.size(), 80u);

  // Kinds other than 0 and 1 are loaded as vector fonts and never found.
  const int32_t odd = GetFontIndex("romans", 7);
  EXPECT_EQ(GetFontKind(odd), kFontKindVector);
  EXPECT_NE(GetFontIndex("romans", 7), odd);
  uint8_t kind = 7;
  NormFontKind(kind);
  EXPECT_EQ(kind, kFontKindVector);
  kind = 1;
  NormFontKind(kind);
  EXPECT_EQ(kind, kFontKindTrueType);
}

TEST_F(FontCacheTest, VectorFontMetricsAndWidths) {
  WriteFont("romans.shx", FontA());
  WriteFont("other.shx", FontB());
  ASSERT_TRUE(ResetFontCache("romans"));
  int32_t index = -1;
  // The extension of the name is replaced by ".shx".
  ASSERT_TRUE(GetFontIndexOk("other.ttf", kFontKindVector, index));
  int32_t h = 0, w = 0;
  GetFontCellSize(index, h, w);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(ShxTextUnits(index, "AA A"), 9 + 9 + 5 + 9);
  EXPECT_EQ(ShxTextUnits(0, "AB "), 6 + 4 + 3);
  EXPECT_EQ(ShxTextUnits(0, "Z"), 0);  // no shape: no advance
  EXPECT_EQ(ShxTextUnits(GetFontIndex("Arial", kFontKindTrueType), "AB"), 0);
  FontData d;
  EXPECT_TRUE(GetFontData(index, kFontKindVector, d));
  EXPECT_NE(d.shx, nullptr);
  EXPECT_FALSE(GetFontData(index, kFontKindTrueType, d));
}

TEST_F(FontCacheTest, UnreadableFontsBorrowTheDefaultFont) {
  WriteFont("romans.shx", FontA());
  WriteFont("big.shx", std::string("AutoCAD-86 bigfont 1.0\r\n\x1a") + FontB().substr(24));
  std::string cut = FontB();
  cut.resize(40);
  WriteFont("cut.shx", cut);
  WriteFont("empty.shx", "");
  ASSERT_TRUE(ResetFontCache("romans"));
  ShxImage* romans = nullptr;
  ASSERT_TRUE(GetShxImage(0, romans));

  struct Case {
    const char* name;
    ShxReadStatus status;
  } cases[] = {{"big", ShxReadStatus::kUnrecognised},
               {"cut", ShxReadStatus::kTruncatedIndex},
               {"empty", ShxReadStatus::kUnreadableFile},
               {"missing", ShxReadStatus::kUnreadableFile}};
  for (const Case& c : cases) {
    int32_t index = -1;
    EXPECT_FALSE(GetFontIndexOk(c.name, kFontKindVector, index)) << c.name;
    const FontEntry* e = FontCacheEntry(index);
    EXPECT_EQ(e->readStatus, c.status) << c.name;
    EXPECT_EQ(e->shx, nullptr) << c.name;
    // Drawn with entry 0's shapes at entry 0's proportions.
    int32_t h = 0, w = 0;
    GetFontCellSize(index, h, w);
    EXPECT_EQ(h, 10) << c.name;
    EXPECT_EQ(w, 3) << c.name;
    ShxImage* img = nullptr;
    EXPECT_TRUE(GetShxImage(index, img));
    EXPECT_EQ(img, romans);
    EXPECT_EQ(ShxTextUnits(index, "AB"), 10) << c.name;
    // A font that failed is not read again, even once its file exists.
    WriteFont(std::string(c.name) + ".shx", FontB());
    EXPECT_EQ(GetFontIndex(c.name, kFontKindVector), index);
    EXPECT_FALSE(FontCacheEntry(index)->loaded);
  }
}

TEST_F(FontCacheTest, CellSizeIsNeverBelowOne) {
  WriteFont("flat.shx", ShapesFile({{0, FontInfo(0, 0)}, {32, Shape(Bytes({0x30}))}}));
  const int32_t index = GetFontIndex("flat", kFontKindVector);
  EXPECT_TRUE(FontCacheEntry(index)->loaded);
  int32_t h = 0, w = 0;
  GetFontCellSize(index, h, w);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(w, 1);
  // A TrueType family without the name lists: loaded, cell 1 by 1.
  GetFontCellSize(GetFontIndex("Arial", kFontKindTrueType), h, w);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(w, 1);
  GetFontCellSize(999, h, w);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(w, 1);
}

// Only Arial is installed.
struct FakeMetrics : TextHooks {
  bool TrueTypeMetrics(std::string_view family, int32_t& height, int32_t& width) override {
    if (family != "Arial") return false;
    height = 18;
    width = 7;
    return true;
  }
};

TEST_F(FontCacheTest, TrueTypeEntriesTakeTheFamilyOrTheDefaultFamily) {
  static FakeMetrics metrics;
  SetTextHooks(&metrics);
  DefaultFonts.trueTypeFont = "Arial";
  int32_t index = -1;
  EXPECT_TRUE(GetFontIndexOk("Arial", kFontKindTrueType, index));
  EXPECT_EQ(FontCacheEntry(index)->heightUnits, 14);  // 0.75 x 18 rounded to even
  EXPECT_EQ(FontCacheEntry(index)->spaceWidth, 7);
  EXPECT_TRUE(GetFontIndexOk("Not Installed", kFontKindTrueType, index));
  EXPECT_EQ(FontCacheEntry(index)->heightUnits, 14);
}

TEST_F(FontCacheTest, DefaultFontFromSettings) {
  WriteFont("romans.shx", FontA());
  WriteFont("other.shx", FontB());
  // No FONTNAME: RomanS.
  EXPECT_TRUE(LoadDefaultFont());
  EXPECT_EQ(DefaultFonts.vectorFont, "RomanS");
  EXPECT_EQ(FontCacheCount(), 1);
  EXPECT_TRUE(FontCacheEntry(0)->loaded);
  EXPECT_EQ(FontCacheEntry(0)->heightUnits, 10);
  // FONTNAME trimmed.
  Write_Ini_String("General", "FONTNAME", "  other ");
  EXPECT_TRUE(LoadDefaultFont());
  EXPECT_EQ(DefaultFonts.vectorFont, "other");
  EXPECT_EQ(FontCacheEntry(0)->heightUnits, 20);
}

TEST_F(FontCacheTest, MissingDefaultFontFallsBackToTheFirstLoadableFile) {
  EnsureMessage(4790, ".shx");
  WriteFont("a_bad.shx", "not a font");
  WriteFont("b_good.SHX", FontB());
  WriteFont("c_good.shx", FontA());
  WriteFont("a_other.txt", FontA());
  Write_Ini_String("General", "FONTNAME", "gone");
  EXPECT_TRUE(LoadDefaultFont());
  EXPECT_EQ(DefaultFonts.vectorFont, "b_good");
  EXPECT_EQ(Read_Ini_String("General", "FontName"), "b_good");
  EXPECT_EQ(FontCacheCount(), 1);
  EXPECT_EQ(FontCacheEntry(0)->heightUnits, 20);

  std::filesystem::remove(nativePath("Fonts/b_good.SHX"));
  std::filesystem::remove(nativePath("Fonts/c_good.shx"));
  EXPECT_FALSE(LoadDefaultFont());
  EXPECT_FALSE(FontCacheEntry(0)->loaded);
}

TEST_F(FontCacheTest, StartupStepsRunBeforeTheDefaultFontLoads) {
  struct StartupSteps : TextHooks {
    int listsBuilt = 0;
    int chrConverted = 0;
    void BuildFontNameLists() override { ++listsBuilt; }
    // The converter may write the default font itself.
    void ConvertChrFonts() override {
      ++chrConverted;
      std::ofstream(platform::ToNativePath(FontsFolder() + "romans.shx"), std::ios::binary) << FontA(12);
    }
  };
  static StartupSteps steps;
  steps = StartupSteps{};
  SetTextHooks(&steps);
  EXPECT_TRUE(LoadDefaultFont());
  EXPECT_EQ(steps.listsBuilt, 1);
  EXPECT_EQ(steps.chrConverted, 1);
  EXPECT_EQ(FontCacheEntry(0)->heightUnits, 12);
}

// The active drawing window's folder.
struct DrawingWindow : ShellHooks {
  std::string folder;
  bool packed = false;
  bool DrawingFolder(std::string& f, bool& p) override {
    f = folder;
    p = packed;
    return true;
  }
};

TEST_F(FontCacheTest, PackedDrawingsTakeFontsFromTheirFolder) {
  WriteFont("romans.shx", FontA());
  writeFile("Job/romans.shx", FontB());
  writeFile("Job/extra.shx", FontB());
  static DrawingWindow window;
  window.folder = programDir() + "Job\\";
  window.packed = false;
  SetShellHooks(&window);
  EXPECT_EQ(FontCacheEntry(GetFontIndex("romans", kFontKindVector))->heightUnits, 10);
  // Not in the fonts folder: the drawing's folder.
  EXPECT_EQ(FontCacheEntry(GetFontIndex("extra", kFontKindVector))->heightUnits, 20);
  ClearFontCache();
  window.packed = true;
  EXPECT_EQ(FontCacheEntry(GetFontIndex("romans", kFontKindVector))->heightUnits, 20);
}

TEST_F(FontCacheTest, ShippedDefaultFontLoads) {
  // The program's own vector font, as installed into the fonts folder.
  const std::string shipped = ReadSourceFile(fixturePath("../../support/fonts/romans.shx"));
  ASSERT_FALSE(shipped.empty());
  WriteFont("romans.shx", shipped);
  ASSERT_TRUE(LoadDefaultFont());
  const FontEntry* e = FontCacheEntry(0);
  EXPECT_EQ(e->shx->formatKind, kShxShapes10);
  EXPECT_EQ(e->heightUnits, 21);  // the capital height
  EXPECT_EQ(e->shx->below, 7);
  EXPECT_EQ(e->spaceWidth, 16);
  EXPECT_EQ(ShxTextUnits(0, "H"), 22);
  // Every printable character has a shape that ends on the baseline.
  for (int c = 32; c <= 126; ++c) {
    Point2D p{0, 0};
    EXPECT_TRUE(InterpretShape(*e->shx, c, p, 1, 1, nullptr)) << c;
    EXPECT_EQ(p.y, 0) << c;
    EXPECT_GT(p.x, 0) << c;
  }
  // H: two uprights and the bar.
  std::vector<std::pair<Point2D, Point2D>> segs;
  const ShxSegmentFn seg = [&](const Point2D& a, const Point2D& b) { segs.push_back({a, b}); };
  Point2D p{0, 0};
  InterpretShape(*e->shx, 'H', p, 1, 1, &seg);
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(segs[0].first.x, 4);
  EXPECT_EQ(segs[0].first.y, 21);
  EXPECT_EQ(segs[0].second.y, 0);
  EXPECT_EQ(segs[2].first.y, 11);
}

}  // namespace
}  // namespace krvn
