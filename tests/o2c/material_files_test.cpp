#include "o2c/materials/material_files.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "database/material_table.h"
#include "style_tables/colours/palette_files.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class MaterialFilesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    InstallMaterials();
    setMessageTexts("KrvnWin.Msg", {{kMsgColourFileBad, "is no material file"}, {kMsgColourFileLoaded, " loaded"}});
    SetMatFileRequest([this](MatFileDialog kind, const std::string&) {
      asked.push_back(kind);
      return answer;
    });
  }
  void TearDown() override {
    SetMatFileRequest(nullptr);
    SetSystemDecimalSeparator('.');
    DrawingTest::TearDown();
  }
  std::string MaterialFile(const std::string& name, const std::string& keys) {
    writeFile("Materials/" + name + ".ini", "[Material]\r\nName=" + name + "\r\n[" + name + "]\r\n" + keys);
    return path("Materials\\" + name + ".ini");
  }
  ClrIndexTable Table() {
    ClrIndexTable t{};
    if (!isnil(SavevarViewerMaterials())) ReadClrIndexTable(&space, SavevarViewerMaterials(), t);
    return t;
  }
  // The per-colour material of colour n.
  MaterialRec OfColour(int n) {
    MaterialRec m = MatZero();
    EXPECT_TRUE(matFindNum(&space, Table()[static_cast<size_t>(n)], m)) << n;
    return m;
  }
  static size_t Lines(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '\r' && text[i + 1] == '\n') ++n;
    return n;
  }
  std::vector<MatFileDialog> asked;
  std::vector<std::string> answer;
};

TEST_F(MaterialFilesTest, MaterialFileValuesTakeTheirDefaultsAndConversions) {
  SetSystemDecimalSeparator(',');
  const std::string base = GetPathFolder(PATH_O2CTEXTUREBASEPATH, false);
  MaterialRec m;
  ASSERT_TRUE(MatReadIniFile(MaterialFile("Stone", "kdiffus=0.45\r\nkambient=0,3\r\nalpha=0.25\r\n"
                                                   "RGBDiffus=1,0.5\r\nTexture Scale=.5\r\n"
                                                   "Testtextur=\\Stone\\granite.jpg\r\n"),
                             m));
  EXPECT_EQ(MatName(m), "Stone");
  EXPECT_EQ(+m.diffusePct, 45);
  EXPECT_EQ(+m.ambientPct, 30);
  EXPECT_EQ(+m.opacityPct, 75);
  EXPECT_EQ(+m.diffuseColor, 0x0080FF);  // red 1, green .5, missing blue 0
  EXPECT_DOUBLE_EQ(m.textureScale, 0.5);
  EXPECT_EQ(MatTexture(m), base + "Stone\\granite.jpg");
  EXPECT_EQ(+m.refraction, 1);  // no "Bits"

  struct Case {
    const char* keys;
    int32_t refraction;
    double scale;
    int32_t options;
  } cases[] = {
      {"Bits=-1\r\nTexture Scale=0\r\n", MatNoneDefaults().refraction, 1.0, MatNoneDefaults().options},
      {"Bits=3093\r\n", 4, 1.0, 21},  // 3 << 10 | 21
      {"Texture Scale=abc\r\n", 1, 1.0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(MatReadIniFile(MaterialFile("Case", c.keys), m)) << c.keys;
    EXPECT_EQ(+m.refraction, c.refraction) << c.keys;
    EXPECT_DOUBLE_EQ(m.textureScale, c.scale) << c.keys;
    if (std::string(c.keys).find("Bits") != std::string::npos) {
      EXPECT_EQ(+m.options, c.options) << c.keys;
    }
  }

  writeFile("Materials/NoName.ini", "[Material]\r\n[Other]\r\nkdiffus=1\r\n");
  EXPECT_FALSE(MatReadIniFile(path("Materials\\NoName.ini"), m));
  writeFile("Materials/Missing.ini", "[Material]\r\nName=Elsewhere\r\n");
  EXPECT_FALSE(MatReadIniFile(path("Materials\\Missing.ini"), m));
}

// The refraction lives in the option word's bits 10-15, beside the six
// switches a record read from a file keeps: written back, the file keeps both.
TEST_F(MaterialFilesTest, AMaterialReadAndWrittenBackKeepsEveryValue) {
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/scene-material-refraction-lost.ini"), bytes), 0);
  writeFile("Materials/Refraction.ini", bytes);
  MaterialRec read = MatZero(), again = MatZero();
  ASSERT_TRUE(MatReadIniFile(path("Materials\\Refraction.ini"), read));
  EXPECT_EQ(+read.refraction, 10);
  EXPECT_TRUE(read.bothFaces);
  const std::string copy = path("Materials\\Copy.ini");
  ASSERT_TRUE(MatWriteIniFile(copy, "Copy", read));
  EXPECT_NE(readFile("Materials/Copy.ini").find("Bits=9296"), std::string::npos);
  ASSERT_TRUE(MatReadIniFile(copy, again));
  EXPECT_EQ(std::memcmp(&read, &again, offsetof(MaterialRec, name)), 0);
  EXPECT_EQ(+again.refraction, 10);
}

TEST_F(MaterialFilesTest, LoadingMaterialFilesAsksBeforeReplacingAKnownName) {
  answer = {MaterialFile("Brick", "kdiffus=0.7\r\n"), MaterialFile("Glass", "alpha=0.8\r\n")};
  bool ok = false;
  MatLoadIniFiles(ok, false, "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(GetLoadedMaterials(false, false), (std::vector<std::string>{"Brick", "Glass"}));

  MaterialFile("Brick", "kdiffus=0.2\r\n");
  answer = {path("Materials\\Brick.ini")};
  dialogAnswers = {platform::kMrNo};
  MatLoadIniFiles(ok, false, "");
  MaterialRec brick;
  ASSERT_TRUE(matFindName(&space, "brick", brick));
  EXPECT_EQ(+brick.diffusePct, 70);
  dialogAnswers = {platform::kMrYes};
  MatLoadIniFiles(ok, false, "");
  ASSERT_TRUE(matFindName(&space, "brick", brick));
  EXPECT_EQ(+brick.diffusePct, 20);
  EXPECT_EQ(+brick.number, 1);

  // By name: missing files are reported, nothing is asked.
  MatLoadIniFiles(ok, false, "Nowhere");
  EXPECT_FALSE(ok);
}

TEST_F(MaterialFilesTest, ColourFileSavedAndLoadedReplacingGivesBackTheSameMaterials) {
  MaterialRec red = MatNoneDefaults();
  SetMatName(red, "Red lacquer");
  red.diffusePct = 77;
  red.opacityPct = 55;
  red.textureOn = 1;
  red.textureScale = 2.5;
  SetMatTexture(red, GetPathFolder(PATH_O2CTEXTUREBASEPATH, false) + "Paint\\red.png");
  ClrIndexTable t{};
  t[1] = static_cast<uint16_t>(matTableGet(&space, red, false));
  lgl_addr at = NilAddr();
  ASSERT_TRUE(WriteClrIndexTable(&space, at, t));
  SetSavevarViewerMaterials(at);

  std::array<MaterialRec, 255> before;
  const std::string text = MatColourFileText();
  EXPECT_EQ(Lines(text), 1u + 12u * 256u);
  ASSERT_TRUE(MatSaveFile(path("Support Files\\round.kmf")));
  for (int n = 1; n <= 255; ++n) {
    MaterialRec m;
    if (t[static_cast<size_t>(n)] == 0 || !matFindNum(&space, t[static_cast<size_t>(n)], m)) MatDefaultOfColour("", n, m);
    MatOptionsToWord(m);
    before[static_cast<size_t>(n - 1)] = m;
  }
  ASSERT_TRUE(MatLoadFile(false, true, path("Support Files\\round.kmf")));
  EXPECT_EQ(matList(&space).size(), 255u);
  for (int n = 1; n <= 255; ++n) {
    const MaterialRec m = OfColour(n);
    EXPECT_EQ(std::memcmp(&m, &before[static_cast<size_t>(n - 1)], 46), 0) << n;
    EXPECT_EQ(MatTexture(m), MatTexture(before[static_cast<size_t>(n - 1)])) << n;
  }
  // Loading the same file again without replace finds every entry set.
  ASSERT_TRUE(MatLoadFile(false, false, path("Support Files\\round.kmf")));
  EXPECT_EQ(matList(&space).size(), 255u);
}

TEST_F(MaterialFilesTest, ABadColourFileIsReportedAndChangesNothingEvenWhenReplacing) {
  MaterialRec kept = MatNoneDefaults();
  SetMatName(kept, "Kept");
  matTableGet(&space, kept, false);
  const std::string good = MatColourFileText();
  const std::string bad[] = {
      "Korvane Materials File\r\n" + good.substr(good.find("\r\n") + 2),  // wrong first line
      good.substr(0, good.size() / 2),                                  // ends early
      [&] {
        std::string s = good;
        s.replace(s.find("Opacities"), 9, "Opacity");
        return s;
      }(),
  };
  for (const std::string& b : bad) {
    writeFile("Support Files/bad.kmf", b);
    for (bool replace : {false, true}) {
      sink.writes.clear();
      EXPECT_FALSE(MatLoadFile(false, replace, path("Support Files\\bad.kmf")));
      EXPECT_NE(sink.line(platform::Panel::Error).find("is no material file"), std::string::npos);
      EXPECT_EQ(GetLoadedMaterials(false, false), (std::vector<std::string>{"Kept"}));
    }
  }
  EXPECT_FALSE(MatLoadFile(false, false, "nowhere"));
}

TEST_F(MaterialFilesTest, ColourFileValuesAreClampedAndMissingNumbersKeepTheDefault) {
  SetSessionBackgroundColor(0);  // no default colour is the background's complement
  std::string text = MatColourFileText();
  auto setFirst = [&](const std::string& header, const std::string& value) {
    const size_t at = text.find(header + "\r\n") + header.size() + 2;
    text.replace(at, text.find("\r\n", at) - at, value);
  };
  setFirst("Opacities", "0");
  setFirst("Hilite Sizes", "500");
  setFirst("Diffuse Percentage", "many");
  setFirst("Texture Scales", "0,5");
  writeFile("Support Files/edge.kmf", text);
  ASSERT_TRUE(MatLoadFile(false, false, path("Support Files\\edge.kmf")));
  const MaterialRec m = OfColour(1);
  EXPECT_EQ(+m.opacityPct, 1);
  EXPECT_EQ(+m.highlightSize, 200);
  EXPECT_EQ(+m.diffusePct, MatNoneDefaults().diffusePct);
  EXPECT_DOUBLE_EQ(m.textureScale, 0.5);
  EXPECT_EQ(Table()[2], 0);  // unchanged colours stay without an entry
}

TEST_F(MaterialFilesTest, WhiteBackgroundGivesABlackColourAWhiteDefault) {
  SetSessionBackgroundColor(0xFFFFFF);
  Palette[5].displayColor = 0;
  Palette[5].red = Palette[5].green = Palette[5].blue = 0;
  MaterialRec m;
  MatDefaultOfColour("C", 5, m);
  EXPECT_EQ(+m.diffuseColor, 0xFFFFFF);
  EXPECT_EQ(MatName(m), "C5");
}

}  // namespace
}  // namespace krvn
