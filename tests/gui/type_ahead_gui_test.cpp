// Keys typed ahead and the wheel turned while the real window redraws: the
// redraw's break poll reads and drops some keys, as a poll does; the ones no
// poll read reach the point prompt afterwards, in the order they were typed,
// and a turn no poll read zooms the view once the redraw is over.
#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <string>

#include "display/view_window.h"
#include "shell/main_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class TypeAheadGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Ahead.kvd"), nullptr);
    gridSnapOff();
  }
  // The digits wait in the event queue, pressed and released, as a user
  // types them while the program is busy.
  void redraw() {
    QAction* item = mainWindow().FindMenuItem("mRefresh", false);
    ASSERT_NE(item, nullptr);
    item->trigger();
    settle();
  }
  void typeAhead(const std::string& digits) {
    QWidget* to = QApplication::focusWidget();
    if (!to) to = &mainWindow();
    for (char c : digits) {
      const auto k = static_cast<Qt::Key>(Qt::Key_0 + (c - '0'));
      QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, QString(QChar(c))));
      QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, QString(QChar(c))));
    }
  }
};

TEST_F(TypeAheadGuiTest, KeysNoPollReadDuringARedrawReachThePromptAfterIt) {
  click(QPoint(200, 300));  // the line waits for its next point
  QThread::msleep(60);       // the redraw's first poll takes the waiting events
  const std::string typed = "12345678901234567890";
  typeAhead(typed);
  redraw();
  ASSERT_TRUE(mainWindow().inputFieldVisible()) << "the digits typed ahead were lost";
  const std::string shown = mainWindow().inputFieldText();
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), typed.size()) << "the redraw's polls read none";
  EXPECT_EQ(typed.substr(typed.size() - shown.size()), shown) << "the last ones, in order";
  key(Qt::Key_Escape);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// The turn waits behind keys the redraw's polls read and drop, as the
// platform hands it to the main window's window: it zooms the view about the
// cursor once the redraw is over, and the next redraw's polls do not take
// it for the user breaking that one off.
TEST_F(TypeAheadGuiTest, AWheelTurnNoPollReadZoomsAfterTheRedrawAndBreaksNoLaterOne) {
  const QPoint at(400, 300);
  moveTo(at);
  const double scale = ScreenBox.pixel;
  QThread::msleep(60);  // the redraw's first poll takes the waiting events
  for (int i = 0; i < 100; ++i)
    QCoreApplication::postEvent(&mainWindow(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
  QWindow* window = mainWindow().windowHandle();
  ASSERT_NE(window, nullptr);
  const QPointF inWindow = canvas()->mapTo(&mainWindow(), QPointF(at));
  QCoreApplication::postEvent(window, new QWheelEvent(inWindow, canvas()->mapToGlobal(QPointF(at)), QPoint(),
                                                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                                      Qt::NoScrollPhase, false));
  redraw();
  const double zoomed = ScreenBox.pixel;
  EXPECT_NE(zoomed, scale) << "the turn did not zoom the view once the redraw was over";
  QThread::msleep(60);
  redraw();
  EXPECT_EQ(ScreenBox.pixel, zoomed) << "the next redraw took the turn again";
}

}  // namespace
}  // namespace krvn::test
