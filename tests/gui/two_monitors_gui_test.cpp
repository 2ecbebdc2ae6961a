// Two monitors side by side (the screen layout its own test command gives;
// elsewhere the cases are skipped): a window moved to the second monitor
// opens there again.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include "attributes/properties/object_properties_form.h"
#include "shell/drawform.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class TwoMonitorsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    if (QGuiApplication::screens().size() < 2) GTEST_SKIP() << "one monitor";
    ASSERT_NE(newDrawing("Monitors.kvd"), nullptr);
    gridSnapOff();
  }
  void DoubleClick(QPoint at) {
    moveTo(at);
    QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
  }
};

// The properties window moved onto the second monitor and closed opens on
// that monitor the next time, not centred on the main window.
TEST_F(TwoMonitorsGuiTest, APropertiesWindowMovedToTheSecondMonitorReopensThere) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  QScreen* second = QGuiApplication::screens()[1];
  ASSERT_FALSE(second->geometry().intersects(mainWindow().frameGeometry())) << "the main window is on the first";
  QScreen* shownOn = nullptr;
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr);
    form->move(second->geometry().topLeft() + QPoint(100, 100));
    settle();
    ASSERT_EQ(form->screen(), second);
    QTest::mouseClick(form->BtnCancel(), Qt::LeftButton);
  });
  DoubleClick(mid);
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr);
    shownOn = QGuiApplication::screenAt(form->geometry().center());
    QTest::mouseClick(form->BtnCancel(), Qt::LeftButton);
  });
  DoubleClick(mid);
  EXPECT_EQ(shownOn, second);
}

}  // namespace
}  // namespace krvn::test
