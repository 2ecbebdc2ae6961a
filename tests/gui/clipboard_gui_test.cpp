// The clipboard as a user reaches it in the real main window: Edit > Select
// and a click gather a line, Edit > Copy and Edit > Paste with a click
// place it again, Edit > Cut removes it, and Undo and Redo step through.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QMenu>

#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/selection_sets.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "geometry/vectors.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ClipboardGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Clipped.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void exitKey() {
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
  // The Edit menu opened (its items brought up to date), then the item.
  void edit(const char* item) {
    QAction* top = mainWindow().FindMenuItem("mEdit", false);
    ASSERT_NE(top, nullptr);
    if (top->menu()) Q_EMIT top->menu()->aboutToShow();
    menu(item);
  }
  static std::vector<EntLine> Lines() {
    std::vector<EntLine> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntLine) {
        const EntLine line = e.line;  // copied out of the packed record
        out.push_back(line);
      }
    return out;
  }
  // One line drawn with the mouse and gathered with Edit > Select; the
  // selection waits for more while the Edit menu's commands run.
  void lineSelected(QPoint a, QPoint b) {
    menu("mLine");
    click(a);
    click(b);
    exitKey();
    ASSERT_EQ(Lines().size(), 1u);
    edit("mEditSelect");
    click(QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
    settle();
    ASSERT_EQ(ssLength(kClipSelectionSet), 1);
  }
};

TEST_F(ClipboardGuiTest, CopyAndPasteFromTheEditMenuPlaceTheLineAgainAtTheClick) {
  const QPoint a(200, 300), b(400, 300);
  lineSelected(a, b);
  edit("mEditCopy");
  settle();
  EXPECT_EQ(Lines().size(), 1u) << "a copy changes nothing";
  exitKey();  // the selection ends
  edit("mEditPaste");
  settle();
  const QPoint at(300, 150);
  click(at);
  exitKey();
  const std::vector<EntLine> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The clip's centre lands on the click.
  const point mid{(lines[1].p1.x + lines[1].p2.x) / 2, (lines[1].p1.y + lines[1].p2.y) / 2, 0};
  EXPECT_TRUE(samepnt2(mid, drawingAt(at), 1.0));
  moveTo(QPoint(40, 40));  // the cursor's cross away from the lines
  settle();
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, QPoint(205, 150), QPoint(395, 150)), 0.9) << "the pasted line is drawn";
  EXPECT_GT(inkAlong(shown, QPoint(205, 300), QPoint(395, 300)), 0.9) << "the original stays";

  edit("mEditUndo");
  settle();
  EXPECT_EQ(Lines().size(), 1u);
  edit("mEditRedo");
  settle();
  EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(ClipboardGuiTest, CutFromTheEditMenuRemovesTheLineFromDrawingAndScreen) {
  const QPoint a(200, 300), b(400, 300);
  lineSelected(a, b);
  edit("mEditCut");
  settle();
  exitKey();
  EXPECT_TRUE(Lines().empty());
  moveTo(QPoint(40, 40));
  settle();
  EXPECT_LT(inkAlong(screen(), QPoint(205, 300), QPoint(395, 300)), 0.1);
  edit("mEditUndo");
  settle();
  EXPECT_EQ(Lines().size(), 1u);
}

}  // namespace
}  // namespace krvn::test
