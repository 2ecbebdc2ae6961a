// Dimension style files: the older files' plotted sizes, unknown keys kept
// on rewrite, the older suffix key, values written with a point and read
// with either separator, colours bounded, and the file name a keyboard
// macro queues.
#include <cmath>

#include "core/folders.h"
#include "core/key_queue.h"
#include "dimension_fixture.h"
#include "text/dimensions/dim_style_file.h"

namespace krvn::test {
namespace {

class DimStyleFileTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    MessageTexts({{kMsgDimStyleExtension, ".dst"}});
    // Plot scale 1 converts a paper size v to v / 32 x 48.
    ScaleTable.paperFactors[0] = 48;
    SetSavevarPlotScaleIndex(1);
  }
  std::string Write(const std::string& name, const std::string& text) {
    writeFile(name, text);
    return path(name);
  }
  double exo1 = -1, exo2 = -1;
};

TEST_F(DimStyleFileTest, OlderFilesHoldPlottedSizes) {
  SetSavevarDimexe(5);
  DimStyleRead(Write("old.dst", "[Text Settings]\ntxtuseplt=TRUE\ndimtxtsz=6\n[Dimension Settings]\ndimexo1=2\n"),
               exo1, exo2);
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 9.0);
  EXPECT_DOUBLE_EQ(exo1, 3.0);
  EXPECT_DOUBLE_EQ(exo2, 3.0);  // an older file has no second gap
  EXPECT_DOUBLE_EQ(SavevarDimexe(), 5.0);  // missing keys keep the setting

  DimStyleRead(Write("plain.dst", "[Text Settings]\ntxtuseplt=FALSE\ndimtxtsz=6\n"), exo1, exo2);
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 6.0);

  DimStyleRead(Write("new.dst", "[General]\nVersion=3.0\n[Text Settings]\ntxtuseplt=TRUE\ndimtxtsz=6\n"
                                "[Dimension Settings]\ndimexo1=96\ndimexo2=48\n"),
               exo1, exo2);
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 6.0);
  EXPECT_DOUBLE_EQ(exo1, 96.0);
  EXPECT_DOUBLE_EQ(exo2, 48.0);
}

TEST_F(DimStyleFileTest, ValuesAsTheFileSpellsThem) {
  SetSavevarDimtxtclr(15);
  SetSavevarDimticclr(3);
  DimStyleRead(Write("v.dst", "[General]\nVersion=3.0\n[Text Settings]\ndmwinfont=true\ndimtih=true\n"
                              "dimtxtclr=300\ndmtxtwt=70000\n[Dimension Settings]\nroundval=1,5\ndimtp=abc\n"
                              "dimexe=nan\n[Arrow Settings]\ndimticclr=65539\n"),
               exo1, exo2);
  EXPECT_FALSE(SavevarDmwinfont());  // only "TRUE" as written
  EXPECT_TRUE(SavevarDimtih());
  EXPECT_EQ(SavevarDimtxtclr(), 15);  // no colour: never wrapped into one
  EXPECT_EQ(SavevarDimticclr(), 65539);  // a true colour keeps its 32 bits
  EXPECT_EQ(SavevarDmtxtwt(), 70000 - 65536);  // integers are 16-bit
  EXPECT_DOUBLE_EQ(SvRoundOffIncrement(), 1.5);
  EXPECT_DOUBLE_EQ(SavevarDimtp(), 0.0);
  EXPECT_DOUBLE_EQ(SavevarDimexe(), 5.0);
}

TEST_F(DimStyleFileTest, RewriteKeepsUnknownKeysAndWritesPoints) {
  const std::string file = Write("keep.dst", "[Mine]\nColour=blue\n[Text Settings]\nOwnKey=7\ndimtxtsz=1\n");
  SetSavevarDimtxtsz(192);
  SetSavevarDimPrefixText("R");
  ASSERT_TRUE(DimStyleWrite(file));
  const std::string text = readFile("keep.dst");
  EXPECT_NE(text.find("Colour=blue"), std::string::npos);
  EXPECT_NE(text.find("OwnKey=7"), std::string::npos);
  EXPECT_NE(text.find("dimtxtsz=192.000000000000"), std::string::npos);
  EXPECT_NE(text.find("Version=3.0"), std::string::npos);

  SetSavevarDimtxtsz(1);
  SetSavevarDimPrefixText("");
  DimStyleRead(file, exo1, exo2);
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 192.0);
  EXPECT_EQ(SavevarDimPrefixText(), "R");
}

TEST_F(DimStyleFileTest, OlderSuffixKeyIsRewritten) {
  const std::string file = Write("sfx.dst", "[Dimension Settings]\nSuffixfix=TRUE\n");
  DimStyleRead(file, exo1, exo2);
  EXPECT_TRUE(SavevarDimSuffix());
  const std::string text = readFile("sfx.dst");
  EXPECT_EQ(text.find("Suffixfix"), std::string::npos);
  EXPECT_NE(text.find("Suffix=TRUE"), std::string::npos);
}

TEST_F(DimStyleFileTest, MissingFileChangesNothing) {
  SetSavevarDimtxtsz(7);
  DimStyleRead(path("none.dst"), exo1, exo2);
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 7.0);
  EXPECT_EQ(exo1, -1);
}

TEST_F(DimStyleFileTest, MacroQueuedNameLoadsFromTheStylesFolder) {
  const std::string folder = GetPathFolder(PATH_DIMSTYLES, true);
  const std::string file = folder + "STD.dst";
  {
    SetSavevarDimtxtsz(33);
    ASSERT_TRUE(DimStyleWrite(file));
  }
  SetSavevarDimtxtsz(1);
  for (char ch : std::string("STD")) keyqueue_put(ch);
  keyqueue_put(13);
  DimStyleLoad(exo1, exo2);
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 33.0);

  // Names that climb out of the folder are not loaded.
  SetSavevarDimtxtsz(1);
  for (char ch : std::string("..\\STD")) keyqueue_put(ch);
  keyqueue_put(13);
  DimStyleLoad(exo1, exo2);
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 1.0);
}

}  // namespace
}  // namespace krvn::test
