// The text command's cursor in the real window: while the command asks
// where a text starts, a character cell follows the mouse, and nothing of
// it stays behind where the mouse was.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cmath>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_text_mode.h"
#include "core/drawing_state.h"
#include "database/entity_text.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/commands/text_command.h"

namespace krvn::test {
namespace {

namespace ts = text_settings;

class TextCursorGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("TextCursor.kvd"), nullptr);
    gridSnapOff();
  }
  // The cell right of and above the mouse, less the rows and columns the
  // cross-hair runs along.
  static QRect CellArea(QPoint at, int height) { return QRect(at.x() + 3, at.y() - height, height / 2, height - 3); }
};

TEST_F(TextCursorGuiTest, ACharacterCellFollowsTheMouseUntilTheStartIsPicked) {
  const int height = 100;  // pixels
  const double size = std::fabs(drawingAt(QPoint(0, 0)).y - drawingAt(QPoint(0, height)).y);
  Savevar.Set<double>(ts::kTextSize, size);
  Savevar.Set<double>(ts::kTextAspect, 1.0);
  Savevar.Set<double>(ts::kTextAngle, 0.0);
  SetSavevarTextHAlign(0);
  SetSavevarTextVAlign(1);
  const QPoint a(200, 300), b(500, 150);
  moveTo(a);
  const QImage before = screen();
  key(Qt::Key_F6, Qt::ShiftModifier);  // root key 16: Text
  ASSERT_EQ(drag_text_mode, 1);  // the start point is asked
  moveTo(a + QPoint(1, 0));
  moveTo(a);
  const QImage following = screen();
  EXPECT_GT(inkCount(following, CellArea(a, height)), inkCount(before, CellArea(a, height)) + 20);
  // Moved on: the cell goes with the mouse and leaves nothing behind.
  moveTo(b);
  const QImage moved = screen();
  EXPECT_LE(inkCount(moved, CellArea(a, height)), inkCount(before, CellArea(a, height)) + 2);
  EXPECT_GT(inkCount(moved, CellArea(b, height)), 20);
  // Once the start is picked the typed text's own cursor takes over.
  click(b);
  EXPECT_EQ(drag_text_mode, 0);
  click(QPoint(600, 100), Qt::RightButton);
}

}  // namespace
}  // namespace krvn::test
