// The wall cut-out (menu 4032) through the driver: the cuts at a wall's
// first point, in the middle of a segment and over a whole segment, the
// refusals, the cut asked by menu 391 with its two points; every cut one
// undo step over the whole drawing.

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "architecture/cutout.h"
#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/streams.h"
#include "database/object_registry.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "geometry/view_pixel.h"
#include "architecture/wall_command_fixture.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class CutOutTest : public WallCommandTest {
 protected:
  void SetUp() override {
    WallCommandTest::SetUp();
    InstallCutOuts();
    SetSavevarCutoutOwnLayer(false);
    SetWallEndFlag(true);
    Ready();
  }

  struct Piece {
    std::vector<point> pts;
    std::vector<int> endB;  // the cap flag of each point
  };
  std::vector<Piece> Walls() {
    std::vector<Piece> out;
    for (EntRecord& e : Stored()) {
      auto* w = e.kind == kEntWall ? dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr)) : nullptr;
      if (!w) continue;
      Piece p;
      for (int32_t i = 0; i < w->points.Count(); ++i) {
        point q;
        w->points.GetPoint(i, q);
        p.pts.push_back(q);
        p.endB.push_back(w->PointData(i) ? w->PointData(i)->wallData[1] : -1);
      }
      out.push_back(p);
    }
    return out;
  }
  void Start() { mstate_result(kMenuCutOut); }

};

void ExpectPoint(point p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST_F(CutOutTest, ACutFromTheFirstPointLeavesOneWallFromTheSecondCutPoint) {
  Wall({{0, 0, 0}, {1000, 0, 0}});
  const std::string before = Drawing();
  Start();
  Click(0, 0);
  Click(300, 0);
  EXPECT_TRUE(Errors().empty());
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 1u);
  ASSERT_EQ(walls[0].pts.size(), 2u);
  ExpectPoint(walls[0].pts[0], 300, 0);
  ExpectPoint(walls[0].pts[1], 1000, 0);
  EXPECT_EQ(walls[0].endB[0], 1) << "the new free end takes the end flag";
  ExpectOneUndoStep(before);
}

TEST_F(CutOutTest, ACutInsideASegmentLeavesTwoWallsEndingAtTheCutPoints) {
  Wall({{0, 0, 0}, {1000, 0, 0}});
  const std::string before = Drawing();
  SetWallEndFlag(false);
  Start();
  Click(600, 10);  // beside the control line, within the wall
  Click(400, -10);
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  // The piece beyond the cut is stored first.
  ExpectPoint(walls[0].pts[0], 600, 0);
  ExpectPoint(walls[0].pts[1], 1000, 0);
  ExpectPoint(walls[1].pts[0], 0, 0);
  ExpectPoint(walls[1].pts[1], 400, 0);
  EXPECT_EQ(walls[0].endB[0], 0);
  EXPECT_EQ(walls[1].endB[1], 0);
  ExpectOneUndoStep(before);
}

TEST_F(CutOutTest, ACutOverAWholeMiddleSegmentEndsTheWallsAtItsEnds) {
  Wall({{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}});
  const std::string before = Drawing();
  Start();
  Click(400, 0);
  Click(400, 400);
  EXPECT_TRUE(Errors().empty());
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  ASSERT_EQ(walls[0].pts.size(), 2u);
  ExpectPoint(walls[0].pts[0], 400, 400);
  ExpectPoint(walls[0].pts[1], 0, 400);
  ASSERT_EQ(walls[1].pts.size(), 2u);
  ExpectPoint(walls[1].pts[0], 0, 0);
  ExpectPoint(walls[1].pts[1], 400, 0);
  ExpectOneUndoStep(before);
}

// A cut in a curved wall: both new ends lie on the arc, and each piece keeps
// its part of the arc (the same centre and radius, the same direction).
TEST_F(CutOutTest, ACutInACurvedWallLeavesPiecesOnTheArc) {
  const double bulge = 0.1;
  {
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(point{0, 0, 0}, true, 8, false, true);
    made.AddPointEx(point{1000, 0, 0}, true, 8, false, true);
    made.SetPointBulge(0, bulge);
    made.SetHeight(2500.0);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    Mark();
  }
  point c;
  double r = 0, a0 = 0, a1 = 0;
  bool ccw = false;
  bulgearc_calc(point{0, 0, 0}, point{1000, 0, 0}, bulge, c, r, a0, a1, ccw);
  const std::string before = Drawing();
  Start();
  Click(600, -20);  // beside the arc, not on it
  Click(300, -60);
  EXPECT_TRUE(Errors().empty());
  std::vector<TKVWalls*> pieces;
  for (EntRecord& e : Stored())
    if (auto* w = e.kind == kEntWall ? dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr)) : nullptr)
      pieces.push_back(w);
  ASSERT_EQ(pieces.size(), 2u);
  for (TKVWalls* w : pieces) {
    ASSERT_EQ(w->points.Count(), 2);
    point p, q, pc;
    w->points.GetPoint(0, p);
    w->points.GetPoint(1, q);
    EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), r, 1e-6);
    EXPECT_NEAR(std::hypot(q.x - c.x, q.y - c.y), r, 1e-6);
    const double b = w->PointBulge(0);
    EXPECT_GT(b, 0.0) << "the piece runs the way the wall ran";
    double pr = 0;
    bool pccw = false;
    bulgearc_calc(p, q, b, pc, pr, a0, a1, pccw);
    EXPECT_NEAR(pr, r, 1e-6);
    EXPECT_NEAR(pc.x, c.x, 1e-6);
    EXPECT_NEAR(pc.y, c.y, 1e-6);
  }
  // The piece beyond the cut is stored first; the cut points keep their
  // order along the arc.
  point farStart, nearEnd;
  pieces[0]->points.GetPoint(0, farStart);
  pieces[1]->points.GetPoint(1, nearEnd);
  EXPECT_NEAR(farStart.x, c.x + r * (600 - c.x) / std::hypot(600 - c.x, -20 - c.y), 1e-6);
  EXPECT_NEAR(nearEnd.x, c.x + r * (300 - c.x) / std::hypot(300 - c.x, -60 - c.y), 1e-6);
  ExpectOneUndoStep(before);
}

// Each refusal names its message and leaves the drawing as it was.
TEST_F(CutOutTest, RefusalsLeaveTheWallUnchanged) {
  const lgl_addr wall = Wall({{0, 0, 0}, {400, 0, 0}, {400, 2000, 0}});
  const std::string before = Drawing();
  struct Case {
    point a, b;
    int32_t error;
  };
  const Case cases[] = {
      {{200, 0, 0}, {200, 0, 0}, kMsgCutOutSamePoint},
      {{200, 0, 0}, {400, 1000, 0}, kMsgCutOutTwoSegments},
      {{-500, 1000, 0}, {0, 0, 0}, kMsgCutOutNoWall},
  };
  Start();
  for (const Case& c : cases) {
    sink.writes.clear();
    Click(c.a.x, c.a.y);
    Click(c.b.x, c.b.y);
    EXPECT_EQ(Errors().front(), c.error);
    EXPECT_EQ(Drawing(), before);
    if (c.error == kMsgCutOutNoWall) Exit();  // the second click took a first point
  }
  // The wall's layer locked after the first point.
  sink.writes.clear();
  Click(100, 0);
  LyrRecord l = ReadLayer(layer.addr);
  l.lock = 1;
  lyr_put(l);
  Click(300, 0);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgLayerLocked});
  EXPECT_EQ(Drawing(), before);
  l.lock = -1;
  lyr_put(l);
  Exit();  // the refused point leaves the second point asked: start again
  // The wall gone between the two points.
  Click(100, 0);
  EntRecord e = ReadEntity(wall);
  ent_del(e);
  sink.writes.clear();
  Click(300, 0);
  EXPECT_EQ(Errors(), std::vector<int>{kMsgCutOutWallUnreadable});
}

// A store that fails takes back what it stored: the wall stays whole. The
// layer is locked as the pieces are about to be stored.
TEST_F(CutOutTest, AFailedStoreLeavesTheRunWhole) {
  const lgl_addr wall = Wall({{0, 0, 0}, {1000, 0, 0}});
  const std::string before = Drawing();
  LyrRecord l = ReadLayer(layer.addr);
  l.lock = 1;
  lyr_put(l);
  EXPECT_FALSE(CutWall(wall, point{300, 0, 0}, point{600, 0, 0}, 0));
  l.lock = -1;
  lyr_put(l);
  EXPECT_EQ(Drawing(), before);
  ASSERT_EQ(Walls().size(), 1u);
  ExpectPoint(Walls()[0].pts[1], 1000, 0);
}

// Menu 391 hands over its record: the two points come from it, the cut is
// made without a pick, the placement goes back and the command ends.
TEST_F(CutOutTest, TheCutAskedByTheWallOpeningStateUsesItsPoints) {
  Wall({{0, 0, 0}, {1000, 0, 0}});
  const int32_t idle = Depth();
  point p1{200, 0, 0}, p2{500, 0, 0}, p3{}, p4{}, p5{};
  uint8_t f1 = 0, f2 = 0;
  WallCutRequest rec{};
  rec.p1 = &p1;
  rec.p2 = &p2;
  rec.p3 = &p3;
  rec.p4 = &p4;
  rec.p5 = &p5;
  rec.p6 = &f1;
  rec.p8 = &f2;
  std::memset(rec.reserved, 0x55, sizeof rec.reserved);
  Script(391, 8, [&](uint8_t action, void*, void*) {
    if (action == 0) {
      SetArgs(&rec);
      return kMenuCutOut;
    }
    return 0;
  });
  mstate_result(391);
  EXPECT_EQ(Depth(), idle) << "both states ended";
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_EQ(f2, 1);
  lgl_addr nil;
  std::memcpy(&nil, rec.reserved + 5 * sizeof nil, sizeof nil);
  EXPECT_TRUE(isnil(nil));
  // The first line's start and end lie at the cut points, across the wall
  // from the last line's.
  EXPECT_NEAR(p1.x, 200, 1e-9);
  EXPECT_NEAR(p2.x, 500, 1e-9);
  EXPECT_NEAR(p5.x, 500, 1e-9);
  EXPECT_GT(std::fabs(p1.y - p5.y), 1.0);
  // The far corner at the first point is the start on the last line.
  EXPECT_NEAR(p4.x, 200, 1e-9);
  EXPECT_NEAR(p4.y, p5.y, 1e-9);
}

TEST_F(CutOutTest, TheCutOutClassIsBoundAndKeepsItsHeight) {
  const TKVEntClassRegObj* row = EntClassForKind(EntClassRegistry(), kEntCutOut);
  ASSERT_NE(row, nullptr);
  std::unique_ptr<TKVEntityObj> made = EntClassCreate(*row, nullptr);
  auto* cut = dynamic_cast<TKVCutOut*>(made.get());
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->Rec.cutWalls, 1);
  EXPECT_EQ(cut->Rec.wallHosted, 1);
  EXPECT_EQ(cut->Rec.centred, 0);
  // The height follows the wall the first point finds.
  Wall({{0, 0, 0}, {1000, 0, 0}});
  Start();
  Click(100, 0);
  TKVCutOut* live = nullptr;
  for (ObjectId id = 1; id < 20000 && !live; ++id) {
    auto* c = dynamic_cast<TKVCutOut*>(ObjectFromId(id));
    if (c && c != cut && c->points.Count() == 1) live = c;
  }
  ASSERT_NE(live, nullptr) << "the command's cut-out holds the first point";
  EXPECT_EQ(live->OpeningHeight(), 2500.0);
  cut->Height = 1234.5;
  TKVCutOut other(nullptr, kEntCutOut);
  const std::vector<uint8_t> bytes = cut->StreamToBuffer();
  auto stream = MemStreamFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), false, 1);
  StreamListRead(other.streamList, *stream);
  EXPECT_EQ(other.Height, 1234.5);
}

}  // namespace
}  // namespace krvn::test
