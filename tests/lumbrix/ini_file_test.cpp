#include "lumbrix/core/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/krvn_test.h"

namespace lumbrix {
namespace {

class IniFileTest : public krvn::test::KrvnTest {
 protected:
  std::string ini(const std::string& bytes) {
    writeFile("t.ini", bytes);
    return nativePath("t.ini");
  }
};

TEST_F(IniFileTest, KeysKeepTheirBlanksAndSetValueWritesTheWholeFileBack) {
  const std::string f = ini("[A]\nk = v\n; note\n[B]\nx=1\n");
  EXPECT_EQ(getValue("k ", "A", f), " v");
  EXPECT_EQ(getValue("k", "A", f), "");
  EXPECT_FALSE(entryExists("k", "A", f));

  ASSERT_TRUE(setValue("n", "2", "A", f));
  EXPECT_EQ(readFile("t.ini"), " [A]\r\n n=2\r\n k = v\r\n; note\r\n [B]\r\n x=1\r\n");
  // Read back unchanged: the component reads what it writes.
  ASSERT_TRUE(setValue("x", "3", "B", f));
  EXPECT_EQ(readFile("t.ini"), " [A]\r\n n=2\r\n k = v\r\n; note\r\n [B]\r\n x=3\r\n");
}

TEST_F(IniFileTest, ABracketInsideAValueStaysText) {
  const std::string f = ini("[B]\nNAME=Lamp [2]\nPOWER=60\n[C]\n");
  EXPECT_EQ(getValue("NAME", "B", f), "Lamp [2]");
  EXPECT_EQ(getValue("POWER", "B", f), "60");
  EXPECT_EQ(sectionNames(f), (std::vector<std::string>{"B", "C"}));
}

TEST_F(IniFileTest, AHeaderWithoutClosingBracketRunsToTheLineEnd) {
  const std::string f = ini("[Open\nk=1\n");
  EXPECT_EQ(sectionNames(f), std::vector<std::string>{"Open"});
  EXPECT_EQ(getValue("k", "Open", f), "1");
}

TEST_F(IniFileTest, CommentedOutEntriesAreFoundAndKeepTheirMark) {
  const std::string f = ini("[S]\n#old=1\n;[Gone]\n");
  EXPECT_TRUE(entryExists("old", "S", f));
  EXPECT_EQ(getValue("old", "S", f), "1");
  EXPECT_EQ(sectionNames(f), (std::vector<std::string>{"S", "Gone"}));
  ASSERT_TRUE(setValue("old", "2", "S", f));
  EXPECT_EQ(readFile("t.ini"), " [S]\r\n#old=2\r\n;[Gone]\r\n");
}

TEST_F(IniFileTest, NewKeysGoUnderTheirHeaderAndNewSectionsAtTheEnd) {
  const std::string f = ini("top=0\r\n[S]\r\na=1\r\n# trailing comment\r\n");
  EXPECT_EQ(getValue("top", "", f), "0");
  ASSERT_TRUE(setValue("b", "2", "S", f));
  ASSERT_TRUE(setValue("c", "3", "T", f));
  // The comment after the last entry stays at the end, after new sections.
  EXPECT_EQ(readFile("t.ini"), " top=0\r\n [S]\r\n b=2\r\n a=1\r\n [T]\r\n c=3\r\n# trailing comment\r\n");
  ASSERT_TRUE(addSection("T", f));
  EXPECT_EQ(sectionNames(f), (std::vector<std::string>{"S", "T", "T"}));
  ASSERT_TRUE(deleteSection("T", f));
  EXPECT_EQ(readFile("t.ini"), " top=0\r\n [S]\r\n b=2\r\n a=1\r\n");
}

// Lines the component does not understand (a stray word, a key left empty,
// a commented line with a bracket inside) stay as they stood: setting one
// key changes no other key, section or line.
TEST_F(IniFileTest, SettingAKeyKeepsEverythingElseOfTheFile) {
  struct Case {
    std::string bytes;
    std::string key, section;
    std::vector<std::string> keptLines;
  };
  auto repro = [](const std::string& name) {
    std::ifstream in(krvn::test::KrvnTest::fixturePath("repro/" + name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const Case cases[] = {
      {repro("sunshade-geogdata-stray-line.ini") + "[Paris]\r\ncountry=France\r\nlatitude=48.85\r\n", "country",
       "New York", {"stray line"}},
      {repro("sunshade-light-empty-key.ini"), "IsOn", "Light", {"=0"}},
      {"; see [notes]\n[S]\n#=5\na=1\n  odd  \n[T]\nb=2\n", "b", "T", {"; see [notes]", "#=5", "  odd  "}},
      // A header that is a key as well: its section must not follow the value.
      {"[Odd=1\nk=2\n", "[Odd", "Odd", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string f = ini(c.bytes);
    const IniEntryList before = parseIniText(c.bytes);
    ASSERT_TRUE(setValue(c.key, "changed", c.section, f));
    EXPECT_EQ(getValue(c.key, c.section, f), "changed");
    IniEntryList expected = before;
    for (IniEntry& e : expected)
      if (e.key == c.key && e.section == c.section) e.value = "changed";
    IniEntryList after;
    ASSERT_TRUE(readEntries(f, after));
    EXPECT_EQ(after, expected);
    const std::string text = readFile("t.ini");
    for (const std::string& line : c.keptLines) EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line;
  }
  const std::string geog = ini(cases[0].bytes);
  EXPECT_EQ(sectionNames(geog), (std::vector<std::string>{"New York", "Paris"}));
  EXPECT_EQ(getValue("longitude", "New York", geog), "-73.9857");
  EXPECT_EQ(getValue("CastShadow", "Light", ini(cases[1].bytes)), "0");
}

TEST_F(IniFileTest, AMissingFileAnswersEmptyAndIsNotCreated) {
  const std::string f = nativePath("none.ini");
  EXPECT_FALSE(setValue("k", "v", "S", f));
  EXPECT_FALSE(addSection("S", f));
  EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_EQ(getValue("k", "S", f), "");
  EXPECT_TRUE(sectionNames(f).empty());
  ASSERT_TRUE(createFile(f));
  ASSERT_TRUE(setValue("k", "v", "S", f));
  EXPECT_EQ(readIniValue("k", "S", f), "v");
  EXPECT_TRUE(hasIniKey(f, "S", "k"));
}

TEST_F(IniFileTest, StrayBytesAndLongLinesAreReadAsText) {
  std::string bytes("[S]\nbin=\x01\xff\x80\0tail\nlong=", 22);
  bytes += std::string(100000, 'x');
  bytes += "\ncountry=A\n[T]\ncountry=B\n";
  const std::string f = ini(bytes);
  EXPECT_EQ(getValue("bin", "S", f), std::string("\x01\xff\x80\0tail", 8));
  EXPECT_EQ(getValue("long", "S", f).size(), 100000u);
  EXPECT_EQ(countryNames(f), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace lumbrix
