// The selection states 503, 502 and 604 as the commands meet them: through
// a caller state that asks for a selection and keeps what comes back, and
// through the erase command.

#include <cstring>

#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/chain_runs.h"
#include "database/upcalls.h"
#include "commands/selection.h"
#include "display/display_list.h"
#include "display/redraw.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

// A caller: asks for a selection on entry and, each time it is continued,
// keeps the result and the mode and asks again until a key ends it.
struct CallerRecord {
  ModeRecord mode;
  point fence[kFenceRoom];
  SelEntsMsgRec request;
};
constexpr int32_t kCallerMenu = 4031;
constexpr int32_t kCallerPrompt = 323;

// The shell's list as the drawing window keeps it.
class PrevSelShell : public ShellHooks {
 public:
  bool WindowObjectAt(int32_t index, lgl_addr& addr) override { return PrevSelAt(index, addr); }
  void WindowObjectRemove(lgl_addr addr) override { PrevSelRemove(addr); }
};

class SelectionTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetShellHooks(&hooks);
    Cursor().cross_hair.arm1 = point{1, 0, 0};
    Script(kCallerMenu, sizeof(CallerRecord), [this](uint8_t action, void* record, void*) {
      auto* r = static_cast<CallerRecord*>(record);
      if (action == kActionCancel) return kResultDone;
      if (action == kActionContinue) {
        results.push_back(r->request.result);
        const int32_t key = r->request.key;  // copied: the request is packed
        keys.push_back(key);
        if (r->request.result == 0) {
          modes.push_back(r->mode);
          selected.push_back(Walk(r->mode));
        }
        if (r->request.result == 2 && r->request.key == kKeyExitCode) return kResultDone;
      }
      int32_t next = kResultDone;
      callSelEntsMsg(kCallerPrompt, &r->mode, r->fence, &r->request, &next);
      return next;
    });
  }
  void TearDown() override {
    SetShellHooks(nullptr);
    SelectTest::TearDown();
  }
  std::vector<lgl_addr> Walk(ModeRecord m) {
    std::vector<lgl_addr> out;
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false) && out.size() < 100;) {
      ent_next(a, e, m);
      out.push_back(e.addr);
    }
    return out;
  }
  static bool Same(const std::vector<lgl_addr>& a, std::initializer_list<lgl_addr> b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    for (lgl_addr x : b)
      if (!eq_lgl_addr(a[i++], x)) return false;
    return true;
  }

  PrevSelShell hooks;
  std::vector<int> results;
  std::vector<int32_t> keys;
  std::vector<ModeRecord> modes;
  std::vector<std::vector<lgl_addr>> selected;
};

TEST_F(SelectionTest, ADamagedSelectionModePicksSingleEntities) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  Line({0, 1, 0}, {10, 1, 0}, NilAddr());
  SetSavevarSelMode(77);
  mstate_result(kCallerMenu);
  EXPECT_EQ(lbl_key_on(1), true);  // the entity key shows on
  Click(5, 0.1);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_TRUE(Same(selected[0], {a}));
  EXPECT_EQ(SavevarSelMode(), 77);  // the stored value is the user's to change
}

TEST_F(SelectionTest, AreasSelectInsideOrByCrossingWhenDrawnLeftwards) {
  const lgl_addr inside = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr across = Line({5, 3, 0}, {20, 3, 0});
  Prefs.AutomaticCrossingSelection = true;
  mstate_result(kCallerMenu);
  FnKey(3);
  Click(-1, -1);
  Click(12, 6);  // rightwards: inside only
  FnKey(3);
  Click(12, 6);
  Click(-1, -1);  // leftwards: crossing
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_TRUE(Same(selected[0], {inside}));
  EXPECT_TRUE(Same(selected[1], {inside, across}));
  EXPECT_EQ(SavevarSelMode(), kSelArea);  // remembered with the drawing
  Prefs.AutomaticCrossingSelection = false;
}

TEST_F(SelectionTest, AFenceClosesOnItsFirstPointAndSelectsWhatLiesInside) {
  const lgl_addr inside = Line({0, 0, 0}, {10, 0, 0});
  Line({20, 0, 0}, {30, 0, 0});
  SetSavevarPickBoxHalfSize(5);  // half a unit at this pixel size
  mstate_result(kCallerMenu);
  FnKey(4);
  Click(-1, -1);
  Click(11, -1);
  Click(11, 6);
  Click(-1, 6);
  ASSERT_TRUE(selected.empty());
  Click(-1.05, -1.05);  // within the pick aperture of the first point
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_TRUE(Same(selected[0], {inside}));
  const int32_t fence4 = modes[0].fencecount;  // copied: the record is packed
  EXPECT_EQ(fence4, 4);  // the closing click is no point of its own
}

TEST_F(SelectionTest, TheFiveHundredTwelfthFencePointEndsTheFence) {
  Line({0, 0, 0}, {10, 0, 0});
  mstate_result(kCallerMenu);
  FnKey(4);
  Click(-4, -4);
  for (int i = 1; i < kFenceMax; ++i) Click(-3 + 0.06 * i, (i % 2) ? 20.0 : 10.0);
  ASSERT_EQ(selected.size(), 1u);
  const int32_t fenceMax = modes[0].fencecount;  // copied: the record is packed
  EXPECT_EQ(fenceMax, kFenceMax);
  EXPECT_EQ(Errors().back(), -kMsgFenceFull);
}

TEST_F(SelectionTest, FunctionKeysSevenToTwentyEndTheSelectionWithTheirCode) {
  mstate_result(kCallerMenu);
  FnKey(7);
  FnKey(13);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], 2);
  EXPECT_EQ(keys[0], kKeyF1 + 6);
  EXPECT_EQ(keys[1], kKeyShiftF1 + 2);
  Exit();
  EXPECT_FALSE(SelectionRunning());
}

TEST_F(SelectionTest, SelectAllTakesWhatTheLayerSearchReaches) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  const LyrRecord other = NewLayer();
  const lgl_addr b = Line({0, 5, 0}, {10, 5, 0}, other.addr);
  SetSavevarLayerSearch(false);
  mstate_result(kCallerMenu);
  Key(5000);
  SetSavevarLayerSearch(true);
  Key(5000);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_TRUE(Same(selected[0], {a}));
  EXPECT_EQ(selected[1].size(), 2u);
  (void)b;
}

TEST_F(SelectionTest, ThePreviousSelectionIsWhatWalkThirtyReadsAndForgetsDeletedEntities) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr b = Line({0, 5, 0}, {10, 5, 0});
  mstate_result(kCallerMenu);
  FnKey(3);
  Click(-1, -1);
  Click(12, 6);
  ModeRecord m;
  mode_objlist(m);
  EXPECT_TRUE(Same(Walk(m), {a, b}));
  EntRecord e = ReadEntity(a);
  ent_del(e);
  EXPECT_TRUE(Same(Walk(m), {b}));
  // F5 without the program-wide mask takes the active set; none is active.
  SetFilterEnabled(false);
  SetSavevarSelSetBits(0);
  FnKey(5);
  EXPECT_EQ(Errors().back(), kMsgNoActiveSet);
  SetFilterEnabled(true);
}

TEST_F(SelectionTest, TheAreaReversalFollowsTheCrossHairArm) {
  Cursor().cross_hair.arm1 = point{1, 0, 0};
  EXPECT_FALSE(sel_area_reversed({0, 0, 0}, {5, -5, 0}));
  EXPECT_TRUE(sel_area_reversed({0, 0, 0}, {-5, 5, 0}));
  Cursor().cross_hair.arm1 = point{0, 0, 0};
  EXPECT_FALSE(sel_area_reversed({0, 0, 0}, {-5, 5, 0}));
}

TEST_F(SelectionTest, F5OpensTheMaskEditorAndItsExitReturnsToPicking) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  SetFilterEnabled(true);
  GlobalMask().active = 0;
  mstate_result(kCallerMenu);
  const int32_t picking = Depth();
  FnKey(5);
  EXPECT_GT(Depth(), picking);  // the editor waits for a key
  Exit();
  EXPECT_EQ(Depth(), picking);
  EXPECT_EQ(Menu(), 3);  // picking again: the editor made neither choice
  EXPECT_EQ(GlobalMask().active, 0);  // a mask without tests is off
  SetSavevarSelMode(kSelEntity);
  Click(5, 0);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_TRUE(Same(selected[0], {a}));
  MaskOff();
  EXPECT_EQ(ProgramFilter().active, 0);
}

// Overlapping lines picked and windowed once from the display list that a
// redraw filled and once from the drawing alone: the same entity among those
// at the same distance (the one listed, and stored, first), the same set in
// the same order. Rows of lines before and after them on the same layer, far
// from every click, fill more than the stretches a redraw learns of a chain:
// the first window and the crossing after a fresh redraw pass over those
// stretches, and answer exactly as the walks that read every entity.
TEST_F(SelectionTest, OverOverlappingLinesAPickAndAWindowAnswerAlikeWithAndWithoutTheDisplayList) {
  const auto rows = [this](int from, int to) {
    for (int i = from; i < to; ++i)
      Line({i % 40 * 0.75, 12.0 + i / 40 * 0.25, 0}, {i % 40 * 0.75 + 0.5, 12.1 + i / 40 * 0.25, 0});
  };
  rows(0, 2200);
  const lgl_addr first = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr twin = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr inner = Line({2, 0, 0}, {8, 0, 0});
  const lgl_addr above = Line({0, 0.3, 0}, {10, 0.3, 0});
  const lgl_addr apart = Line({0, 5, 0}, {10, 5, 0});
  rows(2200, 4400);
  KVDispList& list = *surface->display_list;
  std::vector<std::vector<lgl_addr>> answer;
  for (const bool runs : {true, false}) {
    for (const bool listed : {true, false}) {
      SCOPED_TRACE(std::string(listed ? "from the display list" : "from the drawing") +
                   (runs ? ", passing over stretches" : ", reading every entity"));
      // A fresh drawing: nothing learnt but what the redraw learns.
      ChainRunsRelease(space);
      SetChainRunsEnabled(runs);
      dl_clear(list);
      dwg_redraw(1, false, false);
      ModeRecord m;
      mode_init1(m);
      ASSERT_TRUE(dl_usable(list, m));
      ASSERT_EQ(list.slot_list.Count(), 4405);
      if (!listed) dl_clear(list);
      EXPECT_EQ(ChainRunCount(&space) > 0, runs);
      const int64_t passed = ChainRunsPassed();
      selected.clear();
      SetSavevarSelMode(kSelEntity);
      mstate_result(kCallerMenu);
      Click(5, 0.05);   // on three lines at once
      Click(9, 0.05);   // past the inner line's end
      Click(5, 0.2);    // nearer the line above
      Click(5, 4.95);
      FnKey(3);
      Click(-1, -1);
      Click(12, 1);     // every line at the bottom, inside
      // A crossing over the middle of the lines at the bottom.
      SetSavevarSelCrossing(true);
      FnKey(3);
      Click(3, -0.1);
      Click(4, 0.1);
      SetSavevarSelCrossing(false);
      Exit();
      EXPECT_EQ(ChainRunsPassed() > passed, runs);
      ASSERT_EQ(selected.size(), 6u);
      EXPECT_TRUE(Same(selected[0], {first}));
      EXPECT_TRUE(Same(selected[1], {first}));
      EXPECT_TRUE(Same(selected[2], {above}));
      EXPECT_TRUE(Same(selected[3], {apart}));
      EXPECT_TRUE(Same(selected[4], {first, twin, inner, above}));
      EXPECT_TRUE(Same(selected[5], {first, twin, inner}));
      if (answer.empty()) answer = selected;
      ASSERT_EQ(selected.size(), answer.size());
      for (size_t k = 0; k < answer.size(); ++k) {
        ASSERT_EQ(selected[k].size(), answer[k].size()) << k;
        for (size_t j = 0; j < answer[k].size(); ++j) EXPECT_TRUE(eq_lgl_addr(selected[k][j], answer[k][j])) << k;
      }
    }
  }
  SetChainRunsEnabled(true);
}

}  // namespace
}  // namespace krvn::test
