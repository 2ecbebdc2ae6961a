// Keys typed ahead while the real window redraws: the redraw's break poll
// reads and drops some of them, as a poll does; the ones no poll read reach
// the point prompt afterwards, in the order they were typed.
#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <string>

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
  QAction* redraw = mainWindow().FindMenuItem("mRefresh", false);
  ASSERT_NE(redraw, nullptr);
  redraw->trigger();
  settle();
  ASSERT_TRUE(mainWindow().inputFieldVisible()) << "the digits typed ahead were lost";
  const std::string shown = mainWindow().inputFieldText();
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), typed.size()) << "the redraw's polls read none";
  EXPECT_EQ(typed.substr(typed.size() - shown.size()), shown) << "the last ones, in order";
  key(Qt::Key_Escape);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
