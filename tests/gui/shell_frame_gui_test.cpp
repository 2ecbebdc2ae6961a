// The main window's frame and the files dropped on it, as a user meets
// them: Tools > Directory opens the drawing-information dialog; a right
// click on the frame's empty space ends the running command as the exit
// key does; a text file dropped on the drawing window is placed as plain
// text with a click, and the canvas shows it.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <string>

#include "attributes/drawinfo/drawing_info_dialog.h"
#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "database/entity_record.h"
#include "shell/file_handoff.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "file_drop.h"

namespace krvn::test {
namespace {

class ShellFrameGuiTest : public FileDropTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Frame.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    // The hand-over reaches the drawing windows, as at start-up.
    InstallFileHandoffTargets();
  }
  // A point of the main window that no child widget covers: the frame's
  // own or the dock area's empty space.
  bool EmptyFramePoint(QPoint& at) const {
    QWidget& w = mainWindow();
    for (int y = w.height() - 1; y >= 0; y -= 2)
      for (int x = 0; x < w.width(); x += 2)
        if (!w.childAt(x, y)) {
          at = QPoint(x, y);
          return true;
        }
    return false;
  }
  int32_t Menu() const { return MState().cur_menu; }
};

TEST_F(ShellFrameGuiTest, ToolsDirectoryOpensTheDrawingInformation) {
  bool shown = false;
  whenModalShows([&shown](QWidget* w) {
    shown = dynamic_cast<TfMemo*>(w) != nullptr;
    static_cast<QDialog*>(w)->reject();
  });
  menu("mDirectory");
  settle();
  EXPECT_TRUE(shown);
}

TEST_F(ShellFrameGuiTest, ARightClickOnTheEmptyFrameEndsTheRunningCommand) {
  const int32_t root = Menu();
  const int32_t depth = MState().mstate_depth;
  menu("mToScale");
  ASSERT_NE(Menu(), root) << "the scale list waits for a key";
  QPoint at;
  ASSERT_TRUE(EmptyFramePoint(at));
  QTest::mousePress(&mainWindow(), Qt::RightButton, Qt::NoModifier, at);
  QTest::mouseRelease(&mainWindow(), Qt::RightButton, Qt::NoModifier, at);
  settle();
  EXPECT_EQ(Menu(), root);
  EXPECT_EQ(MState().mstate_depth, depth);
}

TEST_F(ShellFrameGuiTest, ATextFileDroppedOnTheDrawingIsPlacedWithAClick) {
  setMessageTexts("KrvnWin.Msg", {{627, ".txt"}});
  writeFile("Drawings/notes.txt", "DROPPED TEXT\n");
  const QPoint base(200, 300);
  pending_point = drawingAt(base);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QRect area(base.x() - 10, base.y() - 80, 300, 160);
  const int before = inkCount(screen(), area);

  const int32_t depth = MState().mstate_depth;
  Drop(nativePath("Drawings/notes.txt"));
  ASSERT_GT(MState().mstate_depth, depth) << "the placement waits for its point";
  click(base + QPoint(250, 0));
  settle();
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_GT(inkCount(screen(), area), before + 20) << "the placed text shows";
}

}  // namespace
}  // namespace krvn::test
