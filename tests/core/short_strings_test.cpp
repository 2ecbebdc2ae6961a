#include "core/short_strings.h"

#include <gtest/gtest.h>

#include <map>

#include "core/message_files.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class ShortStringsTest : public test::KrvnTest {
 protected:
  // Replaces both message files of the program folder by the given lines
  // and reloads them.
  void useMessages(const std::map<int, std::string>& main, const std::map<int, std::string>& second) {
    writeFile("Support Files/Messages and Labels/KrvnWin.Msg", build(main));
    writeFile("Support Files/Messages and Labels/KrvnWin3.Msg", build(second));
    ASSERT_EQ(msg_reload(), 0);
  }

 private:
  static std::string build(const std::map<int, std::string>& lines) {
    const int last = lines.empty() ? 0 : lines.rbegin()->first;
    std::string out;
    for (int i = 0; i <= last; ++i) {
      const auto it = lines.find(i);
      out += std::to_string(i) + "|" + (it == lines.end() ? "" : it->second) + "\xAA\r\n";
    }
    return out;
  }
};

TEST_F(ShortStringsTest, AppendsCutAtTheWidth) {
  std::string s(75, 'x');
  strappend(s, 80, "0123456789");
  EXPECT_EQ(s, std::string(75, 'x') + "01234");
  strappend(s, 80, "more");
  EXPECT_EQ(s.size(), 80u);
  strcatch(s, 80, '!');
  EXPECT_EQ(s.back(), '4');

  std::string t = "ab";
  strcat(t, 300, std::string(400, 'c'));  // never past 255
  EXPECT_EQ(t.size(), 255u);
}

TEST_F(ShortStringsTest, MessagesByNumberWithZeroEmpty) {
  useMessages({{3, "Layer"}, {4, "#65"}, {5, "66"}, {6, "abc"}}, {{0, "zero"}, {1296, "Void"}});
  std::string s = "keep";
  strcpyi(s, 80, 0);
  EXPECT_EQ(s, "");
  strcpyi(s, 3, 3);
  EXPECT_EQ(s, "Lay");
  msgtostr(s, -1296);
  EXPECT_EQ(s, "Void");

  s = "A ";
  EXPECT_EQ(strcati(s, 80, 0), 2);
  EXPECT_EQ(s, "A ");
  EXPECT_EQ(strcati(s, 80, -1296), 6);
  EXPECT_EQ(s, "A Void");
  EXPECT_EQ(strcati(s, 8, 3), 8);
  EXPECT_EQ(s, "A VoidLa");
}

TEST_F(ShortStringsTest, StrcatmsgchrAppendsTheCodeTheMessageHolds) {
  useMessages({{4, "#41"}, {5, "66"}, {6, "abc"}}, {});
  std::string s;
  strcatmsgchr(s, 80, 4);
  strcatmsgchr(s, 80, 5);
  EXPECT_EQ(s, "AB");
  strcatmsgchr(s, 80, 6);  // not a number: code 0
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[2], '\0');
}

TEST_F(ShortStringsTest, NumbersAndTrimmedTexts) {
  std::string s = "n=";
  strcat_int(s, 80, -12);
  strcat_real(s, 80, 1.5);
  EXPECT_EQ(s, "n=-121.50");

  s = "x";
  strcattrim(s, " \t ab c  ");
  EXPECT_EQ(s, "xab c");
  s = std::string(79, 'y');
  strcattrim(s, "abc");  // the destination counts as 81 wide
  EXPECT_EQ(s, std::string(79, 'y') + "ab");
}

TEST_F(ShortStringsTest, CaseArgument) {
  std::string s = "Mixed \xC9t\xE9";
  strcase(s, 80, 0);
  EXPECT_EQ(s, "Mixed \xC9t\xE9");
  strcase(s, 80, 2);
  EXPECT_EQ(s, "mixed \xE9t\xE9");
  strcase(s, 80, 1);
  EXPECT_EQ(s, "MIXED \xC9T\xC9");
  strcase(s, 80, -1);
  EXPECT_EQ(s, "mixed \xE9t\xE9");
}

TEST_F(ShortStringsTest, Windows1252Case) {
  struct Pair {
    unsigned char lower, upper;
  };
  const Pair pairs[] = {{'a', 'A'}, {'z', 'Z'}, {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE},
                        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
  for (const auto& p : pairs) {
    EXPECT_EQ(static_cast<unsigned char>(AnsiUpper(static_cast<char>(p.lower))), p.upper) << int(p.lower);
    EXPECT_EQ(static_cast<unsigned char>(AnsiLower(static_cast<char>(p.upper))), p.lower) << int(p.upper);
  }
  // No case partner: division and multiplication signs, sharp s, micro, digits.
  const unsigned char caseless[] = {0xF7, 0xD7, 0xDF, 0xB5, '1', '&'};
  for (unsigned char c : caseless) {
    EXPECT_EQ(static_cast<unsigned char>(AnsiUpper(static_cast<char>(c))), c);
    EXPECT_EQ(static_cast<unsigned char>(AnsiLower(static_cast<char>(c))), c);
  }
  EXPECT_EQ(chupcase('q'), 'Q');
  EXPECT_EQ(chupcase('\xF8'), '\xD8');
  EXPECT_TRUE(SameTextIgnoringCase("\xC9" "clair \x9C", "\xE9" "CLAIR \x8C"));
  EXPECT_FALSE(SameTextIgnoringCase("abc", "abcd"));
  EXPECT_FALSE(SameTextIgnoringCase("\xF7", "\xD7"));
  EXPECT_EQ(AnsiUpperCase("stra\xDF" "e"), "STRA\xDF" "E");
  EXPECT_EQ(AnsiLowerCase("\x9F"), "\xFF");
}

TEST_F(ShortStringsTest, MacroInterfaceHelpers) {
  std::string s = "ab";
  strpad(s, 5, 8, '.');
  EXPECT_EQ(s, "ab...");
  strsetlen(s, 80, 2);
  EXPECT_EQ(s, "ab");
  strsetlen(s, 80, 400);
  EXPECT_EQ(s.size(), 80u);
  strsetlen(s, 300, 400);  // never past 255
  EXPECT_EQ(s.size(), 255u);

  s = "&File && E&xit";
  stripamp(s);
  EXPECT_EQ(s, "File  Exit");

  const std::string raw = "NAME    " + std::string(100, 'z');
  chars2str(raw.c_str(), s, 6);
  EXPECT_EQ(s, "NAME");
  chars2str(raw.c_str(), s, 200);
  EXPECT_EQ(s.size(), 80u);

  EXPECT_EQ(TrimBlanks("\t a b \r\n"), "a b");
}

TEST_F(ShortStringsTest, Words) {
  const std::string text = "  a  bb ";
  EXPECT_EQ(wordcount(text, ' '), 2);
  EXPECT_EQ(wordget(text, ' ', 1), "a");
  EXPECT_EQ(wordget(text, ' ', 2), "bb");
  EXPECT_EQ(wordget(text, ' ', 3), "");
  EXPECT_EQ(wordget(text, ' ', 0), "");
  EXPECT_EQ(wordcount("", ' '), 0);
  EXPECT_EQ(wordcount(";;", ';'), 0);
  EXPECT_EQ(wordcount("x;y z", ';'), 2);
  EXPECT_EQ(wordget("x;y z", ';', 2), "y z");
}

}  // namespace
}  // namespace krvn
