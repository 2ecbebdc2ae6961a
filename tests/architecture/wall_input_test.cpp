// Smart walls drawn in menu 11 through the driver, the way a user draws
// them: clicks, a side pick, the exit key; then Undo and Redo.

#include <cstring>
#include <vector>

#include "architecture/wall_edges.h"
#include "architecture/wall_input.h"
#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
#include "commands/pick_state.h"
#include "draw2d/root_lines.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class WallInputTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallArchitecture();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    SetSavevarWallStyle(msg_get(4734));
    SetSavevarWallsOn(1);
    SetSavevarSmartWalls(true);
    // The reference line of the style is its first line.
    std::string name = SavevarWallStyle();
    auto* style = dynamic_cast<TWallStyleObj*>(SpaceStyleLists(&space)->Walls().GetStyle(name));
    ASSERT_NE(style, nullptr);
    style->SetWallSide(0);
    // New wall points join, uncapped, end code 8, as in a new drawing.
    ObjEntDefaults.flags[0] = 1;
    ObjEntDefaults.flags[1] = 0;
    ObjEntDefaults.flags[5] = 8;
    Ready();
    undo->AddStop();
  }

  struct WallView {
    std::vector<uint8_t> stream;
    TKVWalls* obj;
  };
  // Every stored wall with its object's stream, in chain order.
  std::vector<WallView> Walls() {
    std::vector<WallView> out;
    for (EntRecord& e : Stored()) {
      if (e.kind != kEntWall) continue;
      auto* w = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr));
      EXPECT_NE(w, nullptr);
      if (w) out.push_back({w->StreamToBuffer(), w});
    }
    return out;
  }
  static std::vector<std::vector<uint8_t>> Streams(const std::vector<WallView>& v) {
    std::vector<std::vector<uint8_t>> out;
    for (const WallView& w : v) out.push_back(w.stream);
    return out;
  }
  static bool Joined(const WallView& a, const WallView& b) {
    for (const auto& e : a.obj->Edges)
      for (const TArchEdge* f : e->Links)
        if (f->Owner == b.obj) return true;
    return false;
  }
};

TEST_F(WallInputTest, ThreeClicksAndASidePickStoreTwoJoinedWallsEachOneUndoStep) {
  EXPECT_EQ(Menu(), kMenuPick);
  Click(50, 50);
  Click(250, 50);
  EXPECT_TRUE(Walls().empty()) << "the first wall waits for its side";
  Click(150, 120);  // left of the segment
  const auto one = Walls();
  ASSERT_EQ(one.size(), 1u);
  Click(250, 250);
  Exit();
  const auto two = Walls();
  ASSERT_EQ(two.size(), 2u);
  for (const WallView& w : two) {
    EXPECT_EQ(w.obj->points.Count(), 2);
    EXPECT_EQ(w.obj->Rec.drawnLeft, 1);
    EXPECT_EQ(w.obj->Rec.flip, 0);
    EXPECT_EQ(w.obj->Height(), 96.0);
  }
  point a, b;
  two[1].obj->points.GetPoint(0, a);
  two[0].obj->points.GetPoint(1, b);
  EXPECT_TRUE(samepnt2(a, b, 1e-9)) << "the second wall starts where the first ends";
  EXPECT_TRUE(Joined(two[0], two[1]));
  EXPECT_TRUE(Errors().empty());

  UndoSetStopPoint(undo.get());
  undo->UndoStep();
  EXPECT_EQ(Streams(Walls()), Streams(one));
  undo->UndoStep();
  EXPECT_TRUE(Walls().empty());
  undo->RedoStep();
  undo->RedoStep();
  const auto again = Walls();
  EXPECT_EQ(Streams(again), Streams(two));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(Joined(again[0], again[1])) << "redone walls join again";
  EXPECT_EQ(undo->stepName, msg_get(kMsgStepWall));
}

TEST_F(WallInputTest, ASidePickToTheRightFlipsTheWall) {
  Click(50, 50);
  Click(250, 50);
  Click(150, 10);
  const auto w = Walls();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].obj->Rec.drawnLeft, 0);
  EXPECT_EQ(w[0].obj->Rec.flip, 1);
}

TEST_F(WallInputTest, ClicksOnTheRunsLastPointAreIgnored) {
  Click(50, 50);
  Click(50, 50);  // the first point again
  Click(250, 50);
  Click(150, 120);
  Click(250, 50);  // the start of the next wall
  EXPECT_EQ(Walls().size(), 1u);
}

TEST_F(WallInputTest, ALockedLayerOrAViewThatIsNotPlanStoresNothing) {
  lyr_lock(layer.addr, true);
  Click(50, 50);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgLayerLocked});
  Click(250, 50);
  EXPECT_TRUE(Walls().empty());
  lyr_lock(layer.addr, false);

  sink.writes.clear();
  SetSvViewMode(1);
  Click(50, 50);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgNotInThisView});
  SetSvViewMode(0);
  EXPECT_TRUE(Walls().empty());
}

// Turning smart walls off while a run waits ends the state; the walls
// whose ends were given stay stored, nothing is half stored.
TEST_F(WallInputTest, SwitchingTheWallsOffEndsTheRunWithItsWallsStored) {
  Click(50, 50);
  Click(250, 50);
  Click(150, 120);
  Click(250, 250);
  SetSavevarSmartWalls(false);
  Click(50, 250);
  const auto w = Walls();
  EXPECT_EQ(w.size(), 2u);
  for (const WallView& v : w) EXPECT_EQ(v.obj->points.Count(), 2);
}

// New wall points take their data from the drawing's object settings: the
// first wall's ends at the clicks that gave them, later points at theirs.
TEST_F(WallInputTest, NewPointsTakeTheObjectSettingsOfTheirClick) {
  struct Case {
    uint8_t join, tee, code;
  };
  auto set = [](const Case& c) {
    ObjEntDefaults.flags[0] = c.join;
    ObjEntDefaults.flags[1] = c.tee;
    ObjEntDefaults.flags[5] = c.code;
  };
  auto data = [](TKVWalls* w, int32_t i) {
    std::vector<int> d(3, -1);
    if (w && w->PointData(i))
      for (int k = 0; k < 3; ++k) d[k] = w->PointData(i)->wallData[k];
    return d;
  };
  set({0, 1, 16});
  Click(50, 50);
  set({1, 0, 32});
  Click(250, 50);
  set({1, 1, 8});  // the side pick takes nothing
  Click(150, 120);
  set({0, 0, 16});
  Click(250, 250);
  const auto w = Walls();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(data(w[0].obj, 0), (std::vector<int>{0, 1, 16}));
  EXPECT_EQ(data(w[0].obj, 1), (std::vector<int>{1, 0, 32}));
  EXPECT_EQ(data(w[1].obj, 1), (std::vector<int>{0, 0, 16}));
  Exit();
  // The run's end puts back the join and cap defaults shown with the
  // prompt for its first point.
  EXPECT_EQ(int{ObjEntDefaults.flags[0]}, 1);
  EXPECT_EQ(int{ObjEntDefaults.flags[1]}, 0);
  set({1, 0, 8});
}

}  // namespace
}  // namespace krvn::test
