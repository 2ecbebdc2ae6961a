// Typed point entry as a user meets it in the real main window: a digit at a
// point prompt opens the value entry, and a menu item or Escape chosen then
// acts as the user means it, not swallowed by the open entry.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "commands/command_state.h"
#include "commands/pick_state.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "platform/message_sink.h"
#include "shell/main_window.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbars.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/dimensions/dim_linear.h"

namespace krvn::test {
namespace {

class TypedEntryGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Typed.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static std::vector<EntRecord> Stored(int kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  bool entryOpen() const { return mainWindow().inputFieldVisible(); }
};

// Chosen from the menu bar while the line's angle is being typed, Create >
// Dimension > Linear takes over as it does at a plain point prompt: the
// entry closes, the line ends without a segment nobody finished, and the
// dimension's clicks make a dimension.
TEST_F(TypedEntryGuiTest, AMenuItemChosenDuringTypedEntryStartsItsCommand) {
  click(QPoint(200, 300));
  type("1");
  key(Qt::Key_Return);
  ASSERT_TRUE(entryOpen()) << "the angle entry came up";
  menu("mLinearDim");
  EXPECT_FALSE(entryOpen());
  EXPECT_EQ(MState().cur_menu, kMenuPick);
  click(QPoint(150, 400));
  click(QPoint(450, 400));
  click(QPoint(300, 350));
  EXPECT_TRUE(Stored(kEntLine).empty()) << "no segment from the entry that was left";
  EXPECT_EQ(Stored(kEntDimension).size(), 1u);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// A menu item that only switches a display setting does its switch and
// gives the typed entry back with what was typed, so Enter places the point
// being typed.
TEST_F(TypedEntryGuiTest, ADisplaySwitchChosenDuringTypedEntryGivesTheEntryBack) {
  mstate_result(kMenuDimLinear);
  settle();
  const QPoint first(150, 400);
  click(first);
  type("2");
  ASSERT_TRUE(entryOpen());
  const bool shown = SavevarTextShown();
  menu("mTextDisplay");
  EXPECT_NE(SavevarTextShown(), shown) << "the switch acted";
  ASSERT_TRUE(entryOpen()) << "the distance entry is back";
  EXPECT_EQ(mainWindow().inputFieldText(), "2") << "with the value typed";
  key(Qt::Key_Return);
  type("0");
  key(Qt::Key_Return);
  EXPECT_FALSE(entryOpen());
  click(QPoint(300, 300));
  const std::vector<EntRecord> dims = Stored(kEntDimension);
  ASSERT_EQ(dims.size(), 1u);
  double two = 0.0;
  ASSERT_TRUE(todis("2", two));
  EXPECT_NEAR(dims[0].dim.measlen, two, 1e-9) << "measured to the typed second point";
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// The plain lines drawn from click to click take the same display switch
// during typed entry, from the View menu and from the one-letter toolbar:
// the switch acts, the entry comes back holding the digits typed before it,
// typing goes on behind them, and Enter takes the whole value.
TEST_F(TypedEntryGuiTest, ADisplaySwitchDuringAPlainLinesTypedValueKeepsWhatWasTyped) {
  QToolBar* bar = mainWindow().Toolbars()->Bar("TBSwothludfb");
  ASSERT_NE(bar, nullptr);
  constexpr int kHatchLetter = 4;
  const std::function<void()> switches[] = {
      [this] { menu("mTextDisplay"); },
      [&] {
        auto* button = qobject_cast<QToolButton*>(
            bar->widgetForAction(mainWindow().Toolbars()->Letters()->Item(kHatchLetter)));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
      },
  };
  size_t drawn = 0;
  for (size_t i = 0; i < std::size(switches); ++i) {
    SCOPED_TRACE(i == 0 ? "menu item" : "toolbar button");
    const QPoint a(200 + 40 * static_cast<int>(i), 300);
    click(a);
    const std::string prompt = messageLine();
    type("5");
    type("0");
    ASSERT_TRUE(entryOpen());
    ASSERT_EQ(mainWindow().inputFieldText(), "50");
    const bool text = SavevarTextShown();
    const bool hatch = letter_flags()[kHatchLetter];
    switches[i]();
    EXPECT_TRUE(SavevarTextShown() != text || letter_flags()[kHatchLetter] != hatch) << "the switch acted";
    ASSERT_TRUE(entryOpen()) << "the distance entry is back";
    EXPECT_EQ(mainWindow().inputFieldText(), "50");
    type("7");
    key(Qt::Key_Return);  // the distance
    ASSERT_TRUE(entryOpen()) << "the angle is asked";
    key(Qt::Key_Return);  // the angle as offered: along x
    EXPECT_FALSE(entryOpen());
    const std::vector<EntRecord> lines = Stored(kEntLine);
    ASSERT_EQ(lines.size(), ++drawn) << "the typed point ended a line";
    const point p1 = lines.back().line.p1, p2 = lines.back().line.p2;  // copies: the record is packed
    double length = 0;
    ASSERT_TRUE(todis("507", length));
    EXPECT_EQ(pixelOf(p1), a);
    EXPECT_NEAR(p2.x - p1.x, length, 1e-9);
    EXPECT_NEAR(p2.y - p1.y, 0.0, 1e-9);
    EXPECT_EQ(messageLine(), prompt) << "the line's own prompt again";
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
}

// Escape in the typed entry closes it and places nothing: the line still
// waits for its second point, and the next click gives it.
TEST_F(TypedEntryGuiTest, EscapeLeavesTheTypedEntryAndThePromptStays) {
  const QPoint a(200, 300);
  click(a);
  const std::string prompt = messageLine();
  type("5");
  ASSERT_TRUE(entryOpen());
  key(Qt::Key_Escape);
  EXPECT_FALSE(entryOpen());
  EXPECT_EQ(messageLine(), prompt) << "the line's own prompt again";
  EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error), "") << "no hint of the entry left";
  EXPECT_TRUE(Stored(kEntLine).empty());
  const QPoint b(450, 200);
  click(b);
  const std::vector<EntRecord> lines = Stored(kEntLine);
  ASSERT_EQ(lines.size(), 1u);
  const point p1 = lines[0].line.p1, p2 = lines[0].line.p2;  // copies: the record is packed
  EXPECT_EQ(pixelOf(p1), a);
  EXPECT_EQ(pixelOf(p2), b);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// A button of the one-letter toolbar clicked while a point's value is typed
// does what it does at a plain point prompt: its letter is not typed into
// the entry, H switches its setting (S has nothing to switch yet), and the
// entry comes back with what was typed and its hint. Escape then leaves it,
// and the line still takes its next point from the next click.
TEST_F(TypedEntryGuiTest, ALetterToolbarButtonDuringTypedEntryActsAsAtAPlainPrompt) {
  QToolBar* bar = mainWindow().Toolbars()->Bar("TBSwothludfb");
  ASSERT_NE(bar, nullptr);
  struct Case {
    const char* letter;
    int index;  // its button and flag
    bool switches;
  };
  size_t drawn = 0;
  for (const Case& c : {Case{"H", 4, true}, Case{"S", 0, false}}) {
    SCOPED_TRACE(c.letter);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(mainWindow().Toolbars()->Letters()->Item(c.index)));
    ASSERT_NE(button, nullptr);
    const QPoint a(200, 300), b(450, 200);
    click(a);
    const std::string prompt = messageLine();
    type("5");
    ASSERT_TRUE(entryOpen());
    const std::string hint = platform::CurrentMessageSink().panelText(platform::Panel::Error);
    ASSERT_FALSE(hint.empty()) << "the entry shows its hint";
    const bool flag = letter_flags()[static_cast<size_t>(c.index)];
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_EQ(letter_flags()[static_cast<size_t>(c.index)], flag != c.switches);
    ASSERT_TRUE(entryOpen()) << "the entry is back";
    EXPECT_EQ(mainWindow().inputFieldText(), "5") << "holding what was typed, not the letter";
    EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error), hint) << "and its hint";
    key(Qt::Key_Escape);
    EXPECT_FALSE(entryOpen());
    EXPECT_EQ(messageLine(), prompt) << "the line's own prompt again";
    EXPECT_NE(platform::CurrentMessageSink().panelText(platform::Panel::Error), hint) << "the entry's hint stayed";
    click(b);
    const std::vector<EntRecord> lines = Stored(kEntLine);
    ASSERT_EQ(lines.size(), ++drawn);
    const point p1 = lines.back().line.p1, p2 = lines.back().line.p2;  // copies: the record is packed
    EXPECT_EQ(pixelOf(p1), a);
    EXPECT_EQ(pixelOf(p2), b);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
}

}  // namespace
}  // namespace krvn::test
