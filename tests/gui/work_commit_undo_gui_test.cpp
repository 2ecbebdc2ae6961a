// The drawing window commits its work about a second after a command, as
// the event loop runs: the commit writes the header, and none of that may
// become a step of Edit > Undo, which takes back the user's own last step
// however long the user waited before choosing it.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "shell/drawform.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class WorkCommitUndoGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Commit.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static size_t Lines() {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntLine;
    return n;
  }
  // The window's own timer commits; the test waits for it to have done so.
  bool WaitForCommit() {
    TKVAddrSpace* space = window()->Space();
    if (!space || !space->journal) return false;
    return QTest::qWaitFor([space] { return !addrSpcCommitDue(space); }, 10000);
  }
};

TEST_F(WorkCommitUndoGuiTest, UndoAndRedoAfterACommitTakeBackAndBringBackTheLine) {
  click(QPoint(150, 300));
  click(QPoint(550, 300));
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines(), 1u);
  ASSERT_TRUE(WaitForCommit()) << "the window commits its work";
  menu("mEditUndo");
  EXPECT_EQ(Lines(), 0u) << "Undo takes back the line, not the commit";
  // The undone step is committed in turn; Redo still has it to bring back.
  ASSERT_TRUE(WaitForCommit());
  menu("mEditRedo");
  EXPECT_EQ(Lines(), 1u);
}

}  // namespace
}  // namespace krvn::test
