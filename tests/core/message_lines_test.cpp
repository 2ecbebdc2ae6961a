#include <cstdio>

#include "core/message_lines.h"
#include "core/messages.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

using platform::Panel;

class MessageLinesTest : public test::KrvnTest {
 protected:
  std::string err() const { return sink.line(Panel::Error); }
  std::string msgLine() const { return sink.line(Panel::Message); }
  static std::string M(int n) { return msg_get(n); }
};

TEST_F(MessageLinesTest, NumberedWritersRecordNumbersAndHonourSuppression) {
  wrterri(119, false);
  wrtmsgi(-41, true);
  EXPECT_EQ(err(), M(119));
  EXPECT_EQ(msgLine(), M(-41));
  EXPECT_EQ(sink.numbers(Panel::Error), std::vector<int>{119});
  EXPECT_EQ(sink.numbers(Panel::Message), std::vector<int>{-41});
  EXPECT_EQ(sink.panelText(Panel::Message), "  " + M(-41));

  wrterri(0, false);
  EXPECT_EQ(err(), "");

  SetMsgSuppressed(true);
  wrterri(119, false);
  wrtmsgi(119, false);
  clrerr();
  EXPECT_EQ(err(), "");
  EXPECT_EQ(msgLine(), M(-41));
  wrterr("plain", false);
  wrtmsg("text", false);
  EXPECT_EQ(err(), "plain");
  EXPECT_EQ(msgLine(), "text");
}

TEST_F(MessageLinesTest, SameMessageTextIsNotSetAgainButRepaints) {
  wrtmsg("prompt", false);
  sink.setMessageIcon(true);
  const size_t writes = sink.writes.size();
  wrtmsg("prompt", true);
  EXPECT_EQ(sink.writes.size(), writes);
  EXPECT_TRUE(sink.messageIconIsPrompt());  // unchanged
  ASSERT_FALSE(sink.repaints.empty());
  EXPECT_EQ(sink.repaints.back(), Panel::Message);
  wrterr("e", false);
  wrterr("e", false);
  EXPECT_EQ(sink.writes.size(), writes + 2);  // the error line is always set
}

TEST_F(MessageLinesTest, SessionLogTakesChangedNonEmptyLines) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  DrawingLogs logs;
  logs.session = f;
  SetActiveDrawingLogs(&logs);
  wrtmsg("one", false);
  wrtmsg("one", false);  // unchanged: no log line
  wrtmsg("", false);     // empty: no log line
  wrterr("bad", false);
  wrterr("bad", false);  // set again, but not logged
  SetLoggingLevel(2);
  wrtmsg("two", false);  // only level 1 logs
  wrtsesslog(std::string(300, 'z'));
  SetActiveDrawingLogs(nullptr);
  std::rewind(f);
  std::string got(2000, '\0');
  got.resize(std::fread(got.data(), 1, got.size(), f));
  std::fclose(f);
  EXPECT_EQ(got, "Message line: one\r\nError line: bad\r\n" + std::string(255, 'z'));
}

TEST_F(MessageLinesTest, IoErrorTexts) {
  struct Case {
    int32_t code;
    std::string expected;
  } cases[] = {
      {0, ""},
      {2, "\"plan\"" + M(119)},
      {-2, "plan" + M(119) + "plan"},
      {3, M(1628)},
      {-3, M(1628) + "plan"},
      {4, M(1526)},
      {15, M(380)},
      {5, M(121) + "5" + M(122) + "\"plan\"."},
      {2048 + 21, M(1761) + "A" + M(924)},
      {-(2048 + 21), M(1761) + "A" + M(924) + "plan"},
      {2048 + 19 + 256 * 2, M(1759) + "C" + M(924)},
      {2048 + 5, ""},
      {2048 + 32, M(1702) + M(1701) + "plan" + M(278)},
      {-(2048 + 32), M(1702) + M(1701) + "plan" + M(278)},
      {2048 + 50, M(1707)},
      {2048 + 80, M(1730)},
      {2048 + 40, M(1731)},
      {4096 + 256 + 13, M(1770) + "B" + M(924)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    wrtioerr(c.code, "plan");
    EXPECT_EQ(err(), c.expected);
  }
}

TEST_F(MessageLinesTest, CountReports) {
  wrtcountmsg(1);
  EXPECT_EQ(err(), "1" + M(132) + M(134));
  wrtcountmsg(0);
  EXPECT_EQ(err(), "0" + M(133) + M(134));
  wrtcountmsg(7);
  EXPECT_EQ(err(), "7" + M(133) + M(134));
  wrtcountmsg2(2, 1);
  EXPECT_EQ(err(), "2" + M(133) + M(134) + "   1" + M(132) + M(1608));
  wrtcountmsg3(1);
  EXPECT_EQ(err(), "1" + M(132) + M(1468));
  ShowErrorMsgNoNum(4);
  EXPECT_EQ(err(), "4" + M(-149));
  ShowErrorMsgNoStr(41, "!");
  EXPECT_EQ(err(), M(-41) + "!");
  wrtmsgpair(132, 0);
  EXPECT_EQ(err(), M(132));
}

TEST_F(MessageLinesTest, Toggles) {
  bool flag = false;
  msgtoggle(flag, 132, 133);
  EXPECT_TRUE(flag);
  EXPECT_EQ(sink.numbers(Panel::Error).back(), 132);
  uint8_t b = 1;
  ToggleFlagMsg(b, 41, 149);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(err(), M(-149));
  ToggleFlagMsg(b, 41, 149);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(err(), M(-41));
}

TEST(CoordBar, OneLineJoinsLinesWithBlankAfterColonElseComma) {
  EXPECT_EQ(CoordBarOneLine("X:\rY"), "X: Y");
  EXPECT_EQ(CoordBarOneLine("A\rB"), "A,B");
  EXPECT_EQ(CoordBarOneLine("A\r   B"), "A, B");
  EXPECT_EQ(CoordBarOneLine("\rB"), "\rB");
}

TEST_F(MessageLinesTest, CharacterMapsSwapTheCodesHeldByMessages) {
  const char deg = static_cast<char>(std::stoi(M(1318)));
  const char vec = static_cast<char>(std::stoi(M(3459)));
  std::string s = std::string("45") + vec + "x" + vec;
  txtmapdeg(s, 255, false);
  EXPECT_EQ(s, std::string("45") + deg + "x" + deg);
  txtmapdeg(s, 255, true);
  EXPECT_EQ(s, std::string("45") + vec + "x" + vec);
  std::string limited = std::string(1, vec) + vec;
  txtmapdeg(limited, 1, false);
  EXPECT_EQ(limited, std::string(1, deg) + vec);
}

}  // namespace
}  // namespace krvn
