#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/preferences.h"
#include "platform/virtual_keys.h"
#include "commands/key_input.h"
#include "shell/shell_test.h"

namespace krvn {
namespace {

using namespace platform;

class KeyInputTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetAppMessageHook(true);
  }
  // A key as the window system delivers it to a focused widget; the codes
  // the drawing received.
  std::vector<int32_t> press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    target.codes.clear();
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(&widget, &e);
    return target.codes;
  }
  QWidget widget;
};

using Codes = std::vector<int32_t>;

TEST_F(KeyInputTest, DrawingModeKeyTable) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    Codes codes;
  };
  const Case cases[] = {
      {Qt::Key_F3, Qt::ShiftModifier, {}, {342}},
      {Qt::Key_F3, Qt::ControlModifier, {}, {}},
      {Qt::Key_F3, Qt::NoModifier, {}, {317}},
      {Qt::Key_F10, Qt::NoModifier, {}, {324}},
      {Qt::Key_F10, Qt::AltModifier, {}, {324}},
      {Qt::Key_5, Qt::AltModifier, QStringLiteral("5"), {380}},  // Alt+1 to Alt+9 are 376 to 384
      {Qt::Key_0, Qt::AltModifier, QStringLiteral("0"), {385}},
      {Qt::Key_B, Qt::AltModifier, QStringLiteral("b"), {1066}},
      {Qt::Key_PageUp, Qt::ControlModifier, {}, {388}},
      {Qt::Key_PageDown, Qt::ControlModifier, {}, {}},
      {Qt::Key_PageDown, Qt::NoModifier, {}, {337}},
      {Qt::Key_Tab, Qt::ShiftModifier, {}, {271}},
      {Qt::Key_Left, Qt::ControlModifier, {}, {6504}},
      {Qt::Key_Left, Qt::ShiftModifier, {}, {358}},
      {Qt::Key_Down, Qt::NoModifier, {}, {336}},
      {Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "), {7105}},
      {Qt::Key_F12, Qt::ControlModifier, {}, {6053}},
      {Qt::Key_F11, Qt::ControlModifier, {}, {393}},
      {Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("\x1f"), {31}},
      {Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), {97}},
      // Escape with nothing running types its character.
      {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), {27}},
      // Enter while the cursor marker is hidden (cursor outside the drawing).
      {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(press(c.key, c.mods, c.text), c.codes) << "key " << std::hex << c.key << " mods " << c.mods;
}

// Escape leaves the current step, as the right button does.
TEST_F(KeyInputTest, EscapeIsTheExitKeyWhileACommandRuns) {
  MState().cmd_active = 1;
  EXPECT_EQ(press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")), Codes{349});
  MState().cmd_active = 0;
  Cursor().rubber_line = 1;
  EXPECT_EQ(press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")), Codes{349});
}

TEST_F(KeyInputTest, AltNStartsANewDrawingWithoutACode) {
  EXPECT_EQ(press(Qt::Key_N, Qt::AltModifier, QStringLiteral("n")), Codes{});
  EXPECT_EQ(Copy(target.newDrawings), 1);
}

TEST_F(KeyInputTest, EnterDispatchesOnlyWhileTheMarkerShows) {
  target.marker = true;
  EXPECT_EQ(press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")), Codes{13});
}

TEST_F(KeyInputTest, SelectAllCharacter) {
  Prefs.SelectAllChar = 'A';
  Prefs.SelectAllCharSet = true;
  EXPECT_EQ(press(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01")), Codes{5000});
  const Codes shifted = press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x01"));
  EXPECT_TRUE(std::find(shifted.begin(), shifted.end(), 5000) == shifted.end());
}

TEST_F(KeyInputTest, CapitalLettersWithCapsLockSwapTheCase) {
  SetSvCapitalLetters(true);
  Prefs.CapsLock = true;
  SetTextEntryFlag(true);
  target.menuNumber = 2;
  EXPECT_EQ(press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")), Codes{65});
  EXPECT_EQ(press(Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")), Codes{97});
  Prefs.CapsLock = false;
  EXPECT_EQ(press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")), Codes{65});
  // Only while a command asks for text.
  SetTextEntryFlag(false);
  EXPECT_EQ(press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")), Codes{97});
}

TEST_F(KeyInputTest, CodesAreDroppedWithoutAReadyDrawingWindow) {
  target.ready = false;
  EXPECT_EQ(press(Qt::Key_F3), Codes{});
  SetKeyInputTarget(nullptr);
  DispatchKey(317);
  EXPECT_TRUE(target.codes.empty());
}

TEST_F(KeyInputTest, DispatchDrainsTheQueueWhileTheStateWaitsForKeys) {
  target.menuNumber = 2;
  ASSERT_TRUE(keyqueue_put(65));
  ASSERT_TRUE(keyqueue_put(66));
  // The second queued code leaves the state in a command that takes no keys.
  target.onKey = [this](int32_t code) {
    if (code == 65) target.menuNumber = 500;
  };
  DispatchKey(315);
  EXPECT_EQ(Copy(target.codes), (Codes{315, 65}));
  EXPECT_TRUE(keyqueue_haskeys());  // 66 stays queued for later
  EXPECT_EQ(CommandProgressState(), 0);
}

TEST_F(KeyInputTest, TheRootsExitStopsTheDispatchAtOnce) {
  target.menuNumber = 2;
  keyqueue_put(65);
  target.onKey = [this](int32_t) { target.menuNumber = -100; };
  DispatchKey(349);
  EXPECT_EQ(Copy(target.codes), Codes{349});
  EXPECT_EQ(CommandProgressState(), 1);  // the window is closing; nothing puts it back
}

TEST_F(KeyInputTest, KeyToCode) {
  struct Case {
    int32_t vk, mods, code;
  };
  const Case cases[] = {{kVkPrior, 0, 329},          {kVkPrior, kModShift, 329}, {kVkPrior, kModCtrl, 388},
                        {kVkNext, kModCtrl, 0},      {kVkTab, 0, 9},             {kVkTab, kModShift, 271},
                        {kVkTab, kModCtrl, 0},       {kVkF1, 0, 315},            {kVkF10, kModShift, 349},
                        {kVkF1 + 2, kModCtrl, 0},    {kVkHome, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(key_to_code(c.vk, c.mods), c.code) << c.vk << " " << c.mods;
}

}  // namespace
}  // namespace krvn
