// The drawing window commits its work about a second after a command, as
// the event loop runs: the commit writes the header, and none of that may
// become a step of Edit > Undo, which takes back the user's own last step
// however long the user waited before choosing it. A drawing whose working
// file is still being copied is ready without waiting for the copy, and
// commits once it is whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include <QtTest/QTest>

#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "files/file_compressor.h"
#include "files/work_file_copy.h"
#include "platform/paths.h"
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

// The copy of a large drawing takes seconds to reach the disk: the window
// made ready meanwhile shows its drawing and readouts at once, and its
// commit waits for the copy to be whole instead of holding the window.
TEST_F(WorkCommitUndoGuiTest, ADrawingStillBeingCopiedIsReadyAtOnceAndCommitsOnceTheCopyIsWhole) {
  click(QPoint(150, 300));
  click(QPoint(550, 300));
  key(Qt::Key_F10, Qt::ShiftModifier);
  // Saved as its pages, which an open reads while it copies them.
  const bool compressed = std::exchange(GetFileCompressor().compress, false);
  menu("mSave");
  GetFileCompressor().compress = compressed;
  menu("mClose");
  ASSERT_EQ(window(), nullptr);

  work_copy_held = true;
  std::atomic<bool> released{false};
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    released = true;
    work_copy_held = false;
  });
  TDrawform* w = openDrawing("Commit.kvd");
  const bool waited = released;
  releaser.join();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(waited) << "the open waited for the copy";
  TKVAddrSpace* space = w->Space();
  ASSERT_NE(space, nullptr);
  EXPECT_NE(space->pending, nullptr) << "nothing settled the copy yet";
  EXPECT_EQ(Lines(), 1u);

  ASSERT_TRUE(QTest::qWaitFor([space] { return space->pending == nullptr && !addrSpcCommitDue(space); }, 10000))
      << "the commit settles the copy once it is whole";
  // Whole, with what opening wrote after it.
  EXPECT_GE(std::filesystem::file_size(platform::ToNativePath(space->fileName)),
            std::filesystem::file_size(drawingFile("Commit.kvd")));
  EXPECT_EQ(Lines(), 1u);
}

}  // namespace
}  // namespace krvn::test
