// Text typed into the drawing in the real window: the keys as Qt delivers
// them, the stored text and what the canvas shows.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/commands/text_command.h"
#include "commands/key_input.h"

namespace krvn::test {
namespace {

class TextGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Texts.kvd"), nullptr);
    gridSnapOff();  // points compare with the pixels clicked
  }
  static std::vector<EntRecord> Texts() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntText) out.push_back(e);
    return out;
  }
};

TEST_F(TextGuiTest, TextTypedOnTheCanvasIsStoredLineByLineAndShown) {
  key(Qt::Key_F6, Qt::ShiftModifier);  // root key 16: Text
  ASSERT_EQ(MState().cur_menu == kMenuTextCommand || MState().cur_menu < 20, true);
  if (!SavevarTextTypeIn()) key(Qt::Key_F9);  // type in the drawing, not in the input line
  ASSERT_TRUE(SavevarTextTypeIn());
  const QPoint at(200, 300);
  const QImage blank = screen();
  click(at);
  type("abc");
  key(Qt::Key_Backspace);
  type("d");
  key(Qt::Key_Return);
  std::vector<EntRecord> t = Texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text.text.str(), "abd");
  const QPoint stored = pixelOf(point{t[0].text.p1});
  EXPECT_LE(std::abs(stored.x() - at.x()), 1);
  EXPECT_LE(std::abs(stored.y() - at.y()), 1);
  // The next line: typed, then the command left with the exit key, which
  // stores it too.
  type("x");
  click(QPoint(600, 100), Qt::RightButton);
  t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].text.text.str(), "x");
  EXPECT_LT(Copy(t[1].text.p1.y), Copy(t[0].text.p1.y));
  // Both are on the canvas, right of and below the point clicked.
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  const int h = std::max(8, static_cast<int>(pixelOf(point{0, Copy(t[0].text.size), 0}).y() - pixelOf(point{0, 0, 0}).y()));
  const QRect firstLine(at.x(), at.y() - std::abs(h) - 2, 4 * std::abs(h), std::abs(h) + 4);
  EXPECT_GT(inkCount(shown, firstLine), inkCount(blank, firstLine) + 10);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

TEST_F(TextGuiTest, LinesTypedInTheInputLineAreStoredAndTheExitKeyLeavesTheLineInput) {
  key(Qt::Key_F6, Qt::ShiftModifier);
  if (SavevarTextTypeIn()) key(Qt::Key_F9);
  ASSERT_FALSE(SavevarTextTypeIn());
  click(QPoint(300, 200));
  type("Ground floor");
  key(Qt::Key_Return);
  type("Scale");
  key(Qt::Key_Return);
  std::vector<EntRecord> t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text.text.str(), "Ground floor");
  EXPECT_EQ(t[1].text.text.str(), "Scale");
  // The exit key ends the line input: the command asks for a start point again.
  click(QPoint(500, 300), Qt::RightButton);
  EXPECT_EQ(MState().cur_menu == 2 || MState().cur_menu == 8, false) << MState().cur_menu;
  click(QPoint(300, 400));
  type("Next");
  key(Qt::Key_Return);
  t = Texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2].text.text.str(), "Next");
  // (The input field changes the message panel's height, and with it the
  // canvas's: only x is compared with the pixel clicked.)
  EXPECT_NEAR(pixelOf(point{t[2].text.p1}).x(), 300, 1);
}

}  // namespace
}  // namespace krvn::test
