// The door-swing command (menu 394) through the driver: what each kind of
// door draws, the geometry of a single swing, the centre pick, the kind and
// swing menus, the wall search without a wall, each door one undo step and
// the top height given back.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "architecture/door_swing.h"
#include "architecture/door_swing_settings.h"
#include "architecture/opening_settings.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Counts {
  int lines = 0, arcs = 0, points = 0;
  bool operator==(const Counts& o) const { return lines == o.lines && arcs == o.arcs && points == o.points; }
};
std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << "{lines " << c.lines << ", arcs " << c.arcs << ", points " << c.points << "}";
}

using Shape = std::tuple<int, double, double, double, double, double, double>;

class DoorSwingTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(3000.0);
    SetSavevarWallWidth(144.0);
    SetSvPickOpeningByEdges(true);
    SetSvOpeningCentrePoint(false);
    SetSvCutWallWithOpening(true);
    SetSvOpeningWallLayerSearch(false);
    SetSvDoorSwingWallSearch(false);
    SetSvDoorSwingJambs(false);
    SetSvDoorSwingKind(kSwingSingle);
    SetSvDoorSwingAngle(kPi / 2);
    SetSvDoorSwingThickness(48.0);
    SetSvDoorSwingHeight(2560.0);
    SetSvDoorSwingArcStyle(2);
    SetSvDoorSwingCurrentColour(true);
    SetSvDoorSwingColour(1);
    undo->AddStop();
    UndoSetStopPoint(undo.get());
  }

  void Start() { mstate_result(kMenuDoorSwing); }

  // A door of the current kind from (100, 100) to (300, 100), opening to
  // the +y side.
  void PlaceDoor() {
    Click(100, 100);
    Click(300, 100);
    if (SvDoorSwingKind() <= kSwingBifold) Click(200, 150);
    Click(200, 150);
  }

  static Counts Count() {
    Counts c;
    for (const EntRecord& e : Stored()) {
      c.lines += e.kind == kEntLine;
      c.arcs += e.kind == kEntArc;
      c.points += e.kind == kEntPoint;
    }
    return c;
  }

  // The stored lines and arcs by their geometry, rounded to 1e-6.
  static std::vector<Shape> Shapes() {
    auto r = [](double v) { return std::round(v * 1e6) / 1e6; };
    std::vector<Shape> out;
    for (const EntRecord& e : Stored()) {
      if (e.kind == kEntLine) {
        const point a = e.line.p1, b = e.line.p2;
        out.emplace_back(1, r(a.x), r(a.y), r(a.z), r(b.x), r(b.y), r(b.z));
      } else if (e.kind == kEntArc) {
        const point c = e.circle.centre;
        out.emplace_back(4, r(c.x), r(c.y), r(e.circle.radius), r(e.circle.startang), r(e.circle.endang),
                         r(e.circle.z1));
      } else {
        out.emplace_back(e.kind, 0, 0, 0, 0, 0, 0);
      }
    }
    return out;
  }
};

TEST_F(DoorSwingTest, EachKindDrawsItsLeavesAndSwings) {
  struct Case {
    int32_t kind;
    bool marker;
    Counts expected;
  };
  const Case cases[] = {
      {kSwingSingle, false, {4, 1, 0}},   {kSwingDouble, false, {8, 2, 0}}, {kSwingBifold, false, {16, 0, 0}},
      {kSwingBypass, false, {7, 0, 0}},   {kSwingPocket, false, {4, 0, 0}}, {kSwingOverhead, false, {7, 0, 0}},
      {kSwingSingle, true, {4, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (EntRecord& e : Stored()) ent_del(e);
    SetSvDoorSwingKind(c.kind);
    SetSvOpeningCentrePoint(c.marker);
    const int32_t idle = Depth();
    Start();
    PlaceDoor();
    EXPECT_EQ(Count(), c.expected);
    EXPECT_GT(Depth(), idle) << "the command waits for the next door";
    Exit();
    EXPECT_EQ(Depth(), idle);
  }
}

TEST_F(DoorSwingTest, ASingleSwingOpensTowardsTheSidePick) {
  SetSvDoorSwingCurrentColour(false);
  SetSvDoorSwingColour(5);
  StateRec.props.color = 3;
  Start();
  PlaceDoor();
  const std::vector<EntRecord> all = Stored();
  ASSERT_EQ(all.size(), 5u);
  // The swing: about the hinge, the opening's width, from the wall to the
  // open leaf, in the swing colour; everything with pen 4.
  const EntRecord& arc = all[0];
  ASSERT_EQ(arc.kind, kEntArc);
  EXPECT_NEAR(arc.circle.centre.x, 100, 1e-9);
  EXPECT_NEAR(arc.circle.centre.y, 100, 1e-9);
  EXPECT_NEAR(arc.circle.radius, 200, 1e-9);
  EXPECT_NEAR(arc.circle.startang, 0, 1e-9);
  EXPECT_NEAR(arc.circle.endang, kPi / 2, 1e-9);
  EXPECT_EQ(Copy(arc.color), 5);
  // The open leaf from the hinge, its thickness towards the closed side,
  // from the base to the top height.
  const EntRecord& leaf = all[1];
  ASSERT_EQ(leaf.kind, kEntLine);
  EXPECT_NEAR(leaf.line.p2.x, 100, 1e-9);
  EXPECT_NEAR(leaf.line.p2.y, 300, 1e-9);
  EXPECT_NEAR(leaf.line.p1.z, 0, 1e-9);
  EXPECT_NEAR(leaf.line.p2.z, 2560, 1e-9);
  EXPECT_NEAR(all[2].line.p2.x, 148, 1e-9);
  EXPECT_EQ(Copy(leaf.color), 3);
  for (const EntRecord& e : all) EXPECT_EQ(e.pen, 4);
}

TEST_F(DoorSwingTest, AngleZeroDrawsOnlyTheLeafAndAnUncutWallIsClosed) {
  SetSvDoorSwingAngle(0.0);
  Start();
  PlaceDoor();
  EXPECT_EQ(Count(), (Counts{4, 0, 0}));
  const point hinge = Stored()[0].line.p1, end = Stored()[0].line.p2;
  EXPECT_NEAR(hinge.x, 100, 1e-9);
  EXPECT_NEAR(end.x, 300, 1e-9) << "the leaf lies along the opening";
  EXPECT_NEAR(end.y, 100, 1e-9);
  SetSvCutWallWithOpening(false);
  PlaceDoor();
  EXPECT_EQ(Count(), (Counts{9, 0, 0})) << "one more line closes the opening";
}

TEST_F(DoorSwingTest, CentreModeMirrorsTheFirstPick) {
  SetSvPickOpeningByEdges(false);
  Start();
  Click(200, 100);  // the centre
  Click(300, 100);
  Click(200, 150);
  Click(200, 150);
  const EntRecord arc = Stored()[0];
  ASSERT_EQ(arc.kind, kEntArc);
  EXPECT_NEAR(arc.circle.centre.x, 100, 1e-9);
  EXPECT_NEAR(arc.circle.radius, 200, 1e-9);
}

TEST_F(DoorSwingTest, BifoldAnglesAreLimitedToAQuarterTurn) {
  SetSvDoorSwingKind(kSwingBifold);
  Start();
  SetSvDoorSwingAngle(kPi / 2);
  PlaceDoor();
  const auto quarter = Shapes();
  for (EntRecord& e : Stored()) ent_del(e);
  SetSvDoorSwingAngle(2.5);
  PlaceDoor();
  EXPECT_EQ(Shapes(), quarter);
  for (EntRecord& e : Stored()) ent_del(e);
  SetSvDoorSwingAngle(-1.0);
  PlaceDoor();
  const auto shut = Shapes();
  for (EntRecord& e : Stored()) ent_del(e);
  SetSvDoorSwingAngle(0.0);
  PlaceDoor();
  EXPECT_EQ(Shapes(), shut);
}

TEST_F(DoorSwingTest, EachDoorIsOneUndoStepAndTheTopHeightComesBack) {
  const auto before = Shapes();
  const int32_t idle = Depth();
  Start();
  PlaceDoor();
  const auto after = Shapes();
  ASSERT_NE(after, before);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 3000.0) << "waiting for the first pick";
  Click(100, 100);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 2560.0);
  Exit();  // back to the first pick
  EXPECT_GT(Depth(), idle);
  Exit();
  EXPECT_EQ(Depth(), idle);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 3000.0);

  undo->UndoStep();
  EXPECT_EQ(Shapes(), before);
  undo->RedoStep();
  EXPECT_EQ(Shapes(), after);
}

TEST_F(DoorSwingTest, AWallSearchThatFindsNoWallDrawsNothing) {
  SetSvDoorSwingWallSearch(true);
  const int32_t idle = Depth();
  Start();
  Click(100, 100);
  Click(300, 100);
  Click(200, 150);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgSwingNoWall});
  EXPECT_EQ(Count(), Counts{});
  EXPECT_GT(Depth(), idle);
}

// A wall of two lines (wall code 5) from (0, 100) to (1000, 100), 144 thick.
TEST_F(DoorSwingTest, AWallSearchCutsTheLineWallAndTheDoorGoesIntoTheGap) {
  for (double y : {100.0, 244.0}) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = point{0, y, 0};
    e.line.p2 = point{1000, y, 0};
    EntProps p = StateRec.props;
    p.pen = 5;
    ASSERT_TRUE(ent_add2lyr(e, p, SavevarCurrentLayer()));
  }
  undo->AddStop();
  const auto before = Shapes();
  SetSvDoorSwingWallSearch(true);
  Start();
  Click(100, 100);
  Click(300, 100);
  Click(200, 50);  // the leaf opens away from the wall
  Click(200, 50);
  EXPECT_TRUE(Errors().empty());
  Exit();
  // Four wall pieces, two jambs, the leaf's four lines and its swing.
  EXPECT_EQ(Count(), (Counts{10, 1, 0}));
  int gapLines = 0;
  for (const EntRecord& e : Stored()) {
    if (e.kind != kEntLine || e.pen != 5) continue;
    const point a = e.line.p1, b = e.line.p2;
    if (a.y != b.y || (a.y != 100 && a.y != 244)) continue;
    const double ax = a.x, bx = b.x;
    if (std::min(ax, bx) < 300 - 1e-9 && std::max(ax, bx) > 100 + 1e-9) ++gapLines;
  }
  EXPECT_EQ(gapLines, 0) << "no wall line runs through the opening";
  undo->AddStop();
  const auto after = Shapes();
  int steps = 0;
  for (; steps < 4 && Shapes() != before; ++steps) undo->UndoStep();
  EXPECT_EQ(Shapes(), before);
  for (int i = 0; i < steps; ++i) undo->RedoStep();
  EXPECT_EQ(Shapes(), after);
  EXPECT_EQ(steps, 2) << "the cut and the door";
}

TEST_F(DoorSwingTest, KindAndSwingMenus) {
  Start();
  FnKey(13);  // Shift+F3: the kinds
  FnKey(5);
  EXPECT_EQ(SvDoorSwingKind(), kSwingPocket);
  FnKey(17);  // Shift+F7: the swing
  FnKey(2);
  EXPECT_EQ(SvDoorSwingArcStyle(), 1);
  FnKey(5);
  EXPECT_FALSE(SvDoorSwingCurrentColour());
  Exit();
  // Back at the first pick: a pocket door needs no side pick.
  SetSvDoorSwingKind(kSwingSingle);
  PlaceDoor();
  const std::vector<EntRecord> all = Stored();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].kind, kEntLine) << "the swing as a line";
  EXPECT_NEAR(all[0].line.p1.x, 300, 1e-9);
  EXPECT_NEAR(all[0].line.p2.z, 0, 1e-9) << "a flat line";
}

}  // namespace
}  // namespace krvn::test
