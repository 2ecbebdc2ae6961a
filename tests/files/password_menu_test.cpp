// Menu 106 through the command driver: a password typed twice alike is set
// (as its digest), differing entries or a cancel leave the drawing's
// password as it was, and an entry over 11 characters is refused.
#include <string>
#include <vector>

#include "files/drawing_password.h"
#include "files/password_menu.h"
#include "platform/dialogs.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class PasswordMenuTest : public CommandTest {
 protected:
  void TearDown() override {
    SetPasswordAsker(nullptr);
    platform::SetMessageDialogHandler(nullptr);
    CommandTest::TearDown();
  }
};

TEST_F(PasswordMenuTest, TwoEqualEntriesSetThePasswordAndAnythingElseKeepsIt) {
  struct Case {
    const char* name;
    std::vector<const char*> answers;  // nullptr: cancelled
    const char* opens;                 // what opens the drawing afterwards
    std::vector<int> errors;
    int refusals;
  } cases[] = {
      {"set", {"secret", "secret"}, "secret", {kMsgPasswordSet}, 0},
      {"differ", {"secret", "Secret"}, "old", {kMsgPasswordDiffer}, 0},
      {"cancel first", {nullptr}, "old", {}, 0},
      {"cancel second, then first", {"secret", nullptr, nullptr}, "old", {}, 0},
      {"too long, then set", {"twelve chars", "eleven char", "eleven char"}, "eleven char", {kMsgPasswordSet}, 1},
      {"empty removes", {"", ""}, "", {kMsgPasswordSet}, 0},
  };
  for (const Case& c : cases) {
    SetDrawingPassword("old");
    size_t asked = 0;
    std::vector<std::string> prompts;
    SetPasswordAsker([&](const std::string&, const std::string& prompt, int maxLength, std::string& answer) {
      EXPECT_EQ(maxLength, kPasswordEntryRoom);
      prompts.push_back(prompt);
      if (asked >= c.answers.size() || !c.answers[asked]) {
        ++asked;
        return false;
      }
      answer = c.answers[asked++];
      return true;
    });
    int refusals = 0;
    platform::SetMessageDialogHandler([&](const std::string&, int, int) {
      ++refusals;
      return platform::kMrOk;
    });
    const size_t before = Errors().size();
    mstate_result(kMenuPassword);
    EXPECT_EQ(asked, c.answers.size()) << c.name;
    EXPECT_EQ(refusals, c.refusals) << c.name;
    const std::vector<int> all = Errors();
    EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(before), all.end()), c.errors) << c.name;
    const std::string stored = SavevarDrawingPassword();
    if (*c.opens) {
      EXPECT_TRUE(IsPasswordDigest(stored)) << c.name;
      EXPECT_TRUE(PasswordMatches(stored, c.opens)) << c.name;
    } else {
      EXPECT_EQ(stored, "") << c.name;
    }
    EXPECT_NE(Menu(), kMenuPassword) << c.name;
  }
}

}  // namespace
}  // namespace krvn::test
