#include <stdexcept>

#include "core/message_files.h"
#include "core/messages.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class MessagesTest : public test::KrvnTest {
 protected:
  // Replaces both message files by the given contents and reloads them.
  void UseFiles(const std::string& main, const std::string& second) {
    writeFile("Support Files/Messages and Labels/KrvnWin.Msg", main);
    writeFile("Support Files/Messages and Labels/KrvnWin3.Msg", second);
    ASSERT_EQ(msg_reload(), 0);
  }
};

TEST_F(MessagesTest, TextBetweenBarAndAaWithDebugNumbers) {
  UseFiles("0|zero\r\n1|one\xAA\r\n2|\r\n3|\r\n4|\r\n5|Hello\xAAx comment\r\n", "0|s0\xAA\n");
  EXPECT_EQ(msg_get(5), "Hello");
  SetMsgDebugNumbers(true);
  EXPECT_EQ(msg_get(5), "(6) Hello");
  std::string cut;
  msg_get1(5, cut, 4);
  EXPECT_EQ(cut, "(6) ");
}

TEST_F(MessagesTest, NumberSelectsFileAndLine) {
  std::string main, second;
  for (int i = 0; i < 13; ++i) {
    main += std::to_string(i) + "|main" + std::to_string(i) + "\xAA\r\n";
    second += std::to_string(i) + "|second" + std::to_string(i) + "\xAA\n";
  }
  UseFiles(main, second);
  EXPECT_EQ(msg_get(12), "main12");
  EXPECT_EQ(msg_get(-12), "second12");
  EXPECT_EQ(msg_get(0), "second0");
  EXPECT_EQ(msg_get(13), kMsgUnreadable);  // equal to the number of lines
  EXPECT_EQ(msg_get(-13), kMsgUnreadable);
  std::string d;
  EXPECT_THROW(msg_get1(-1, d, 255), std::out_of_range);
}

TEST_F(MessagesTest, LineEndsAndDamagedLines) {
  // CR, LF and CR LF all end lines; lines without markers give the whole line;
  // a 0xAA before the bar gives the empty text.
  UseFiles("0|a\r1|b\n2 no markers at all\r\n3\xAA|x\r\n", "0|\n");
  EXPECT_EQ(msg_get(1), "b");
  EXPECT_EQ(msg_get(2), "2 no markers at all");
  EXPECT_EQ(msg_get(3), "");
  EXPECT_EQ(MainMessageCount(), 4u);
}

TEST_F(MessagesTest, OnlyFirst255CharactersOfALineCount) {
  std::string line = "1|" + std::string(278, 'x') + "\xAA";  // 0xAA at position 280
  UseFiles("0|\r\n" + line + "\r\n", "0|\n");
  EXPECT_EQ(msg_get(1), std::string(253, 'x'));
}

TEST_F(MessagesTest, MissingFileIsReportedAndLeavesListsEmpty) {
  ASSERT_EQ(::remove(nativePath("Support Files/Messages and Labels/KrvnWin3.Msg").c_str()), 0);
  std::string failed;
  EXPECT_EQ(msg_reload(&failed), 2);
  EXPECT_NE(failed.find("KrvnWin3.Msg"), std::string::npos);
  EXPECT_EQ(msg_get(-1), kMsgUnreadable);
}

TEST_F(MessagesTest, BeforeLoadingEveryLookupIsUnreadable) {
  msg_clear();
  EXPECT_EQ(msg_get(1), kMsgUnreadable);
  EXPECT_EQ(msg_get(0), kMsgUnreadable);
}

}  // namespace
}  // namespace krvn
