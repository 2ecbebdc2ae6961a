// The drawing window's transparency command: the opacity asked in percent
// through the standard input box, the alpha value and its flag set from the
// accepted answer, answers outside 10..100 or not a number asked again.
#include <gtest/gtest.h>

#include <QtWidgets/QInputDialog>

#include <deque>

#include "shell/alpha_blend_command.h"
#include "shell/shell_test.h"
#include "shell/window_image.h"

namespace krvn {
namespace {

class AlphaBlendCommandTest : public test::ShellTest {
 protected:
  // Each box that shows takes the next answer ("" cancels it) and records
  // the text it was opened with.
  void Answer(std::deque<std::string> answers) {
    answers_ = std::move(answers);
    Arm();
  }
  void Arm() {
    if (answers_.empty()) return;
    whenModalShows([this](QWidget* w) {
      auto* box = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(box, nullptr);
      shown.push_back(box->textValue().toStdString());
      const std::string a = answers_.front();
      answers_.pop_front();
      Arm();
      if (a.empty()) {
        box->reject();
        return;
      }
      box->setTextValue(QString::fromStdString(a));
      box->accept();
    });
  }

  std::vector<std::string> shown;

 private:
  std::deque<std::string> answers_;
};

TEST_F(AlphaBlendCommandTest, TheAcceptedPercentageSetsTheAlphaAndItsFlag) {
  struct Case {
    uint8_t alpha;
    std::deque<std::string> answers;
    uint8_t alphaAfter;
    bool flagAfter;
    std::vector<std::string> shown;  // the default text of each box
  };
  const Case cases[] = {
      // 100 % is opaque: the flag goes off.
      {128, {"100"}, 255, false, {"50"}},
      // Out of range or no number: asked again with the same default.
      {255, {"5", "abc", "50"}, 128, true, {"100", "100", "100"}},  // 127.5 to the even 128
      {255, {"70"}, 178, true, {"100"}},                           // 178.5 to the even 178
      // The current value unchanged, or a cancelled box: nothing changes.
      {128, {"50"}, 128, true, {"50"}},
      {128, {""}, 128, true, {"50"}},
  };
  for (const Case& c : cases) {
    SetDrawingAlpha(c.alpha);
    shown.clear();
    Answer(c.answers);
    AlphaBlendCmd();
    EXPECT_EQ(DrawingAlphaValue(), c.alphaAfter) << c.answers.front();
    EXPECT_EQ(DrawingAlphaBlend(), c.flagAfter) << c.answers.front();
    EXPECT_EQ(shown, c.shown) << c.answers.front();
  }
}

// A new drawing stores no alpha value and blending off: its window is
// opaque, and the box offers 100 %.
TEST_F(AlphaBlendCommandTest, ANewDrawingsOpaqueWindowIsOfferedAsAHundredPercent) {
  ASSERT_FALSE(DrawingAlphaBlend());
  ASSERT_EQ(DrawingAlphaValue(), 0);
  Answer({"80"});
  AlphaBlendCmd();
  EXPECT_EQ(shown, (std::vector<std::string>{"100"}));
  EXPECT_EQ(DrawingAlphaValue(), 204);
  EXPECT_TRUE(DrawingAlphaBlend());
}

}  // namespace
}  // namespace krvn
