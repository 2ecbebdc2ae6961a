#include "database/undo_buffer.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_hooks.h"
#include "database/upcalls.h"
#include "platform/dialogs.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

using platform::Panel;

// A record that notes every Apply in a shared journal as "+name" (redo) or
// "-name" (undo).
class Probe : public TKVUndoRecBase {
 public:
  Probe(TKVUndoBuf* b, std::string n, std::vector<std::string>* j, bool groupMark = false)
      : TKVUndoRecBase(b), name(std::move(n)), journal(j), mark(groupMark) {}
  void Apply(bool redo) override { journal->push_back((redo ? "+" : "-") + name); }
  std::string Describe() const override { return "probe " + name; }
  bool IsGroupMark() const override { return mark; }
  std::string name;
  std::vector<std::string>* journal;
  bool mark;
};

class CaptionRecorder : public ShellHooks {
 public:
  void ShowUndoItems(const UndoItemsState& s) override { states.push_back(s); }
  std::vector<UndoItemsState> states;
};

// The history window's list as plain lines.
class HistoryLines : public UndoHistorySink {
 public:
  bool IsShown() const override { return shown; }
  int LineCount() const override { return static_cast<int>(lines.size()); }
  void Clear() override { lines.clear(); }
  void SetLine(int index, const std::string& text) override {
    if (static_cast<int>(lines.size()) <= index) lines.resize(static_cast<size_t>(index) + 1);
    lines[static_cast<size_t>(index)] = text;
  }
  void RemoveLine(int index) override { lines.erase(lines.begin() + index); }
  void Select(int index) override { selected = index; }
  bool shown = false;
  std::vector<std::string> lines;
  int selected = -1;
};

// The dialogs' side: the history list of a window that exists.
class HistoryWindow : public DialogHooks {
 public:
  explicit HistoryWindow(UndoHistorySink* list) : list(list) {}
  UndoHistorySink* UndoHistoryList() override { return list; }
  UndoHistorySink* list;
};

class UndoBufferTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    buf = std::make_unique<TKVUndoBuf>();
    SetCurrentUndoBuf(buf.get());
    SetUndoBaseCaptions("&Undo", "&Redo");
    SetShellHooks(&captions);
  }
  void TearDown() override {
    ResetUpcalls();
    SetCurrentUndoBuf(nullptr);
    buf.reset();
    KrvnTest::TearDown();
  }
  bool Offer(const std::string& name, bool groupMark = false) {
    return buf->Offer(std::make_unique<Probe>(buf.get(), name, &journal, groupMark));
  }
  // One command: its records, then the wait for input that ends its step.
  void Step(const std::string& stepName, const std::vector<std::string>& names) {
    buf->SetStepName(stepName);
    for (const auto& n : names) EXPECT_TRUE(Offer(n)) << n;
    buf->AddStop();
  }
  int ErrorWrites() const {
    int n = 0;
    for (const auto& w : sink.writes) n += w.panel == Panel::Error;
    return n;
  }

  std::unique_ptr<TKVUndoBuf> buf;
  std::vector<std::string> journal;
  CaptionRecorder captions;
};

TEST_F(UndoBufferTest, RecordsNothingBeforeTheFirstStopRequest) {
  EXPECT_FALSE(buf->RecordingAllowed());
  EXPECT_FALSE(Offer("early"));
  EXPECT_EQ(buf->Count(), 0);

  buf->AddStop();
  ASSERT_EQ(buf->Count(), 1);
  EXPECT_TRUE(buf->At(0)->IsStop());
  EXPECT_EQ(buf->position, 0);
  EXPECT_FALSE(buf->items.undoEnabled);
  EXPECT_FALSE(buf->items.redoEnabled);
  EXPECT_FALSE(UndoItemsShown().undoEnabled);
}

TEST_F(UndoBufferTest, StepsUndoAndRedoBetweenStops) {
  buf->AddStop();
  Step("LINE", {"a1", "a2"});
  buf->AddStop();  // a second stop in a row is dropped: no empty step
  Step("MOVE", {"b1", "b2", "b3"});
  ASSERT_EQ(buf->Count(), 8);
  EXPECT_EQ(buf->lastStop, 7);
  EXPECT_EQ(static_cast<TKVUndoRecStop*>(buf->At(7))->prevStop, 3);
  EXPECT_EQ(static_cast<TKVUndoRecStop*>(buf->At(3))->nextStop, 7);

  buf->UndoStep();
  EXPECT_EQ(journal, (std::vector<std::string>{"-b3", "-b2", "-b1"}));
  EXPECT_EQ(buf->position, 3);
  EXPECT_EQ(ErrorWrites(), 1);  // the result line
  EXPECT_TRUE(buf->items.undoEnabled);
  EXPECT_TRUE(buf->items.redoEnabled);

  buf->UndoStep();
  EXPECT_EQ(buf->position, 0);
  EXPECT_FALSE(buf->items.undoEnabled);

  journal.clear();
  buf->RedoStep();
  buf->RedoStep();
  EXPECT_EQ(journal, (std::vector<std::string>{"+a1", "+a2", "+b1", "+b2", "+b3"}));
  EXPECT_EQ(buf->position, 7);
  EXPECT_FALSE(buf->items.redoEnabled);

  // Undo at the first stop: the item is disabled, nothing is applied, and
  // the result line says so.
  buf->UndoStep();
  buf->UndoStep();
  journal.clear();
  buf->UndoStep();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(buf->position, 0);
}

TEST_F(UndoBufferTest, UndoAndRedoDoNothingWhileAStepIsOpen) {
  buf->AddStop();
  Step("LINE", {"a"});
  EXPECT_TRUE(Offer("open"));
  buf->UndoStep();
  buf->RedoStep();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(buf->position, 3);
}

TEST_F(UndoBufferTest, ANewChangeAfterUndoDiscardsTheRedoTail) {
  buf->AddStop();
  Step("LINE", {"a"});
  Step("MOVE", {"b"});
  buf->UndoStep();
  ASSERT_TRUE(buf->items.redoEnabled);
  Step("COPY", {"c"});
  ASSERT_EQ(buf->Count(), 5);
  EXPECT_EQ(static_cast<Probe*>(buf->At(3))->name, "c");
  EXPECT_FALSE(buf->items.redoEnabled);
  EXPECT_EQ(buf->lastStop, 4);
  EXPECT_EQ(static_cast<TKVUndoRecStop*>(buf->At(2))->nextStop, 4);
  journal.clear();
  buf->UndoStep();
  buf->UndoStep();
  EXPECT_EQ(journal, (std::vector<std::string>{"-c", "-a"}));
}

TEST_F(UndoBufferTest, ATransactionUndoesAsOneStepAndDoesNotNest) {
  buf->AddStop();
  Step("BEFORE", {"x"});
  EXPECT_TRUE(UndoStartTransaction());
  EXPECT_FALSE(UndoStartTransaction());  // nested: reports one in effect
  Step("ONE", {"a"});
  Step("TWO", {"b"});
  Step("THREE", {"c"});
  UndoEndTransaction();
  EXPECT_FALSE(buf->inTransaction);

  buf->UndoStep();
  EXPECT_EQ(journal, (std::vector<std::string>{"-c", "-b", "-a"}));
  journal.clear();
  buf->RedoStep();
  EXPECT_EQ(journal, (std::vector<std::string>{"+a", "+b", "+c"}));
  // One end closes the transaction even after a nested start.
  EXPECT_TRUE(UndoStartTransaction());
  UndoEndTransaction();
}

TEST_F(UndoBufferTest, CancellingATransactionUndoesItQuietlyAndLeavesNothingToRedo) {
  buf->AddStop();
  Step("BEFORE", {"x"});
  const size_t writesBefore = sink.writes.size();
  ASSERT_TRUE(buf->StartTransaction());
  EXPECT_TRUE(Offer("a"));
  buf->AddStop();
  EXPECT_TRUE(Offer("b"));
  buf->CancelTransaction();
  EXPECT_EQ(journal, (std::vector<std::string>{"-b", "-a"}));
  EXPECT_EQ(sink.writes.size(), writesBefore);
  EXPECT_FALSE(buf->quiet);
  EXPECT_FALSE(buf->items.redoEnabled);
  EXPECT_EQ(buf->position, buf->Count() - 1);
  EXPECT_FALSE(buf->inTransaction);

  // A transaction that recorded nothing: cancelling it must not take back
  // the step before it.
  journal.clear();
  ASSERT_TRUE(buf->StartTransaction());
  buf->CancelTransaction();
  EXPECT_TRUE(journal.empty());
  buf->UndoStep();
  EXPECT_EQ(journal, (std::vector<std::string>{"-x"}));
}

TEST_F(UndoBufferTest, SuspendTokensCloseOnlyTheirOwnBracket) {
  buf->AddStop();
  Step("LINE", {"a"});
  int32_t outer = 0, inner = 0;
  UndoSuspend(buf.get(), outer);
  UndoSuspend(buf.get(), inner);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 2);
  EXPECT_FALSE(Offer("hidden"));
  buf->UpdateMenus();
  EXPECT_FALSE(buf->items.undoEnabled);
  EXPECT_EQ(buf->items.undoCaption, "&Undo");

  UndoResume(buf.get(), outer);  // out of order: ignored
  EXPECT_EQ(buf->suspendDepth, 2);
  EXPECT_EQ(outer, 1);
  UndoResume(buf.get(), inner);
  EXPECT_EQ(inner, 0);
  UndoResume(buf.get(), inner);  // closed twice: ignored
  EXPECT_EQ(buf->suspendDepth, 1);
  EXPECT_FALSE(Offer("still hidden"));
  UndoResume(buf.get(), outer);
  EXPECT_EQ(buf->suspendDepth, 0);
  EXPECT_TRUE(Offer("visible"));
}

TEST_F(UndoBufferTest, AStepOfGroupMarksOnlyIsNotAStepOfItsOwn) {
  buf->AddStop();
  Step("LINE", {"a"});
  buf->SetStepName("GROUP");
  EXPECT_TRUE(Offer("m1", true));
  EXPECT_TRUE(Offer("m2", true));
  buf->AddStop();
  Step("MOVE", {"b"});
  // 0 stop, 1 a, 2 marker (was the LINE stop), 3 m1, 4 m2, 5 stop, 6 b, 7 stop
  ASSERT_EQ(buf->Count(), 8);
  EXPECT_FALSE(buf->At(2)->IsStop());
  EXPECT_EQ(buf->At(2)->Describe(), "--Stop Point Auto-Removed");
  auto* merged = static_cast<TKVUndoRecStop*>(buf->At(5));
  EXPECT_EQ(merged->name, "LINE");
  EXPECT_EQ(merged->prevStop, 0);
  EXPECT_EQ(merged->nextStop, 7);
  EXPECT_EQ(static_cast<TKVUndoRecStop*>(buf->At(0))->nextStop, 5);
  EXPECT_EQ(static_cast<TKVUndoRecStop*>(buf->At(7))->prevStop, 5);

  buf->UndoStep();
  buf->UndoStep();
  EXPECT_EQ(journal, (std::vector<std::string>{"-b", "-m2", "-m1", "-a"}));
  EXPECT_EQ(buf->position, 0);
}

TEST_F(UndoBufferTest, CaptionsNameTheStepsToUndoAndRedo) {
  buf->AddStop();
  Step("LINE", {"a"});
  Step("MOVE", {"b"});
  EXPECT_EQ(UndoItemsShown().undoCaption, "&Undo MOVE");
  EXPECT_EQ(UndoItemsShown().redoCaption, "&Redo");
  buf->UndoStep();
  EXPECT_EQ(UndoItemsShown().undoCaption, "&Undo LINE");
  EXPECT_EQ(UndoItemsShown().redoCaption, "&Redo MOVE");
  ASSERT_FALSE(captions.states.empty());
  EXPECT_EQ(captions.states.back().redoCaption, "&Redo MOVE");
  EXPECT_TRUE(captions.states.back().redoEnabled);

  // Without an explicit name the step takes the menu-level caption that was
  // shown when its first record was made.
  struct Level : CommandHooks {
    std::string LevelCaption() override { return "  Circle  "; }
  };
  static Level level;
  SetCommandHooks(&level);
  EXPECT_TRUE(Offer("c"));
  buf->AddStop();
  EXPECT_EQ(UndoItemsShown().undoCaption, "&Undo Circle");
  EXPECT_EQ(UndoItemsShown().redoCaption, "&Redo");

  // A command that tracks set 10 at a stop blocks undo until its next step.
  UndoSetStepFlag(buf.get(), 10);
  buf->UpdateMenus();
  EXPECT_FALSE(UndoItemsShown().undoEnabled);
  EXPECT_TRUE(buf->TracksSet(10));
  UndoSetStepFlag(buf.get(), -3);  // below 8: ignored
  EXPECT_TRUE(buf->TracksSet(3));
  UndoSetStepFlag(buf.get(), -10);
  EXPECT_FALSE(buf->TracksSet(10));
  buf->UpdateMenus();
  EXPECT_FALSE(UndoItemsShown().undoEnabled);  // changed again at this stop
  Step("NEXT", {"d"});
  EXPECT_TRUE(UndoItemsShown().undoEnabled);
  EXPECT_EQ(UndoItemsShown().undoCaption, "&Undo NEXT");
}

TEST_F(UndoBufferTest, OnlyTheCurrentBufferWritesTheSharedItems) {
  TKVUndoBuf other;
  other.AddStop();
  other.Offer(std::make_unique<Probe>(&other, "o", &journal));
  other.AddStop();
  EXPECT_TRUE(other.items.undoEnabled);
  EXPECT_FALSE(UndoItemsShown().undoEnabled);
  SetCurrentUndoBuf(&other);
  other.Refresh();
  EXPECT_TRUE(UndoItemsShown().undoEnabled);
  SetCurrentUndoBuf(buf.get());
}

TEST_F(UndoBufferTest, DisabledInIniRecordsNothing) {
  Write_Ini_Bool("Undo", "Disabled", true);
  TKVUndoBuf off;
  SetCurrentUndoBuf(&off);
  off.AddStop();
  EXPECT_EQ(off.Count(), 0);
  EXPECT_FALSE(off.Offer(std::make_unique<Probe>(&off, "a", &journal)));
  off.UpdateMenus();
  EXPECT_FALSE(UndoItemsShown().undoEnabled);
  EXPECT_FALSE(UndoItemsShown().redoEnabled);
  SetCurrentUndoBuf(buf.get());
}

TEST_F(UndoBufferTest, LayoutRedrawsRunOnceAfterAnUndoWalk) {
  struct Window : ShellHooks {
    int redraws = 0;
    void SetDrawingChanged(int32_t) override { ++redraws; }
  };
  static Window window;
  window = Window{};
  SetShellHooks(&window);
  const int& redraws = window.redraws;
  buf->AddStop();
  buf->AddLayoutRedraw(1);
  EXPECT_TRUE(Offer("a"));
  buf->AddLayoutRedraw(2);
  buf->AddStop();
  buf->UndoStep();
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"-a"}));
  buf->RedoStep();
  EXPECT_EQ(redraws, 3);
}

TEST_F(UndoBufferTest, ClearingEmptiesTheListAndPlacesAFreshStop) {
  buf->AddStop();
  Step("LINE", {"a"});
  buf->addrChanges.Add(lgl_addr{1, 64}, lgl_addr{2, 128}, false, 0, 1);
  // Asked and answered No: nothing changes.
  EXPECT_FALSE(buf->ConfirmClear(1390, true));
  EXPECT_EQ(buf->Count(), 3);
  ASSERT_EQ(dialogs.size(), 1u);
  dialogAnswers.push_back(platform::kMrYes);
  EXPECT_TRUE(buf->ConfirmClear(1390, true));
  EXPECT_EQ(buf->Count(), 1);
  EXPECT_TRUE(buf->At(0)->IsStop());
  EXPECT_EQ(buf->addrChanges.Count(), 0u);
  // A nearly empty buffer is cleared without asking unless forced.
  EXPECT_TRUE(buf->ConfirmClear(2971, false));
  EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(UndoBufferTest, ADrawingWithoutAWindowHasABufferOfItsOwn) {
  SetCurrentUndoBuf(nullptr);
  EXPECT_EQ(GetCurrentUndoBuf(), nullptr);
  TKVMemoryStream stream;
  TKVAddrSpace space;
  ASSERT_TRUE(addrSpcCreate("headless", &space, &stream));
  SetActiveAddrSpace(&space);
  TKVUndoBuf* own = GetCurrentUndoBuf();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(GetCurrentUndoBuf(), own);
  EXPECT_FALSE(UndoHooks().RecordingAllowed());
  own->AddStop();
  EXPECT_TRUE(UndoHooks().RecordingAllowed());
  EXPECT_TRUE(UndoStartTransaction());
  EXPECT_FALSE(UndoStartTransaction());
  UndoEndTransaction();
  // A window's buffer takes over while it is current.
  SetCurrentUndoBuf(buf.get());
  EXPECT_EQ(GetCurrentUndoBuf(), buf.get());
  SetCurrentUndoBuf(nullptr);
  SetActiveAddrSpace(nullptr);
  addrSpcClose(&space, false, false);
  EXPECT_EQ(GetCurrentUndoBuf(), nullptr);
}

TEST_F(UndoBufferTest, TheHistoryListFollowsTheBufferWhileItIsShown) {
  HistoryLines history;
  HistoryWindow window(&history);
  SetDialogHooks(&window);
  buf->AddStop();
  EXPECT_TRUE(Offer("a"));
  EXPECT_TRUE(history.lines.empty());  // hidden: no lines written

  history.shown = true;
  buf->FillHistory();
  EXPECT_EQ(history.lines, (std::vector<std::string>{"0: --------Stop---------- ()", "1: probe a"}));
  EXPECT_EQ(history.selected, 1);
  buf->SetStepName("LINE");
  buf->AddStop();
  EXPECT_EQ(history.lines.back(), "2: --------Stop---------- (LINE)");
  EXPECT_EQ(history.selected, 2);

  buf->UndoStep();
  EXPECT_EQ(history.selected, 0);
  EXPECT_TRUE(Offer("b"));  // the redo tail goes, and its lines with it
  EXPECT_EQ(history.lines, (std::vector<std::string>{"0: --------Stop---------- ()", "1: probe b"}));

  buf->Reset();
  EXPECT_EQ(history.lines, (std::vector<std::string>{"0: --------Stop---------- ()"}));
  SetDialogHooks(nullptr);
}

TEST_F(UndoBufferTest, AMacroRunAsATransactionIsOneStepNamedAfterTheMacro) {
  struct Macro : MacroHooks {
    bool running = false;
    bool MacroRunning() override { return running; }
    std::string MacroFileName() override { return "walls.mac"; }
  };
  static Macro macroRun;
  macroRun = Macro{};
  bool& running = macroRun.running;
  Write_Ini_Bool("Undo", "TreatMacroAsTransaction", true);
  TKVUndoBuf macro;
  SetCurrentUndoBuf(&macro);
  SetMacroHooks(&macroRun);
  macro.AddStop();
  running = true;
  EXPECT_FALSE(macro.StartTransaction());  // the macro's transaction is in effect
  macro.EndTransaction();
  for (const char* n : {"a", "b"}) {
    EXPECT_TRUE(macro.Offer(std::make_unique<Probe>(&macro, n, &journal)));
    macro.AddStop();
  }
  EXPECT_FALSE(macro.At(macro.Count() - 1)->IsStop());
  macro.AddStop();  // the macro waits again: no second false stop in a row
  EXPECT_EQ(macro.Count(), 5);
  EXPECT_FALSE(UndoItemsShown().undoEnabled);
  EXPECT_EQ(UndoItemsShown().undoCaption, "&Undo");
  running = false;
  macro.AddStop();
  EXPECT_EQ(static_cast<TKVUndoRecStop*>(macro.At(macro.Count() - 1))->name, "WALLS.MAC");
  EXPECT_EQ(UndoItemsShown().undoCaption, "&Undo WALLS.MAC");
  macro.UndoStep();
  EXPECT_EQ(journal, (std::vector<std::string>{"-b", "-a"}));
  SetCurrentUndoBuf(buf.get());
}

TEST_F(UndoBufferTest, WhileEntitiesAreHighlightedOnlyAForcedStopClosesAStep) {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  ASSERT_TRUE(addrSpcCreate("highlight", &space, &stream));
  SetActiveAddrSpace(&space);
  LyrRecord layer;
  ASSERT_EQ(lyr_new(layer), 0);
  SetSavevarCurrentLayer(layer.addr);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{5, 0, 0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
  ASSERT_TRUE(ssAdd(10, e));

  buf->AddStop();
  EXPECT_TRUE(Offer("a"));
  buf->AddStop();
  EXPECT_FALSE(buf->Current()->IsStop());  // dropped: set 10 is not tracked
  UndoSetStopPoint(buf.get());
  EXPECT_TRUE(buf->Current()->IsStop());
  EXPECT_FALSE(buf->forceStop);
  EXPECT_TRUE(Offer("b"));
  UndoSetStepFlag(buf.get(), 10);  // tracked: automatic stops pass again
  buf->AddStop();
  EXPECT_TRUE(buf->Current()->IsStop());

  ssClear(10);
  SetActiveAddrSpace(nullptr);
  addrSpcClose(&space, false, false);
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// A drawing held in a static object made before the undo module's own state
// (as a tool or benchmark holds one) is closed at exit after that state's
// turn has come: the process still ends cleanly. The child process starts
// afresh, so the order is the one a tool meets.
TEST(UndoBufferExitTest, ADrawingInAStaticObjectEndsTheProcessCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct Drawing {
          TKVMemoryStream stream;
          TKVAddrSpace space;
        };
        static Drawing d;
        if (!addrSpcCreate("exitorder", &d.space, &d.stream)) std::exit(3);
        SetActiveAddrSpace(&d.space);
        if (!UndoBufForSpace(&d.space)) std::exit(4);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace krvn
