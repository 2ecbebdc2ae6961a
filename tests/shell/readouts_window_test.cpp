// The status readouts as a user reads them in the real window: the Z box
// while an arc of a polyline is dragged in a flat drawing, and the scale
// box once the wheel has zoomed back to a scale of the scale list, or a
// multi-view window has brought back the view it keeps.
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>

#include <string>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "shell/multi_view.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ReadoutsWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Readouts.kvd"), nullptr);
    gridSnapOff();
  }
  static std::string Pane(int32_t n) {
    TMainToolbars* t = MainToolbars();
    return t && t->Coordinates() ? t->Coordinates()->PaneText(n) : std::string();
  }
  static std::string Trimmed(const QString& s) { return s.trimmed().toStdString(); }
  static bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }
};

TEST_F(ReadoutsWindowTest, TheZBoxNeverShowsAnArcsRunningLengthAsAZ) {
  moveTo(QPoint(100, 100));
  const std::string zBase = Pane(5);
  ASSERT_TRUE(StartsWith(zBase, msg_get(4212))) << zBase;
  const size_t before = StoredEntities().size();
  menu("mPolyline");
  click(QPoint(150, 300));
  click(QPoint(350, 300));
  key(Qt::Key_F3);  // an arc tangent to the last segment
  moveTo(QPoint(440, 210));
  const std::string dragged = Pane(5);
  EXPECT_FALSE(StartsWith(dragged, msg_get(4212))) << dragged << ": a length is no Z";
  EXPECT_TRUE(StartsWith(dragged, msg_get(7844))) << dragged;
  EXPECT_GT(dragged.size(), msg_get(7844).size()) << "the running length follows its caption";
  click(QPoint(450, 200));
  for (int i = 0; i < 3 && StoredEntities().size() == before; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(StoredEntities().size(), before + 1);
  EXPECT_EQ(Pane(5), zBase) << "the Z base again";
  key(Qt::Key_F10, Qt::ShiftModifier);
}

TEST_F(ReadoutsWindowTest, TheScaleBoxNamesAListedScaleTheWheelZoomsBackTo) {
  TStatusToolbar* status = MainToolbars() ? MainToolbars()->Status() : nullptr;
  ASSERT_NE(status, nullptr);
  const int32_t index = ScaleTable.currentIndex;
  ASSERT_GE(index, 1);
  const std::string name = Trimmed(status->ScaleCombo()->currentText());
  ASSERT_FALSE(name.empty());
  const QPoint at(300, 300);
  wheel(at, 1);
  settle();
  ASSERT_NE(Trimmed(status->ScaleCombo()->currentText()), name) << "zoomed off the list";
  wheel(at, -1);
  settle();
  ASSERT_NEAR(ScaleTable.currentFactor, ScaleEntryFactor(index), 1e-9 * ScaleEntryFactor(index))
      << "the wheel came back to the listed scale";
  EXPECT_EQ(Trimmed(status->ScaleCombo()->currentText()), name);
}

TEST_F(ReadoutsWindowTest, TheScaleBoxNamesTheScaleOfTheViewAMultiViewWindowBringsBack) {
  TStatusToolbar* status = MainToolbars() ? MainToolbars()->Status() : nullptr;
  TMViewClass* views = MultiViews();
  ASSERT_NE(status, nullptr);
  ASSERT_NE(views, nullptr);
  const std::string name = Trimmed(status->ScaleCombo()->currentText());
  const double factor = ScaleTable.currentFactor;
  views->Window(0)->setFloating(true);
  views->ShowWindow(0, true);
  settle();
  QTest::mouseClick(views->PaintBox(0), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 30));
  settle();
  moveTo(QPoint(300, 300));
  key(Qt::Key_PageDown);
  settle();
  ASSERT_NE(Trimmed(status->ScaleCombo()->currentText()), name) << "the key zoomed to another listed scale";

  QTest::mouseClick(views->PaintBox(0), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
  settle();
  ASSERT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), factor) << "the window's view is current again";
  EXPECT_EQ(Trimmed(status->ScaleCombo()->currentText()), name);
}

}  // namespace
}  // namespace krvn::test
