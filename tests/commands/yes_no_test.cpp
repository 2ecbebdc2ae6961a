#include "commands/yes_no.h"

#include <cstring>
#include <string>

#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

// A command on key 8 of the root's first page asks one question and keeps
// the answer; the caller's record starts with bytes no answer writes.
constexpr int32_t kAsker = 565;

class YesNoTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    Captions("Yes", "No");
  }
  void Captions(const std::string& yes, const std::string& no) {
    lbl_text_set(kLabelYes, yes, yes, "Answers yes");
    lbl_text_set(kLabelNo, no, no, "Answers no");
  }
  // Asks through menu 530 with a kind; the caller's record is kept in
  // `answer` once the question ends.
  void Ask(int32_t kind) {
    Script(kAsker, sizeof(AnswerRequest), [this, kind](uint8_t action, void* record, void*) {
      auto* req = static_cast<AnswerRequest*>(record);
      if (action == kActionEnter) {
        req->answer = 0xEE;
        req->exit = 0xEE;
        int32_t next = 0;
        callAnswer(kind, req, &next);
        return next;
      }
      std::memcpy(&answer, record, sizeof answer);
      ++answers;
      return kResultDone;
    });
    FnKey(8);
  }
  // Asks through menu 531.
  void AskPlain() {
    Script(kAsker, sizeof(int32_t), [this](uint8_t action, void* record, void*) {
      if (action == kActionEnter) {
        const int32_t unset = -7;
        std::memcpy(record, &unset, sizeof unset);
        int32_t next = 0;
        callAnswerA(record, &next);
        return next;
      }
      std::memcpy(&plain, record, sizeof plain);
      ++answers;
      return kResultDone;
    });
    FnKey(8);
  }
  bool Asking() const { return Depth() > 3 && answers == 0; }

  AnswerRequest answer{};
  int32_t plain = -7;
  int answers = 0;
};

TEST_F(YesNoTest, DefaultKeysAreF5ForYesAndF6ForNoInBothMenus) {
  int32_t yes = 0, no = 0;
  yesno_keys_get(yes, no);
  EXPECT_EQ(yes, 5);
  EXPECT_EQ(no, 6);

  Ask(0);
  EXPECT_EQ(lbl_caption_get(5), "Yes");
  EXPECT_EQ(lbl_caption_get(6), "No");
  EXPECT_EQ(lbl_caption_get(20), "");  // no exit key for kinds 0 to 2
  Key(kKeyF1 + 4);                      // 319
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(Copy(answer.answer), 1);
  EXPECT_EQ(Copy(answer.exit), 0);
  EXPECT_EQ(Menu(), 3);  // back on the root's page

  answers = 0;
  Ask(0);
  Key(kKeyF1 + 5);  // 320
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(Copy(answer.answer), 0);

  answers = 0;
  AskPlain();
  EXPECT_EQ(lbl_caption_get(5), "Yes");
  EXPECT_EQ(lbl_key_code(1), kLabelThirdAnswer);
  Key(kKeyF1 + 4);
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(plain, kAnswerYes);
}

TEST_F(YesNoTest, MessagesMoveTheAnswerKeys) {
  MessageTexts({{kMsgYesKey, "7"}, {kMsgNoKey, " 12 "}});
  int32_t yes = 0, no = 0;
  yesno_keys_get(yes, no);
  EXPECT_EQ(yes, 7);
  EXPECT_EQ(no, 12);
  MessageTexts({{kMsgYesKey, "seven"}, {kMsgNoKey, ""}});
  yesno_keys_get(yes, no);
  EXPECT_EQ(yes, 5);
  EXPECT_EQ(no, 6);
}

TEST_F(YesNoTest, TypedHotLettersAnswerAndNoWinsATie) {
  const struct {
    const char* yes;
    const char* no;
    int32_t key;
    int expected;  // -1: the question stays
  } cases[] = {
      {"Yes", "No", 'n', 0}, {"Yes", "No", 'N', 0}, {"Yes", "No", 'y', 1},
      {"  Ja", "Nein", 'j', 1}, {"Never", "Not", 'n', 0}, {"Yes", "No", 'x', -1},
  };
  for (const auto& c : cases) {
    for (bool plainMenu : {false, true}) {
      Captions(c.yes, c.no);
      answers = 0;
      if (plainMenu)
        AskPlain();
      else
        Ask(0);
      Key(c.key);
      const std::string what = std::string(c.yes) + "/" + c.no + " key " + static_cast<char>(c.key) +
                               (plainMenu ? " (531)" : " (530)");
      if (c.expected < 0) {
        EXPECT_EQ(answers, 0) << what;
        EXPECT_TRUE(Asking()) << what;
        Key(kKeyF1 + 5);  // ends it
      } else {
        ASSERT_EQ(answers, 1) << what;
        EXPECT_EQ(plainMenu ? plain : int{Copy(answer.answer)}, c.expected) << what;
      }
    }
  }
}

TEST_F(YesNoTest, ExitKeyLeavesOnlyAQuestionOfKind3) {
  Ask(3);
  EXPECT_NE(lbl_caption_get(20), "");
  Exit();
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(Copy(answer.exit), 1);
  EXPECT_EQ(Copy(answer.answer), 0xEE);  // left as it was

  answers = 0;
  Ask(1);
  Exit();
  EXPECT_EQ(answers, 0);
  EXPECT_TRUE(Asking());
  Key(kKeyF1 + 4);
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(Copy(answer.exit), 0);
  EXPECT_EQ(Copy(answer.answer), 1);
}

TEST_F(YesNoTest, PlainMenuGivesTheThirdAnswerOnF1UnlessF1AnswersYesOrNo) {
  AskPlain();
  Key(kKeyF1);
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(plain, kAnswerThird);

  MessageTexts({{kMsgNoKey, "1"}});
  answers = 0;
  AskPlain();
  Key(kKeyF1);
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(plain, kAnswerNo);
}

TEST_F(YesNoTest, LongCaptionsAreCutOnlyInTheQuestionWithKinds) {
  Captions("Absolutely", "Never");
  Ask(0);
  EXPECT_EQ(lbl_caption_get(5), lbl_caption(kLabelYes).substr(0, 8));
  Key(kKeyF1 + 5);
  AskPlain();
  EXPECT_EQ(lbl_caption_get(5), lbl_caption(kLabelYes));
  EXPECT_EQ(label_hotkey("        x"), 0);
  EXPECT_EQ(label_hotkey("  ok"), 'O');
}

}  // namespace
}  // namespace krvn::test
