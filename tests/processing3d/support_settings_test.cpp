// The support settings file of the 3D processing tools: the three text
// forms of real defaults, the reading of texts, and the write-back of
// missing keys.

#include <gtest/gtest.h>

#include <string>

#include "core/ini_file.h"
#include "processing3d/support_settings.h"
#include "support/krvn_test.h"

namespace krvn::test {
namespace {

TEST(SupportSettingsTextTest, RealsTakeTheTextFormOfTheirTool) {
  struct Case {
    double v;
    RealText form;
    const char* text;
  } cases[] = {
      {3072, RealText::Shortest, "3072"},
      {3023.6220472440946, RealText::Shortest, "3023.6220472440946"},
      {0.1, RealText::Shortest, "0.1"},
      {3, RealText::Trimmed8, "3.0"},
      {1.25, RealText::Trimmed8, "1.25"},
      {0.123456789, RealText::Trimmed8, "0.12345679"},
      {-40, RealText::Trimmed8, "-40.0"},
      {3072, RealText::Scientific23, " 3.07200000000000E+0003"},
      {-0.5, RealText::Scientific23, "-5.00000000000000E-0001"},
      {0, RealText::Scientific23, " 0.00000000000000E+0000"},
  };
  for (const Case& c : cases) {
    const std::string t = RealToText(c.v, c.form);
    EXPECT_EQ(t, c.text);
    if (c.form == RealText::Scientific23) {
      EXPECT_EQ(t.size(), 23u);
    }
    double back = 0;
    EXPECT_TRUE(TextToReal(t, back)) << t;
    EXPECT_NEAR(back, c.v, 1e-8 * (1 + std::abs(c.v))) << t;
  }
}

TEST(SupportSettingsTextTest, TextsThatAreNotWholeNumbersReportTheirLeadingPart) {
  struct Case {
    const char* text;
    bool whole;
    double value;
  } cases[] = {{"12,5", true, 12.5}, {" 7 ", true, 7}, {"+3", true, 3}, {"12abc", false, 12},
               {"abc", false, 0},    {"", false, 0}};
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(TextToReal(c.text, v), c.whole) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

class SupportSettingsTest : public KrvnTest {};

TEST_F(SupportSettingsTest, MissingKeysAreWrittenBackAndOthersKeptAsTheyAre) {
  const std::string path = nativePath("tools.ini");
  {
    TKVIniFile ini(path);
    ini.WriteString("Tool", "Count", "x7");
    ini.WriteString("Tool", "Size", "2.5");
  }
  SupportSettings f("Tool", path);
  EXPECT_EQ(f.ReadInt("Count", 4), 4) << "not a number: the default";
  EXPECT_EQ(f.ReadInt("Count", 4, BadNumber::Partial), 0) << "no leading digits";
  EXPECT_DOUBLE_EQ(f.ReadReal("Size", 1, RealText::Trimmed8), 2.5);
  EXPECT_TRUE(f.ReadBool("On", true));
  EXPECT_EQ(f.ReadChar("Kind", 'y'), 'y');
  EXPECT_DOUBLE_EQ(f.ReadReal("Step", 3072, RealText::Scientific23), 3072);
  const TKVIniFile after(path);
  EXPECT_EQ(after.ReadString("Tool", "Count", ""), "x7");
  EXPECT_EQ(after.ReadString("Tool", "Size", ""), "2.5");
  EXPECT_EQ(after.ReadString("Tool", "On", ""), "Y");
  EXPECT_EQ(after.ReadString("Tool", "Kind", ""), "y");
  // INI values lose their surrounding blanks, the scientific form's
  // leading one too; the text reads back to the same value.
  EXPECT_EQ(after.ReadString("Tool", "Step", ""), "3.07200000000000E+0003");
  EXPECT_DOUBLE_EQ(SupportSettings("Tool", path).ReadReal("Step", 1, RealText::Scientific23), 3072);
}

}  // namespace
}  // namespace krvn::test
