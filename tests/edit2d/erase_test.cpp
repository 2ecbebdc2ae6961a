// The erase and partial erase commands, run through the headless driver the
// way a user meets them: the command entered, selections and points given,
// then the drawing compared, undone and redone.

#include <cmath>
#include <numbers>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "edit2d/erase.h"
#include "edit2d/partial_erase.h"
#include "commands/selection.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

class EraseTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    MessageTexts({{133, " entities"}, {302, " erased"}, {kMsgErasePrompt, "erase what"}});
  }
  void Area(point a, point b) {
    FnKey(3);
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
};

TEST_F(EraseTest, AnAreaDeletesTheLinesInsideAndReportsTheirCount) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr b = Line({0, 5, 0}, {10, 5, 0});
  const lgl_addr c = Line({20, 0, 0}, {30, 0, 0});
  SetSavevarSelSetBits(0x04);
  undo->AddStop();
  const std::string before = Drawing();

  mstate_result(kMenuErase);
  EXPECT_EQ(Menu(), 3);  // the selection asks for a point
  Area({-1, -1, 0}, {11, 6, 0});
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
  EXPECT_TRUE(Exists(c));
  EXPECT_EQ(ErrorText(), "2 entities erased");
  EXPECT_EQ(Menu(), 3);  // and asks for the next selection
  Exit();
  ExpectScratchSetsEmpty();
  EXPECT_EQ(SavevarSelSetBits(), 0x04);

  undo->AddStop();
  const std::string after = Drawing();
  ASSERT_NE(after, before);
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(EraseTest, ExcludedEntitiesSurviveTheAreaAndLeavingRemovesTheHighlight) {
  const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr b = Line({0, 5, 0}, {10, 5, 0});
  SetSavevarSelMode(1);
  mstate_result(kMenuErase);
  FnKey(7);          // exclude: pick what stays
  Click(5, 5);       // the second line
  EXPECT_EQ(ssLength(kSelSetHighlight), 1);
  Exit();            // back to erasing
  Area({-1, -1, 0}, {11, 6, 0});
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(b));
  EXPECT_EQ(ssLength(kSelSetHighlight), 1);  // still highlighted
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(EraseTest, CancellingLeavesTheScratchSetsEmptyAndTheActiveSetsAlone) {
  Line({0, 0, 0}, {10, 0, 0});
  Line({0, 5, 0}, {10, 5, 0});
  SetSavevarSelSetBits(0x21);
  mstate_result(kMenuErase);
  FnKey(7);
  Click(5, 5);
  FnKey(3);
  Click(-1, -1);  // an area under way
  int32_t code = 0;
  input_unwind(code);  // as when another command is chosen
  ExpectScratchSetsEmpty();
  EXPECT_EQ(SavevarSelSetBits(), 0x21);
  EXPECT_EQ(Entities().size(), 2u);
  EXPECT_FALSE(SelectionRunning());
}

TEST_F(EraseTest, PartialEraseTurnsACircleIntoTheArcAwayFromTheSidePoint) {
  Circle({0, 0, 0}, 10);
  undo->AddStop();
  const std::string before = Drawing();
  mstate_result(kMenuPartialErase);
  Click(10, 0);   // pick the circle
  Click(10, 0);   // first break point
  Click(0, 10);   // second break point
  Click(7, 7);    // side
  const std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_EQ(ents[0].kind, kEntArc);
  EXPECT_NEAR(Copy(ents[0].circle.startang), kPi / 2, 1e-9);
  EXPECT_NEAR(Copy(ents[0].circle.endang), 2 * kPi, 1e-9);
  Exit();
  ExpectScratchSetsEmpty();

  undo->AddStop();
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(EraseTest, PartialEraseSplitsALineInTwoWithTheSecondPieceFollowing) {
  Line({0, 0, 0}, {10, 0, 0});
  const lgl_addr other = Line({0, 20, 0}, {10, 20, 0});
  undo->AddStop();
  const std::string before = Drawing();
  mstate_result(kMenuErase);
  FnKey(9);       // partial erase from the erase command
  Click(5, 0);
  Click(7, 0);    // the far point first
  Click(3, 0);
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 3u);
  auto x = [](const EntRecord& e, bool second) { return second ? Copy(e.line.p2.x) : Copy(e.line.p1.x); };
  EXPECT_DOUBLE_EQ(x(ents[0], false), 0);
  EXPECT_DOUBLE_EQ(x(ents[0], true), 3);
  EXPECT_DOUBLE_EQ(x(ents[1], false), 7);  // linked right after the first
  EXPECT_DOUBLE_EQ(x(ents[1], true), 10);
  EXPECT_TRUE(eq_lgl_addr(ents[2].addr, other));

  Exit();  // partial erase ends, back in erase
  Exit();
  ExpectScratchSetsEmpty();

  undo->AddStop();
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
  ents = Entities();

  // One point beyond an end shortens the line from the inside point.
  EntRecord first = ents[0];
  perase_dispatch(first, point{-4, 0, 0}, point{2, 0, 0}, point{0, 0, 0});
  ents = Entities();
  ASSERT_EQ(ents.size(), 3u);
  EXPECT_DOUBLE_EQ(x(ents[0], false), 2);
  EXPECT_DOUBLE_EQ(x(ents[0], true), 3);
}

TEST_F(EraseTest, PiecesOfACutArePickedAgainInTheSameRun) {
  Line({0, 0, 0}, {10, 0, 0});
  SetSavevarSelMode(1);
  mstate_result(kMenuErase);
  FnKey(9);  // partial erase
  Click(5, 0);
  Click(3, 0);
  Click(7, 0);
  ASSERT_EQ(Entities().size(), 2u);
  // The far piece, cut again at once: (7,0)-(8,0) and (9,0)-(10,0).
  Click(8.5, 0);
  Click(8, 0);
  Click(9, 0);
  ASSERT_EQ(Entities().size(), 3u);
  Exit();  // back in erase
  // Each new piece is picked by its own middle.
  for (point at : {point{9.5, 0, 0}, point{1.5, 0, 0}, point{7.5, 0, 0}}) {
    const size_t before = Entities().size();
    Click(at.x, at.y);
    EXPECT_EQ(Entities().size(), before - 1) << at.x;
  }
  for (int n : Errors()) EXPECT_NE(n, 101);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(EraseTest, PartialEraseMarksASkippedEntityUntilItEnds) {
  Line({0, 0, 0}, {10, 0, 0});
  mstate_result(kMenuPartialErase);
  Click(5, 0);
  Exit();          // skip it
  EXPECT_EQ(ssLength(kSelSetUnused), 1);
  EXPECT_EQ(Menu(), 3);  // picking again
  Exit();
  ExpectScratchSetsEmpty();
  const std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  EXPECT_DOUBLE_EQ(Copy(ents[0].line.p2.x), 10);
}

// The arc cuts: (start, end) of the arc, the break angles and the side,
// and what remains.
struct ArcCut {
  double start, end, a1, a2, side;
  std::vector<std::pair<double, double>> result;
};

TEST_F(EraseTest, ArcCutsKeepThePartsAwayFromTheSidePoint) {
  const std::vector<ArcCut> cases = {
      {0, kPi, kPi / 4, kPi / 2, kPi / 3, {{0, kPi / 4}, {kPi / 2, kPi}}},  // split
      {0, kPi, kPi / 2, 3 * kPi / 2, kPi, {{0, kPi / 2}}},                 // the end removed
      {0, kPi, -kPi / 2, kPi / 2, 0, {{kPi / 2, kPi}}},                    // the start removed
      {0, kPi, 5 * kPi / 4, 3 * kPi / 2, 4 * kPi / 3, {{0, kPi}}},         // off the arc
  };
  for (const ArcCut& c : cases) {
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
    EntRecord e;
    EntInitDefault(e, kEntArc, 0);
    e.circle.centre = point{0, 0, 0};
    e.circle.radius = 10;
    e.circle.startang = c.start;
    e.circle.endang = c.end;
    AddEntity(e, layer.addr);
    auto at = [](double a) { return point{10 * std::cos(a), 10 * std::sin(a), 0}; };
    perase_dispatch(e, at(c.a2), at(c.a1), at(c.side));
    const std::vector<EntRecord> ents = Entities();
    ASSERT_EQ(ents.size(), c.result.size()) << c.a1 << " " << c.a2;
    for (size_t i = 0; i < ents.size(); ++i) {
      EXPECT_NEAR(Copy(ents[i].circle.startang), c.result[i].first, 1e-9) << i;
      EXPECT_NEAR(Copy(ents[i].circle.endang), c.result[i].second, 1e-9) << i;
    }
  }
}

}  // namespace
}  // namespace krvn::test
