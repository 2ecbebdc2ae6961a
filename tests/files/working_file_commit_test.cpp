// A drawing's working file as the program has it: made as File > New makes
// it, or opened from a drawing file, committed as the drawing window
// commits it between commands. Every record reads back after a commit,
// a save and a new open give the same drawing, and a journal that cannot
// keep an image costs only the crash recovery, never the drawing.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/undo_control.h"
#include "database/work_journal.h"
#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

// Entities of several kinds on several layers, added in turn so that the
// layers' chains interleave over the pages.
void AddEntities(int n, const std::vector<lgl_addr>& on) {
  for (int i = 0; i < n; ++i) {
    EntRecord e;
    ent_init(e, i % 5 == 0 ? kEntCircle : kEntLine);
    if (e.kind == kEntCircle) {
      e.circle.centre = point{1.0 * i, 2.0 * i, 0};
      e.circle.radius = 1.0 + i % 7;
      e.circle.endang = 6.25;
    } else {
      e.line.p1 = point{1.0 * i, 0, 0};
      e.line.p2 = point{1.0 * i, 50.0 + i, 0};
    }
    StateRec.props.color = 1 + i % 9;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, on[static_cast<size_t>(i) % on.size()]));
  }
}

// Every entity of every layer, in the order a walk of them all meets them.
std::vector<EntRecord> AllEntities() {
  std::vector<EntRecord> out;
  ModeRecord m;
  mode_init(m);
  m.walk = kWalkAllLayers;
  lgl_addr a;
  ent_first(a, m);
  for (;;) {
    EntRecord e{};
    if (!ent_get(e, a, false)) break;
    ent_next(a, e, m);
    out.push_back(e);
  }
  return out;
}

// The whole drawing as text: its layers in chain order with their counts,
// then every entity a full walk meets, with its layer, colour and geometry.
std::string Drawing() {
  std::ostringstream out;
  out << std::setprecision(17);
  LyrRecord l;
  int layers = 0;
  for (lgl_addr a = lyr_first(); !isnil(a) && lyr_get(a, l); a = l.next, ++layers)
    out << "layer " << LyrName(l) << " " << Copy(l.entcount) << "\n";
  out << layers << " layers, " << numlayer() << " counted\n";
  for (const EntRecord& e : AllEntities()) {
    LyrRecord on;
    const lgl_addr at = e.layer;
    const std::string layerName = lyr_get(at, on) ? LyrName(on) : "?";
    out << static_cast<int>(e.kind) << " " << layerName << " c" << Copy(e.color);
    if (e.kind == kEntCircle) {
      const EntCircle c = e.circle;
      out << " " << c.centre.x << "," << c.centre.y << " r" << c.radius;
    } else if (e.kind == kEntLine) {
      const point a = e.line.p1, b = e.line.p2;
      out << " " << a.x << "," << a.y << "-" << b.x << "," << b.y;
    }
    out << "\n";
  }
  return out.str();
}

class WorkingFileCommitTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    writeDrawingDefaults();
    SetFileHooks(&windows_);
    // The driver's drawing in memory gives way to one with a working file.
    LeaveDrawing();
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
    name_ = path("Plan.kvd");
    ASSERT_TRUE(CreateNewDrawing(WorkFileName(name_)));
    EnterDrawing();
  }
  void TearDown() override {
    LeaveDrawing();
    CloseDrawing();
    SetFileHooks(nullptr);
    CommandTest::TearDown();
  }

  // The active drawing gets the driver's undo buffer and current layer.
  void EnterDrawing() {
    drawing_ = ActiveAddrSpace();
    ASSERT_NE(drawing_, nullptr);
    UseUndo();
    layer = ReadLayer(SavevarCurrentLayer());
    Ready();
    undo->AddStop();
  }
  void LeaveDrawing() {
    SetCurrentUndoBuf(nullptr);
    undo.reset();
  }
  void CloseDrawing() {
    if (!drawing_) return;
    SetActiveAddrSpace(nullptr);
    addrSpcClose(drawing_, false, true);
    delete drawing_;
    drawing_ = nullptr;
  }
  // Saved, closed and opened again from its file, as File > Open does.
  void SaveAndReopen() {
    ASSERT_EQ(WriteDrawingFile(name_, drawing_->fileName, false), 1);
    LeaveDrawing();
    CloseDrawing();
    ASSERT_TRUE(LoadDrawing(name_, WorkFileName(name_), true, true));
    EnterDrawing();
  }

  // Lines drawn click to click in the root, one undo step each.
  void DrawLines(double y, int n) {
    Click(0, y);
    for (int i = 1; i <= n; ++i) Click(10.0 * i, y + (i % 2));
    Exit();
  }
  // Page 0 holds the header alone: every slot of it is marked taken, so
  // that no record goes there.
  bool HeaderPageReserved() const { return (drawing_->pages[0].info & 0xFF) == kSlotsPerPage; }

  TKVAddrSpace* drawing_ = nullptr;
  std::string name_;
  OpenDrawingNames windows_;
};

// The commit writes the header into page 0 between commands: in a drawing
// made by File > New and in one opened from its file, no record lies there,
// and every layer and entity reads back after it as before, after a save
// and a new open as well.
TEST_F(WorkingFileCommitTest, EveryRecordReadsBackAfterACommitASaveAndAReopen) {
  ASSERT_TRUE(HeaderPageReserved());
  std::vector<lgl_addr> layers = {layer.addr};
  for (const lgl_addr a : NumberedLayers(3)) layers.push_back(a);
  AddEntities(900, layers);
  DrawLines(-20, 6);
  const std::string made = Drawing();
  ASSERT_EQ(AllEntities().size(), 906u);
  ASSERT_TRUE(FlushDrawing(false));
  EXPECT_EQ(Drawing(), made) << "after the commit of a new drawing";

  SaveAndReopen();
  ASSERT_TRUE(HeaderPageReserved());
  EXPECT_EQ(Drawing(), made) << "opened from its file";
  // More of both on the opened drawing, the commit between them.
  for (const lgl_addr a : NumberedLayers(2)) layers.push_back(a);
  AddEntities(400, layers);
  ASSERT_TRUE(FlushDrawing(false));
  DrawLines(-40, 4);
  ASSERT_TRUE(FlushDrawing(false));
  const std::string grown = Drawing();
  ASSERT_EQ(AllEntities().size(), 1310u);
  SaveAndReopen();
  EXPECT_EQ(Drawing(), grown) << "opened again";
}

// The journal's file cut under its mapping (someone else cut it, or the
// disk could not give the page back) as the store writes its pages: the
// journal is broken, so that a crash now leaves nothing the next start
// trusts, and the program goes on. The drawing stays editable: undone and
// redone as before, committed, saved and opened again whole.
TEST_F(WorkingFileCommitTest, AJournalThatCannotKeepAnImageCostsOnlyTheRecovery) {
  ASSERT_NE(drawing_->journal, nullptr);
  DrawLines(0, 3);
  ASSERT_TRUE(CommitDrawing());
  DrawLines(10, 3);
  ASSERT_TRUE(CommitDrawing());
  const std::string journal = WorkJournalName(drawing_->fileName);
  // The last commit's images went into the room the journal mapped.
  ASSERT_GT(platform::FileSize(journal), 512);
  {
    const platform::FileDescriptor jf =
        platform::OpenFile(platform::ToNativePath(journal), platform::FileAccess::ReadWrite);
    ASSERT_EQ(platform::SetFileSize(jf.get(), 512), 0);
  }

  const std::string before = Drawing();
  DrawLines(20, 3);
  // The store writes its pages, as its page ring does within a long command.
  addrSpcFlush(drawing_);
  WorkJournalFacts facts;
  EXPECT_EQ(RollBackWorkFile(drawing_->fileName, facts), JournalRollBack::Broken);
  const std::string after = Drawing();
  EXPECT_NE(after, before);
  // Each line is a step of its own.
  UndoSetStopPoint(undo.get());
  for (int i = 0; i < 3; ++i) undo->UndoStep();
  EXPECT_EQ(Drawing(), before) << "undone";
  for (int i = 0; i < 3; ++i) undo->RedoStep();
  EXPECT_EQ(Drawing(), after) << "redone";

  ASSERT_TRUE(CommitDrawing());
  DrawLines(30, 2);
  ASSERT_TRUE(CommitDrawing());
  const std::string last = Drawing();
  SaveAndReopen();
  EXPECT_EQ(Drawing(), last);
}

// The command driver's drawing, held in memory, keeps page 0 for the header
// as every drawing the program makes or opens does: a commit there (a
// window's commit timer in a walk, an autosave) reads every record back.
using DriverDrawingCommitTest = CommandTest;

TEST_F(DriverDrawingCommitTest, EveryRecordReadsBackAfterACommit) {
  std::vector<lgl_addr> layers = {layer.addr};
  for (const lgl_addr a : NumberedLayers(3)) layers.push_back(a);
  AddEntities(300, layers);
  const std::string made = Drawing();
  ASSERT_TRUE(FlushDrawing(false));
  EXPECT_EQ(Drawing(), made);
  EXPECT_EQ(AllEntities().size(), 300u);
}

}  // namespace
}  // namespace krvn::test
