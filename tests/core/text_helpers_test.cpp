// The short-string helpers: counters at the end of names, the token
// search-and-replace engine with its marker, CRC-16 steps, list union and
// difference, file names and extensions, and bounds on every count.
#include "core/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/short_strings.h"

namespace krvn {
namespace {

TEST(TextHelpers, StrincCountsUpTheTrailingNumber) {
  const struct {
    const char* in;
    const char* out;
    bool result;
  } cases[] = {
      {"X009", "X010", true}, {"ABC", "ABC", false}, {"A9", "A0", false},
      {"9", "0", true},       {"999", "000", true},  {"", "", false},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(strinc(s), c.result) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(TextHelpers, ReplaceAllFollowsTheCaseSetting) {
  std::string out;
  EXPECT_TRUE(strreplace_all("ab-AB", "ab", "x", out, false));
  EXPECT_EQ(out, "x-x");
  EXPECT_TRUE(strreplace_all("ab-AB", "ab", "x", out, true));
  EXPECT_EQ(out, "x-AB");
  EXPECT_FALSE(strreplace_all("ab-AB", "", "x", out, true));
  EXPECT_EQ(out, "ab-AB");
  EXPECT_TRUE(strcontains_token("Plan NAME here", "name", false));
  EXPECT_FALSE(strcontains_token("Plan NAME here", "name", true));
}

TEST(TextHelpers, AMarkerBeforeTheTokenSetsTheReplacementsCase) {
  std::string out;
  EXPECT_TRUE(strreplace_prefixed("see ^name.", "name", "Value", out, "^", false));
  EXPECT_EQ(out, "see VALUE.");
  EXPECT_TRUE(strreplace_prefixed("see ^^name.", "name", "Value", out, "^", false));
  EXPECT_EQ(out, "see value.");
  EXPECT_TRUE(strreplace_prefixed("see name.", "name", "Value", out, "^", false));
  EXPECT_EQ(out, "see Value.");
}

TEST(TextHelpers, ReplaceCutsItsResultToTheMaximum) {
  std::string out;
  EXPECT_TRUE(strreplace_ex("a-a-a", "a", "12345", 7, out, false, "", true));
  EXPECT_EQ(out, "12345-1");
  const std::string longText(300, 'a');
  EXPECT_TRUE(strreplace_all(longText, "a", "bb", out, true));
  EXPECT_EQ(out.size(), 255u);
}

TEST(TextHelpers, Crc16StepsGiveTheNameKeys) {
  for (const char* text : {"123456789", "abc", "KV-PLOT_ANG"}) {
    int32_t crc = 0;
    for (const char c : std::string(text)) crc16upd(static_cast<uint8_t>(c), crc);
    EXPECT_EQ(std::to_string(crc), crc16str(text)) << text;
  }
  int32_t crc = 0;
  for (const char c : std::string("123456789")) crc16upd(static_cast<uint8_t>(c), crc);
  EXPECT_EQ(crc, 47933);
}

TEST(TextHelpers, ListUnionAndDifferenceIgnoreCase) {
  std::vector<std::string> out;
  StringListUnion({"beta", "Alpha"}, {"ALPHA", "gamma"}, out);
  EXPECT_EQ(out, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  StringListDifference({"b", "a", "A", "c"}, {"a", "C"}, out);
  EXPECT_EQ(out, (std::vector<std::string>{"A", "b"}));
}

TEST(TextHelpers, FileNamesAndExtensions) {
  EXPECT_FALSE(ValidFileName("a:b", false));
  EXPECT_TRUE(ValidFileName("a:b", true));
  EXPECT_FALSE(ValidFileName("a|b", true));
  std::string out;
  FileNameSafe("a/b:c?", '_', out);
  EXPECT_EQ(out, "a_b_c_");
  replaceext("C:\\a.b\\file", ".bak", out);
  EXPECT_EQ(out, "C:\\a.bak");
  replaceext("plan.dwg", ".bak", out);
  EXPECT_EQ(out, "plan.bak");
  replaceext("plan", ".bak", out);
  EXPECT_EQ(out, "plan.bak");
}

TEST(TextHelpers, BoundedCopiesReportACut) {
  std::string d;
  EXPECT_FALSE(strcopyfit(d, "abcdefgh", 5));
  EXPECT_EQ(d, "abcde");
  EXPECT_TRUE(strcopymax(d, 10, "abc", 20));
  EXPECT_EQ(d, "abc");
  EXPECT_FALSE(strcopymax(d, 10, "abcdef", 2));
  EXPECT_EQ(d, "ab");
}

TEST(TextHelpers, CountsBeyondTheBuffersWriteNothingPastThem) {
  std::string s = "ab";
  strfill(s, 1000, '.');
  EXPECT_EQ(s.size(), 255u);
  char chars[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(strtochars("abcdefgh", chars, 3), 3);
  EXPECT_EQ(std::string(chars, 4), "abcx");
  std::string t;
  charstostr(chars, 4, 1000, t);
  EXPECT_EQ(t, "abcx");
  charstostr(nullptr, 0, 5, t);
  EXPECT_EQ(t, "");
  strsetlen(s, 255, 9999);
  EXPECT_EQ(s.size(), 255u);
}

TEST(TextHelpers, ColourTextsAndNextIntegers) {
  std::string out;
  rgb2str(0x00030201, out);
  EXPECT_EQ(out, "1 2 3");
  EXPECT_EQ(str2rgb("1 2 3", 77), 0x00030201u);
  EXPECT_EQ(str2rgb("   ", 77), 77u);
  EXPECT_EQ(str2rgb("257 x", 77), 0x00000001u);
  std::string s = "  12 abc 7";
  EXPECT_EQ(strnextint(s), 12);
  EXPECT_EQ(strnextint(s), 0);
  EXPECT_EQ(strnextint(s), 7);
  EXPECT_EQ(strnextint(s), 0);
}

TEST(TextHelpers, SmallRoutines) {
  std::string out;
  strsub("abcdef", 3, 10, out, 255);
  EXPECT_EQ(out, "cdef");
  strsub("abcdef", 7, 1, out, 255);
  EXPECT_EQ(out, "");
  strcopysub("abcdef", 0, 2, out);
  EXPECT_EQ(out, "");
  capwords("hello WORLD\\sub dir", out);
  EXPECT_EQ(out, "Hello World\\Sub Dir");
  EXPECT_EQ(charpos('c', "abc"), 3);
  EXPECT_EQ(charpos('z', "abc"), 0);
  strfromfield("ab   cd  ", out, 9);
  EXPECT_EQ(out, "ab   cd");
  StrComplement(std::string("\x01\xFE", 2), out);
  EXPECT_EQ(out, std::string("\xFE\x01", 2));
}

}  // namespace
}  // namespace krvn
