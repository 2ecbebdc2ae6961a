#include <dlfcn.h>

#include <cstring>
#include <set>

#include "commands/dispatch_table.h"
#include "commands/root_menu.h"
#include "draw2d/root_lines.h"
#include "core/key_queue.h"
#include "database/db_errors.h"
#include "database/export_registry.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

using Calls = std::vector<StateCall>;

class StateMachineTest : public CommandTest {
 protected:
  // A root that only waits, so that the stack above it is the case's own.
  void WaitingRoot() { ScriptWaiting(0, -1); }
  // A state that enters next on entry, and ends when continued.
  void Chain(int32_t menu, int32_t next) {
    Script(menu, 4, [next](uint8_t action, void*, void*) {
      return action == kActionEnter ? next : kResultDone;
    });
  }
  // The root and the key state it waits in as the program has them, their
  // calls logged.
  void LoggedRoot() {
    Script(0, sizeof(RootMenuRecord), [](uint8_t action, void* record, void* args) {
      return RootMenu(0, action, &record, &args);
    });
    Script(11, sizeof(EscapeInputRecord), [](uint8_t action, void* record, void* args) {
      return EscapeInputState(11, action, &record, &args);
    });
  }
  int Count(int32_t menu, uint8_t action) const {
    int n = 0;
    for (const StateCall& c : calls) n += c.menu == menu && c.action == action;
    return n;
  }
};

TEST(DispatchTableTest, HoldsEveryNumberOnceWithItsOwner) {
  EXPECT_EQ(DispatchTableCount(), kDispatchSingleNumbers);
  std::set<int32_t> seen;
  ForEachDispatchNumber([&](int32_t m, StateOwner) { EXPECT_TRUE(seen.insert(m).second) << m << " twice"; });
  const struct {
    int32_t menu;
    StateOwner owner;
  } cases[] = {
      {0, StateOwner::Edit2d},      {3, StateOwner::Commands},     {11, StateOwner::Architecture},
      {13, StateOwner::Core},       {538, StateOwner::Macro},      {4000, StateOwner::Text},
      {4001, StateOwner::Text},     {6000, StateOwner::Views3d},   {8007, StateOwner::Commands},
      {8100, StateOwner::Macro},    {8200, StateOwner::Macro},     {1, StateOwner::None},
      {6, StateOwner::None},        {17, StateOwner::None},        {506, StateOwner::None},
      {-1, StateOwner::None},       {8099, StateOwner::None},      {8201, StateOwner::None},
  };
  for (const auto& c : cases) EXPECT_EQ(DispatchOwner(c.menu), c.owner) << c.menu;
  EXPECT_FALSE(RegisterStateProc(506, &RootMenu));
  EXPECT_FALSE(RegisterStateProc(-1, &RootMenu));
}

TEST_F(StateMachineTest, NumbersWithoutStateReportAndReturnZero) {
  // A number of the table that nobody bound.
  int32_t unbound = 0;
  for (int32_t m = 2; m < 8100 && unbound == 0; ++m)
    if (DispatchOwner(m) != StateOwner::None && !RegisteredStateProc(m)) unbound = m;
  ASSERT_NE(unbound, 0);
  for (int32_t menu : {1, 8099, 8201, unbound}) {
    sink.writes.clear();
    EXPECT_EQ(menu_dispatch(menu, kActionContinue), 0);
    EXPECT_EQ(sink.line(platform::Panel::Error),
              std::to_string(menu) +
                  ". There is no state corresponding to this action. Please select from menu whatever "
                  "operation you want to perform");
  }
  // The macro library's numbers without a library: nothing called, nothing shown.
  sink.writes.clear();
  EXPECT_EQ(menu_dispatch(8150, kActionContinue), 0);
  EXPECT_TRUE(sink.writes.empty());
  // Entering a number without a state reports it for the size query and for the entry.
  sink.writes.clear();
  mstate_result(unbound);
  int errors = 0;
  for (const PanelWrite& w : sink.writes) errors += w.panel == platform::Panel::Error;
  EXPECT_EQ(errors, 2);
}

TEST_F(StateMachineTest, MacroLibraryWithoutMainFallsBack) {
  void* self = ::dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(self, nullptr);
  set_macro_lib_handle(self);
  MState().local_size = 0;
  EXPECT_EQ(mstate_size(8100), 2);
  EXPECT_EQ(menu_dispatch(8200, kActionEnter), 0);
  set_macro_lib_handle(nullptr);
  ::dlclose(self);
}

TEST_F(StateMachineTest, ExportsSetArgumentsAndSize) {
  auto setArgs = FindExportAs<void (*)(void*)>("SetArgs");
  auto setSize = FindExportAs<void (*)(int32_t)>("SetLocalSize");
  ASSERT_NE(setArgs, nullptr);
  ASSERT_NE(setSize, nullptr);
  int32_t a = 0;
  setArgs(&a);
  EXPECT_EQ(MState().next_args, &a);
  setArgs(nullptr);
  EXPECT_EQ(MState().next_args, &a);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "Argument Pointer cannot be nil");
  setSize(77);
  EXPECT_EQ(MState().local_size, 77);
}

TEST_F(StateMachineTest, ContinueAtOnceCallsAgainWithoutInput) {
  int again = 3;
  Script(100, 4, [&again](uint8_t action, void*, void*) {
    if (action == kActionContinue && again-- == 0) return kResultDone;
    return kResultAgain;
  });
  mstate_result(100);
  EXPECT_EQ(calls, (Calls{{100, 0}, {100, 2}, {100, 2}, {100, 2},
                                 {100, 2}}));
  EXPECT_EQ(Menu(), 3);  // back on the root's page
}

TEST_F(StateMachineTest, FramesFollowEachOtherWithRecordsRoundedAndZeroed) {
  const int32_t h = static_cast<int32_t>(sizeof(MStateHeader));
  const CommandState before = MState();
  std::memset(MStateArena() + before.mstate_top, 0xAB, 64);
  void* r100 = nullptr;
  void* args101 = nullptr;
  Script(100, 5, [&r100](uint8_t action, void* record, void*) {
    r100 = record;
    if (action != kActionEnter) return kResultDone;
    MState().next_args = record;
    return 101;
  });
  Script(101, 4, [&args101](uint8_t, void* record, void* args) {
    args101 = args;
    MState().next_args = record;
    return kResultWait;
  });
  mstate_result(100);
  const CommandState& s = MState();
  EXPECT_EQ(Depth(), before.mstate_depth + 2);
  EXPECT_EQ(static_cast<uint8_t*>(r100) - MStateArena(), before.mstate_top + h);
  EXPECT_EQ(s.mstate_frame, before.mstate_top + h + 8);  // a 5-byte record takes 8
  EXPECT_EQ(s.mstate_top, before.mstate_top + 2 * h + 8 + 8);  // and a 4-byte one too
  // Zero-filled over the size reported, not over the rounding.
  EXPECT_EQ(Hex(static_cast<uint8_t*>(r100), 8), "0000000000ababab");
  EXPECT_EQ(args101, r100);
  // The header keeps what the push replaced.
  MStateHeader top;
  std::memcpy(&top, MStateArena() + s.mstate_frame, sizeof top);
  EXPECT_EQ(Copy(top.prev_menu), 100);
  EXPECT_EQ(Copy(top.prev_frame), before.mstate_top);
  // Popping restores them.
  mstate_pop(MState().cur_record);
  EXPECT_EQ(Menu(), 100);
  EXPECT_EQ(s.mstate_frame, before.mstate_top);
  EXPECT_EQ(s.cur_record, r100);
}

TEST_F(StateMachineTest, PopThenWaitKeepsThePoppedStatesRequest) {
  void* prepared = nullptr;
  ScriptWaiting(100);
  Script(101, 8, [&prepared](uint8_t, void* record, void*) {
    prepared = record;
    MState().next_args = record;
    return kResultPopWait;
  });
  mstate_result(100);
  calls.clear();
  mstate_result(101);
  EXPECT_EQ(Menu(), 100);
  EXPECT_EQ(Pending(), prepared);
  EXPECT_EQ(calls, (Calls{{101, 0}}));
}

TEST_F(StateMachineTest, AbortResetsToTheRootAndOtherNegativesDoNothing) {
  ScriptWaiting(100);
  mstate_result(100);
  mstate_result(-7);
  EXPECT_EQ(Menu(), 100);
  mstate_result(kResultAbort);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(Depth(), 3);
  EXPECT_EQ(MState().cmd_active, 0);
}

TEST_F(StateMachineTest, FillingTheArenaExactlySucceedsAndOneByteMoreResetsToTheRoot) {
  LoggedRoot();
  ScriptWaiting(101);
  const auto free = [] { return kMStateArenaSize - MState().mstate_top - static_cast<int32_t>(sizeof(MStateHeader)); };
  Script(100, free(), [](uint8_t action, void* record, void*) {
    MState().next_args = record;
    return action == kActionCancel ? kResultDone : kResultWait;
  });
  mstate_result(100);
  EXPECT_EQ(MState().mstate_top, kMStateArenaSize);
  EXPECT_EQ(Menu(), 100);
  EXPECT_TRUE(Errors().empty());

  mstate_result(kResultDone);  // 100 ends; the root's page waits again
  calls.clear();
  Script(100, free() + 1, [](uint8_t, void*, void*) { return kResultWait; });
  mstate_result(100);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgStackOverflow});
  EXPECT_EQ(Count(100, kActionEnter), 0);
  EXPECT_EQ(Count(0, kActionEnter), 1);
  EXPECT_EQ(Count(11, kActionEnter), 1);
  EXPECT_EQ(Depth(), 3);  // the root, the key wait and its pick
  EXPECT_EQ(Menu(), 3);
}

TEST_F(StateMachineTest, UnwindCancelsEveryStateOnceTopFirstAndReentersTheRoot) {
  WaitingRoot();
  Ready();
  Chain(100, 101);
  Chain(101, 102);
  ScriptWaiting(102);
  mstate_result(100);
  ASSERT_EQ(Menu(), 102);
  setcallflag(0);
  calls.clear();
  int32_t code = 0;
  input_unwind(code);
  EXPECT_EQ(calls, (Calls{{102, 1}, {101, 1}, {100, 1}, {0, 1},
                                 {0, 0}}));
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(Menu(), 0);
  EXPECT_EQ(MState().call_flag, 1);
}

TEST_F(StateMachineTest, ChoosingTheRunningCommandAgainUnwindsThenDeliversAQueuedKey) {
  WaitingRoot();
  Ready();
  ScriptWaiting(100);
  mstate_result(100);
  Queue({65});
  calls.clear();
  Key(100);
  EXPECT_EQ(calls, (Calls{{100, 1}, {0, 1}, {0, 0}, {0, 2}}));
  EXPECT_EQ(Copy(PendingInput().value), 65);
  EXPECT_TRUE(keyqueue_empty());
}

TEST_F(StateMachineTest, RootEndingNeverPopsBelowTheBottom) {
  // The root ends on key 65.
  ScriptWaiting(0, 65);
  const struct {
    int32_t rootMode;
    bool closes;
    int queries;
    int32_t menuAfter;
  } cases[] = {
      {2, false, 0, 0},         // no closing in this mode: the root comes back
      {0, false, 1, 0},         // the window stays: the root comes back
      {1, true, 1, kNoMenu},    // the program ends with the stack empty
  };
  for (const auto& c : cases) {
    Ready();
    shell = RecordingShell{};
    shell.allowClose = c.closes;
    MState().root_mode = c.rootMode;
    calls.clear();
    // The key arrives on the event path.
    DrawAreaEvent(65, kEvKey);
    EXPECT_EQ(shell.closeQueries, c.queries) << c.rootMode;
    EXPECT_EQ(Menu(), c.menuAfter) << c.rootMode;
    EXPECT_EQ(Depth(), c.menuAfter == 0 ? 1 : 0) << c.rootMode;
    EXPECT_EQ(Count(0, kActionEnter), c.menuAfter == 0 ? 1 : 0) << c.rootMode;
  }
}

TEST_F(StateMachineTest, RootEndingOnTheCommandPathAsksTheCloseHandler) {
  ScriptWaiting(0, 65);
  Ready();
  calls.clear();
  Key(65);
  EXPECT_EQ(shell.formCloses, 1);
  EXPECT_EQ(shell.terminations, 0);
  EXPECT_EQ(calls, (Calls{{0, 2}, {0, 1}, {0, 0}}));
  EXPECT_EQ(Depth(), 1);

  shell.allowClose = true;
  Key(65);
  EXPECT_EQ(shell.terminations, 1);
  EXPECT_EQ(Depth(), 0);
}

TEST_F(StateMachineTest, DatabaseErrorsOfTheStackAreReportedAndTheRootComesBack) {
  // Each case damages the stack from inside a state; the error must not
  // leave the event entry.
  const struct {
    const char* name;
    int32_t code;
    std::function<void()> damage;
  } cases[] = {
      {"odd top", kDbErrStatePushOdd, [] { MState().mstate_top += 1; }},
      {"odd frame", kDbErrStatePopOdd, [] { MState().mstate_frame += 1; }},
      {"frame outside", kDbErrStatePopRange, [] { MState().mstate_frame = kMStateArenaSize; }},
  };
  for (const auto& c : cases) {
    Ready();
    dialogs.clear();
    ScriptWaiting(101);
    Script(100, 4, [&c](uint8_t action, void* record, void*) {
      if (action != kActionContinue) {
        MState().next_args = record;
        return kResultWait;
      }
      c.damage();
      return c.code == kDbErrStatePushOdd ? 101 : kResultDone;
    });
    mstate_result(100);
    EXPECT_NO_THROW(Click(10, 10)) << c.name;
    ASSERT_FALSE(dialogs.empty()) << c.name;
    EXPECT_EQ(dialogs.back().text, DbErrText(c.code)) << c.name;
    EXPECT_EQ(Menu(), 3) << c.name;
    EXPECT_EQ(Depth(), 3) << c.name;
  }
}

TEST_F(StateMachineTest, ErrorsOnTheCommandPathAreCaughtToo) {
  Script(100, 4, [](uint8_t action, void* record, void*) -> int32_t {
    if (action == kActionContinue) raise_dberr(kDbErrStatePopRange);
    MState().next_args = record;
    return kResultWait;
  });
  mstate_result(100);
  DbErrQuiet = true;  // not shown when raised: the command loop shows it
  EXPECT_NO_THROW(Key(65));
  EXPECT_EQ(sink.line(platform::Panel::Error), DbErrText(kDbErrStatePopRange));
  EXPECT_EQ(Menu(), 3);
}

TEST_F(StateMachineTest, ContextToolbarFollowsTheMenu) {
  ScriptWaiting(500);
  FnKey(1);  // the root's move
  EXPECT_EQ(MState().ctx_toolbar, 2);
  EXPECT_EQ(MState().cmd_active, 1);
  Exit();
  EXPECT_EQ(MState().ctx_toolbar, 1);
  EXPECT_EQ(MState().cmd_active, 0);
  // A number without a toolbar keeps the last one; above 15 it marks a command.
  ScriptWaiting(102);
  mstate_result(102);
  EXPECT_EQ(Menu(), 102);
  EXPECT_EQ(MState().ctx_toolbar, 1);
  EXPECT_EQ(MState().cmd_active, 1);
  EXPECT_EQ(menu_ctxbar_toolbar(1127), 51);
  EXPECT_EQ(menu_ctxbar_toolbar(4200), 72);
  EXPECT_EQ(menu_ctxbar_toolbar(3), 0);
}

TEST_F(StateMachineTest, NegativeSizeFromALibraryCountsAsEmpty) {
  const int32_t top = MState().mstate_top;
  void* record = nullptr;
  ASSERT_TRUE(mstate_push(-40, record));
  EXPECT_EQ(MState().mstate_top, top + static_cast<int32_t>(sizeof(MStateHeader)));
}

}  // namespace
}  // namespace krvn::test
