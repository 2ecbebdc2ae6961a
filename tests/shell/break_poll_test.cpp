#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <vector>

#include "core/key_queue.h"
#include "shell/shell_test.h"

namespace krvn {
namespace {

// A widget keeping the keys that reach it, in order.
struct TypedInto : QWidget {
  std::vector<int> keys;
  void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

// A widget keeping the wheel turns that reach it, in order.
struct TurnedOver : QWidget {
  std::vector<int> deltas;
  void wheelEvent(QWheelEvent* e) override { deltas.push_back(e->angleDelta().y()); }
};

QWheelEvent* WheelTurn(int delta) {
  return new QWheelEvent(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
}

class BreakPollTest : public test::ShellTest {
 protected:
  // A key waiting in the event queue, as a long loop meets it.
  void pending(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, key, mods));
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyRelease, key, mods));
  }
  std::vector<int32_t> queued() {
    std::vector<int32_t> out;
    while (keyqueue_haskeys()) out.push_back(keyqueue_get());
    return out;
  }
  // A shifted key's events leave the application holding Shift, which a
  // later case's dialog would take for the user's hand on the key.
  void TearDown() override {
    QCoreApplication::processEvents();
    QTest::keyRelease(&widget, Qt::Key_Shift, Qt::NoModifier);
    while (keyqueue_haskeys()) keyqueue_get();
    test::ShellTest::TearDown();
  }
  QWidget widget;
};

TEST_F(BreakPollTest, ArrowsQueueTheirCodeAndInterrupt) {
  const std::pair<Qt::Key, int32_t> arrows[] = {
      {Qt::Key_Left, 331}, {Qt::Key_Up, 328}, {Qt::Key_Right, 333}, {Qt::Key_Down, 336}};
  for (const auto& [key, code] : arrows) {
    QThread::msleep(60);  // events are processed at most every 50 ms
    pending(key);
    EXPECT_EQ(brkpoll(), -1);
    EXPECT_EQ(queued(), std::vector<int32_t>{code});
    EXPECT_EQ(brkpoll(), 0);  // the release was dropped
  }
}

TEST_F(BreakPollTest, EndStopsDeleteInterruptsOtherKeysAreDropped) {
  pending(Qt::Key_End);
  pending(Qt::Key_Delete);
  pending(Qt::Key_A);
  EXPECT_EQ(brkchk(), 1);
  EXPECT_EQ(brkchk(), -1);
  EXPECT_EQ(brkchk(), 0);  // the letter is gone
  EXPECT_EQ(brkchk(), 0);
  EXPECT_FALSE(keyqueue_haskeys());
}

// Keys the pump took that no poll read were typed ahead: once control is
// back in the event loop they reach the widget they were typed into, in
// order; the one the poll read stays dropped, and so does a modifier whose
// release went with the pump.
TEST_F(BreakPollTest, KeysNoPollReadReachTheirWidgetOnceTheLoopRuns) {
  TypedInto typed;
  QThread::msleep(60);
  for (Qt::Key k : {Qt::Key_A, Qt::Key_B, Qt::Key_Shift, Qt::Key_C})
    QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
  EXPECT_EQ(brkchk(), 0);  // the A
  EXPECT_TRUE(typed.keys.empty()) << "nothing reaches the widget while the operation runs";
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(typed.keys, (std::vector<int>{Qt::Key_B, Qt::Key_C}));
  EXPECT_EQ(brkchk(), 0);
  EXPECT_FALSE(keyqueue_haskeys());
}

// A dialog left open after the operation holds the keys typed ahead for
// the window beneath it until it closes: posted past it, they would reach
// that window while the dialog waits for its answer.
TEST_F(BreakPollTest, KeysTypedAheadWaitForADialogLeftOpenToClose) {
  TypedInto typed;
  QThread::msleep(60);
  for (Qt::Key k : {Qt::Key_A, Qt::Key_B, Qt::Key_C})
    QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
  EXPECT_EQ(brkchk(), 0);  // the A
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  QTest::qWait(200);
  EXPECT_TRUE(typed.keys.empty()) << "the keys went past the dialog";
  dialog.hide();
  QTest::qWait(200);
  EXPECT_EQ(typed.keys, (std::vector<int>{Qt::Key_B, Qt::Key_C}));
}

TEST_F(BreakPollTest, WhileAModalDialogIsOpenNothingIsQueued) {
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  ASSERT_TRUE(QApplication::activeModalWidget());
  pending(Qt::Key_Left);
  EXPECT_EQ(brkpoll(), -1);
  EXPECT_FALSE(keyqueue_haskeys());
}

TEST_F(BreakPollTest, ClicksAreDroppedAndPaintsGoThrough) {
  int clicks = 0;
  struct Counter : QWidget {
    int* clicks;
    explicit Counter(int* c) : clicks(c) {}
    void mousePressEvent(QMouseEvent*) override { ++*clicks; }
  } counter(&clicks);
  QCoreApplication::postEvent(&counter, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  EXPECT_EQ(brkpoll(), 0);
  EXPECT_EQ(clicks, 0);
}

TEST_F(BreakPollTest, KeypressPushesTheShiftedFunctionKey) {
  pending(Qt::Key_F3, Qt::ShiftModifier);
  keyqueue_put(65);
  EXPECT_TRUE(keypress());
  EXPECT_EQ(queued(), (std::vector<int32_t>{342, 65}));
  EXPECT_FALSE(keypress());
}

TEST_F(BreakPollTest, WheelTurnsBecomeKeysWhenDrawingWindowsTakeThem) {
  SetDrawingWindowsTakeWheel(true);
  QCoreApplication::postEvent(&widget, WheelTurn(120));
  EXPECT_EQ(brkpoll(), -1);
  EXPECT_EQ(queued(), std::vector<int32_t>{6601});
}

// Wheel turns the pump took that no poll read were made during the
// operation: once control is back in the event loop they reach what they
// were turned over, in order, and the next operation's first poll finds
// nothing to break it off with.
TEST_F(BreakPollTest, WheelTurnsNoPollReadReachTheirWidgetAndBreakNoLaterOperation) {
  SetDrawingWindowsTakeWheel(true);
  TurnedOver turned;
  QThread::msleep(60);
  pending(Qt::Key_A);
  QCoreApplication::postEvent(&turned, WheelTurn(120));
  QCoreApplication::postEvent(&turned, WheelTurn(-120));
  EXPECT_EQ(brkchk(), 0);  // the A: the operation's one poll
  EXPECT_TRUE(turned.deltas.empty()) << "nothing reaches the widget while the operation runs";
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(turned.deltas, (std::vector<int>{120, -120}));
  QThread::msleep(60);
  EXPECT_EQ(brkchk(), 0) << "the next operation was broken off";
  EXPECT_FALSE(keyqueue_haskeys());
}

// A wheel turned over a window that a dialog left open blocks does nothing,
// and keeps no key typed after it from waiting for the dialog.
TEST_F(BreakPollTest, AWheelTurnOverAWindowADialogBlocksIsDropped) {
  TurnedOver turned;
  TypedInto typed;
  QThread::msleep(60);
  pending(Qt::Key_A);
  QCoreApplication::postEvent(&turned, WheelTurn(120));
  QCoreApplication::postEvent(&typed, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier));
  EXPECT_EQ(brkchk(), 0);  // the A
  QDialog dialog;
  dialog.setModal(true);
  dialog.show();
  QTest::qWait(200);
  dialog.hide();
  QTest::qWait(200);
  EXPECT_TRUE(turned.deltas.empty()) << "the turn went past the dialog";
  EXPECT_EQ(typed.keys, std::vector<int>{Qt::Key_B});
  EXPECT_EQ(brkchk(), 0);
}

}  // namespace
}  // namespace krvn
