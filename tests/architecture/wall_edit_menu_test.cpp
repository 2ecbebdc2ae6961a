// The smart wall edit menu (menu 4200) through the driver: breaking a wall,
// polylines to walls (and the locked layer that keeps the polyline), flips
// and the end data of a selection; every change one undo step over the
// whole drawing.

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "architecture/wall_edit_menu.h"
#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/upcalls.h"
#include "display/display_hooks.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "geometry/view_pixel.h"
#include "architecture/wall_command_fixture.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class WallEditMenuTest : public WallCommandTest {
 protected:
  void SetUp() override {
    WallCommandTest::SetUp();
    ObjEntDefaults.flags[5] = 8;
    InstallDisplayHooks();  // window selections test what is drawn, as the program does
    Ready();
  }
  void TearDown() override {
    SetDisplayHooks(nullptr);
    WallCommandTest::TearDown();
  }

  // A polyline of straight segments (bulges where given), z 0 to 300.
  lgl_addr Polyline(const std::vector<point>& pts, bool closed, const std::vector<double>& bulges = {}) {
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    e.pline.closed = closed ? 1 : 0;
    e.pline.z1 = 0.0;
    e.pline.z2 = 300.0;
    lgl_addr first = NilAddr(), last = NilAddr();
    for (size_t i = 0; i < pts.size(); ++i) {
      PvertRecord v;
      polyvert_init(v);
      const double b = i < bulges.size() ? bulges[i] : 0.0;
      v.pnt = pts[i];
      v.bulge = b;
      v.shape = b != 0.0 ? kPvertArc : kPvertStraight;
      polyvert_add(v, first, last);
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    AddEntity(e, layer.addr);
    Mark();
    return e.addr;
  }

  struct Piece {
    point a, b;
    double bulge;
    uint8_t data[3];  // of the first point
    uint8_t flip;
  };
  std::vector<Piece> Walls() {
    std::vector<Piece> out;
    for (EntRecord& e : Stored()) {
      auto* w = e.kind == kEntWall ? dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr)) : nullptr;
      if (!w || w->points.Count() < 2) continue;
      Piece p{};
      w->points.GetPoint(0, p.a);
      w->points.GetPoint(w->points.Count() - 1, p.b);
      p.bulge = w->PointBulge(0);
      if (w->PointData(0)) std::memcpy(p.data, w->PointData(0)->wallData, 3);
      p.flip = w->Rec.flip;
      out.push_back(p);
    }
    return out;
  }
  size_t Count(int32_t kind) {
    size_t n = 0;
    for (EntRecord& e : Stored()) n += e.kind == kind;
    return n;
  }
  void Start() { mstate_result(kMenuWallEdit); }
};

TEST_F(WallEditMenuTest, BreakingATwoPointWallGivesTwoWallsMeetingAtTheNewPoint) {
  Wall({{0, 0, 0}, {1000, 0, 0}});
  const std::string before = Drawing();
  Start();
  FnKey(1);          // break
  Click(300, 0);     // the segment
  FnKey(3);          // end code 16
  Click(600, 3);     // the break point, moved onto the wall line
  auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_NEAR(walls[0].b.x, 600, 1e-9);
  EXPECT_NEAR(walls[0].b.y, 0, 1e-9);
  EXPECT_NEAR(walls[1].a.x, 600, 1e-9);
  EXPECT_NEAR(walls[1].a.y, 0, 1e-9);
  EXPECT_NEAR(walls[1].b.x, 1000, 1e-9);
  // The new point's data: A on, B off, code 16.
  EXPECT_EQ(walls[1].data[0], 1);
  EXPECT_EQ(walls[1].data[1], 0);
  EXPECT_EQ(walls[1].data[2], 16);
  ExpectOneUndoStep(before);
}

// F3 twice turns end code 16 into 32, which the break point keeps as 32.
TEST_F(WallEditMenuTest, TheBreakPointKeepsEndCode32) {
  Wall({{0, 0, 0}, {1000, 0, 0}});
  Start();
  FnKey(1);
  Click(300, 0);
  FnKey(3);
  FnKey(3);
  Click(600, 0);
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_EQ(walls[1].data[2], 32);
}

TEST_F(WallEditMenuTest, WithJoinOffTheBreakPointIsUsedAsClicked) {
  Wall({{0, 0, 0}, {1000, 0, 0}});
  Start();
  FnKey(1);
  Click(300, 0);
  FnKey(1);  // A off
  Click(600, 3);
  auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_NEAR(walls[1].a.y, 3, 1e-9);
  EXPECT_EQ(walls[1].data[0], 0);
}

TEST_F(WallEditMenuTest, ARunOfThreePointsSplitsIntoSingleSegmentWalls) {
  const lgl_addr a = Wall({{0, 0, 0}, {500, 0, 0}, {500, 500, 0}});
  const std::string before = Drawing();
  EXPECT_TRUE(WallSplitSegments(a, true));
  Mark();
  auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_NEAR(walls[0].b.x, 500, 1e-9);
  EXPECT_NEAR(walls[1].b.y, 500, 1e-9);
  ExpectOneUndoStep(before);
  EXPECT_FALSE(WallSplitSegments(Stored().front().addr, false)) << "two points stay as they are";
}

TEST_F(WallEditMenuTest, AClosedPolylineOfFourVerticesBecomesFourWalls) {
  Polyline({{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}}, true, {0.0, 0.5});
  const std::string before = Drawing();
  Start();
  FnKey(6);
  Click(200, 0);     // the polyline
  Click(200, 50);    // inside: the side
  EXPECT_EQ(Count(kEntPolyline), 0u);
  auto walls = Walls();
  ASSERT_EQ(walls.size(), 4u);
  EXPECT_NEAR(walls[1].bulge, 0.5, 1e-12) << "the arc segment keeps its bulge";
  EXPECT_NEAR(walls[3].b.x, 0, 1e-9);
  EXPECT_NEAR(walls[3].b.y, 0, 1e-9);
  ExpectOneUndoStep(before);
}

// A polyline on a locked layer stays: the layer is tested before anything
// is erased.
TEST_F(WallEditMenuTest, APolylineOnALockedLayerIsKept) {
  Polyline({{0, 0, 0}, {400, 0, 0}}, false);
  const std::string before = Drawing();
  Start();
  FnKey(6);
  Click(200, 0);
  LyrRecord l = ReadLayer(layer.addr);
  l.lock = 1;
  lyr_put(l);
  Click(200, 50);
  EXPECT_EQ(Errors().back(), kMsgLayerLocked);
  EXPECT_EQ(Count(kEntPolyline), 1u);
  EXPECT_EQ(Count(kEntWall), 0u);
  l.lock = -1;
  lyr_put(l);
  EXPECT_EQ(Drawing(), before);
}

// F9 flips the wall picked, as one undo step; a wall that is not picked
// keeps its side. (Each wall ends its group: a pick takes a whole group.)
TEST_F(WallEditMenuTest, FlipChangesOnlyThePickedWall) {
  Wall({{0, 0, 0}, {200, 0, 0}});
  lyr_endgroup(layer.addr);
  Wall({{0, 250, 0}, {200, 250, 0}});
  lyr_endgroup(layer.addr);
  const auto before = Walls();
  ASSERT_EQ(before.size(), 2u);
  Start();
  FnKey(9);
  const std::string drawing = Drawing();
  Click(100, 0);
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_NE(walls[0].flip, before[0].flip);
  EXPECT_EQ(walls[1].flip, before[1].flip);
  ExpectOneUndoStep(drawing);
  Exit();  // back to the menu
  Exit();
}

// Shift+F1 sets the end data of the first two points of every picked wall;
// Shift+F4 turns flag A off first. One undo step.
TEST_F(WallEditMenuTest, EndDataWithFlagAOffReachesThePickedWall) {
  Wall({{0, 0, 0}, {200, 0, 0}});
  lyr_endgroup(layer.addr);
  const auto before = Walls();
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(before[0].data[0], 1);
  Start();
  FnKey(11);  // end data
  FnKey(14);  // A off
  const std::string drawing = Drawing();
  Click(100, 0);
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(walls[0].data[0], 0);
  EXPECT_EQ(walls[0].data[1], 0);
  ExpectOneUndoStep(drawing);
  Exit();
  Exit();
}

// A window over the first end only changes that end, also when drawn
// rightwards (the wall is not inside it); the third point of a longer run
// never changes; end code 32 is written as 16.
TEST_F(WallEditMenuTest, EndDataOfAWindowTakesOnlyThePointsInsideIt) {
  const lgl_addr a = Wall({{0, 0, 0}, {400, 0, 0}, {400, 400, 0}});
  lyr_endgroup(layer.addr);
  auto data = [&](int32_t i) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
    auto* w = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr));
    std::array<uint8_t, 3> d{};
    if (w && w->PointData(i)) std::memcpy(d.data(), w->PointData(i)->wallData, 3);
    return d;
  };
  const auto first = data(0), second = data(1), third = data(2);
  Start();
  FnKey(11);
  FnKey(15);  // code 32
  const std::string drawing = Drawing();
  FnKey(3);   // area
  Click(-50, -50);
  Click(50, 50);
  EXPECT_EQ((data(0)), (std::array<uint8_t, 3>{1, 0, 16}));
  EXPECT_EQ(data(1), second);
  EXPECT_EQ(data(2), third);
  EXPECT_NE(data(0), first);
  ExpectOneUndoStep(drawing);
  Exit();
  Exit();
}

}  // namespace
}  // namespace krvn::test
