// 3D Stretch through the driver, started from the 3D edit menu (F5): the
// box, the single click and the fence areas in plan and in an elevation
// view, the corner rule of plan lines, the whole-entity moves, and-copy,
// the line-end mode; each done, undone and redone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_voids.h"
#include "display/hatch_records.h"
#include "display/pipeline.h"
#include "support/geometry_expect.h"
#include "views3d/edit3d_fixture.h"
#include "views3d/edit3d_stretch.h"
#include "views3d/view_display.h"

namespace krvn::test {
namespace {

constexpr int kStretchKey = 5;

class Edit3DStretchTest : public Edit3DTest {
 protected:
  void SetUp() override {
    Edit3DTest::SetUp();
    SetSvStretch3DAndCopy(false);
    SetSvStretch3DArea(kStretch3DBox);
  }
  void TearDown() override {
    PlanView();
    Edit3DTest::TearDown();
  }
  // The view looks along world y: the screen's x is world x, its y world z.
  static void ElevationView() {
    mat4 m;
    setrotate(m, -1.5707963267948966, 0);
    SetSvViewMode(1);
    CurViewMat = m;
    CurMat = m;
    setident(CurInvMat);
    mat_invert(m, CurInvMat);
    view_install_matrices();
  }
  static void PlanView() {
    SetSvViewMode(0);
    setident(CurViewMat);
    setident(CurMat);
    setident(CurInvMat);
    view_install_matrices();
  }
  // Stretch started, the displacement given by two clicks.
  void StartWith(double x1, double y1, double x2, double y2) {
    Start(kStretchKey);
    ASSERT_TRUE(StateOnStack(kMenuStretch3D));
    Click(x1, y1);
    Click(x2, y2);
  }
  void Box(double x1, double y1, double x2, double y2) {
    Click(x1, y1);
    Click(x2, y2);
  }
  void Reset() {
    Exit();
    Exit();
    FnKey(18);
    for (EntRecord e : Stored()) ent_del(e);
  }
};

// A box around one end of a 3D line moves that end only; a box around a
// whole slab moves every vertex and its extrusion point.
TEST_F(Edit3DStretchTest, ABoxMovesTheEndInsideAndAWholeSlab) {
  const lgl_addr line = Line3D({10, 10, 0}, {50, 10, 5});
  const lgl_addr slab = Slab(100, 100, 10);
  const std::vector<point> slabBefore = Vertices(ReadEntity(slab));
  std::string before = Whole();
  StartWith(0, 0, 5, 3);
  EXPECT_POINT_NEAR(SavevarDisplacement3D(), (point{5, 3, 0}), 1e-12);
  Box(40, 0, 60, 20);
  EXPECT_POINT_NEAR(P1(ReadEntity(line)), (point{10, 10, 0}), 0);
  EXPECT_POINT_NEAR(P2(ReadEntity(line)), (point{55, 13, 5}), 1e-9);
  ExpectWholeUndoRedo(before, Whole());
  undo->AddStop();
  before = Whole();
  Box(95, 95, 115, 115);  // the area state stays: another box
  const EntRecord s = ReadEntity(slab);
  const std::vector<point> v = Vertices(s);
  for (size_t i = 0; i < v.size(); ++i)
    EXPECT_POINT_NEAR(v[i], (point{slabBefore[i].x + 5, slabBefore[i].y + 3, 0}), 1e-9);
  EXPECT_POINT_NEAR(PolyTop(s), (point{105, 103, 5}), 1e-9);
  ExpectWholeUndoRedo(before, Whole());
}

// A single click whose small box holds no end still moves the nearer end of
// the line under it.
TEST_F(Edit3DStretchTest, ASingleClickMovesTheNearerEndOfTheLineUnderIt) {
  SetSvStretch3DArea(kStretch3DPoint);
  const lgl_addr line = Line3D({0, 0, 0}, {40, 0, 2});
  const std::string before = Whole();
  StartWith(0, 0, 0, 10);
  Click(30, 0);
  EXPECT_POINT_NEAR(P1(ReadEntity(line)), (point{0, 0, 0}), 0);
  EXPECT_POINT_NEAR(P2(ReadEntity(line)), (point{40, 10, 2}), 1e-9);
  ExpectWholeUndoRedo(before, Whole());
}

// A plan line from (0, 0) to (10, 0) with z from 0 to 3, seen from the
// front: a box over the end (10, 0) from below z 0 to above z 3 moves it in
// plan only; a box around the top edge alone changes z2 only.
TEST_F(Edit3DStretchTest, APlanLineInAnElevationFollowsItsCornerRule) {
  struct Case {
    double x1, y1, x2, y2;  // the box on the screen
    point p1, p2;           // the line afterwards
  } cases[] = {
      {8, -1, 12, 4, {0, 0, 0}, {15, 0, 3}},
      {-1, 2, 11, 4, {0, 0, 0}, {10, 0, 8}},
      {-1, -1, 11, 4, {5, 0, 5}, {15, 0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    const lgl_addr line = Line2D({0, 0, 0}, {10, 0, 3});
    const std::string before = Whole();
    ElevationView();
    StartWith(0, 0, 5, 5);  // world x + 5, z + 5
    Box(c.x1, c.y1, c.x2, c.y2);
    PlanView();
    EXPECT_POINT_NEAR(P1(ReadEntity(line)), c.p1, 1e-9);
    EXPECT_POINT_NEAR(P2(ReadEntity(line)), c.p2, 1e-9);
    ExpectWholeUndoRedo(before, Whole());
    Reset();
  }
}

// A fence of three points closed by the exit key stretches what lies in
// it; a fence of two points does nothing.
TEST_F(Edit3DStretchTest, AFenceStretchesWhatLiesInItAndTwoPointsAreNoFence) {
  const lgl_addr line = Line3D({10, 10, 0}, {50, 10, 0});
  StartWith(0, 0, 0, 5);
  FnKey(3);  // F3 (classic): the fence
  EXPECT_EQ(SvStretch3DArea(), kStretch3DFence);
  Click(40, 0);
  Click(60, 0);
  Exit();  // two points: no area
  EXPECT_POINT_NEAR(P2(ReadEntity(line)), (point{50, 10, 0}), 0);
  const std::string before = Whole();
  FnKey(3);  // a new fence
  Click(40, 0);
  Click(60, 0);
  Click(50, 20);
  Exit();
  EXPECT_POINT_NEAR(P2(ReadEntity(line)), (point{50, 15, 0}), 1e-9);
  EXPECT_POINT_NEAR(P1(ReadEntity(line)), (point{10, 10, 0}), 0);
  ExpectWholeUndoRedo(before, Whole());
}

// With and-copy the source stays and one stretched copy appears, which is
// not stretched again.
TEST_F(Edit3DStretchTest, AndCopyStretchesACopyOnce) {
  const lgl_addr line = Line3D({10, 10, 0}, {50, 10, 0});
  SetSvStretch3DAndCopy(true);
  const std::string before = Whole();
  StartWith(0, 0, 5, 0);
  Box(40, 0, 70, 20);  // holds the moved end as well
  EXPECT_POINT_NEAR(P2(ReadEntity(line)), (point{50, 10, 0}), 0);
  const std::vector<EntRecord> lines = OfKind(kEntLine3D);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_POINT_NEAR(P2(lines[1]), (point{55, 10, 0}), 1e-9);
  EXPECT_EQ(ssLength(kSetMade3D), 0);
  ExpectWholeUndoRedo(before, Whole());
}

// Excluded entities stay; the line-end mode moves the picked end to the
// new point.
TEST_F(Edit3DStretchTest, ExcludedEntitiesStayAndTheLineEndModeMovesAnEnd) {
  const lgl_addr kept = Line3D({10, 10, 0}, {50, 10, 0});
  const lgl_addr moved = Line3D({10, 20, 0}, {50, 20, 0});
  Prefs.New3DMenus = true;
  StartWith(0, 0, 5, 0);
  FnKey(7);  // F7 (new layout): the exclusion selection
  Window(5, 5, 55, 15);
  Exit();
  Box(40, 0, 60, 30);
  EXPECT_POINT_NEAR(P2(ReadEntity(kept)), (point{50, 10, 0}), 0);
  EXPECT_POINT_NEAR(P2(ReadEntity(moved)), (point{55, 20, 0}), 1e-9);
  FnKey(7);  // exclusion off
  FnKey(8);  // F8: a new displacement
  FnKey(1);  // F1: the line-end mode
  undo->AddStop();
  const std::string before = Whole();
  Click(12, 10);  // near the first end of the kept line
  Click(0, -5);
  EXPECT_POINT_NEAR(P1(ReadEntity(kept)), (point{0, -5, 0}), 1e-9);
  EXPECT_POINT_NEAR(P2(ReadEntity(kept)), (point{50, 10, 0}), 0);
  ExpectWholeUndoRedo(before, Whole());
}

// A slab whose void has a vertex in the box gets that vertex moved, though
// no vertex of its outline lies inside.
TEST_F(Edit3DStretchTest, AVoidVertexInsideMovesWithoutTheOutline) {
  const lgl_addr slab = Slab(0, 0, 40);
  EntRecord owner = ReadEntity(slab);
  EntRecord v;
  void_init(owner, v);
  v.poly.nverts = 4;
  const point corners[4] = {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}};
  for (int i = 0; i < 4; ++i) SetPolyVert(v, i, corners[i]);
  ASSERT_TRUE(void_add(owner, v));
  const std::vector<point> outline = Vertices(ReadEntity(slab));
  const std::string before = Whole();
  StartWith(0, 0, 2, 3);
  Box(18, 18, 22, 22);
  const std::vector<point> now = Vertices(ReadEntity(slab));
  ASSERT_EQ(now.size(), outline.size());
  for (size_t i = 0; i < now.size(); ++i) EXPECT_POINT_NEAR(now[i], outline[i], 0);
  EntRecord after;
  ASSERT_TRUE(void_read(after, ReadEntity(slab).poly.voidfirst, &space));
  EXPECT_POINT_NEAR(PolyVert(after, 2), (point{22, 23, 0}), 1e-9);
  EXPECT_POINT_NEAR(PolyVert(after, 0), (point{10, 10, 0}), 0);
  ExpectWholeUndoRedo(before, Whole());
}

// A hatched polygon whose origin follows its entity keeps the origin on the
// vertex that carried it; without the follow bit the origin stays.
TEST_F(Edit3DStretchTest, AHatchOriginInsideMovesOnlyWhenItFollowsItsEntity) {
  struct Case {
    uint8_t follow;
    point origin;
  } cases[] = {{2, {42, 43, 0}}, {0, {40, 40, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(+c.follow);
    EntRecord e;
    EntInitDefault(e, kEntPolygon, 0);
    e.poly.nverts = 4;
    e.poly.closed = 1;
    const point v[4] = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}};
    for (int i = 0; i < 4; ++i) SetPolyVert(e, i, v[i]);
    AddEntity(e, layer.addr);
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, "ANSI31");
    h.origin = point{40, 40, 0};
    WriteEntHatch(e, h, c.follow, false);
    e = ReadEntity(e.addr);
    e.hatched = 1;
    ASSERT_TRUE(ent_update(e));
    const std::string before = Whole();
    StartWith(0, 0, 2, 3);
    Box(35, 35, 45, 45);
    const EntRecord after = ReadEntity(e.addr);
    EXPECT_POINT_NEAR(PolyVert(after, 2), (point{42, 43, 0}), 1e-9);
    HatchRec got;
    ASSERT_TRUE(GetEntHatchDef(after, got));
    EXPECT_POINT_NEAR(point{got.origin}, c.origin, 1e-9);
    ExpectWholeUndoRedo(before, Whole());
    Reset();
  }
}

// The rules alone: a cylinder seen along its axis with the box around its
// top gets taller and keeps its base; nearly parallel axes do not count as
// one.
TEST_F(Edit3DStretchTest, ACylinderSeenAlongItsAxisChangesItsHeightByItsTop) {
  EntRecord e;
  EntInitDefault(e, kEntCylinder, 0);
  e.cyl.divs = 24;
  e.cyl.radius = 5;
  e.cyl.height = 10;
  e.cyl.endang = 2 * 3.141592653589793;
  mat4 m;
  settran(m, 0, 0, 0);
  e.matrix = m;
  AddEntity(e, layer.addr);
  ElevationView();
  Stretch3DRun run;
  run.kind = kStretch3DBox;
  run.lo = point{-1, 8, 0};
  run.hi = point{1, 12, 0};
  settran(run.M, 0, 0, 4);
  mat4 plan;
  setident(plan);
  run.plane = plan;
  Stretch3DPrepare(run);
  EntRecord c = ReadEntity(e.addr);
  ASSERT_TRUE(stretch_touches(run, c));
  stretch_entity(run, c);
  const EntRecord after = ReadEntity(e.addr);
  EXPECT_DOUBLE_EQ(+after.cyl.height, 14);
  EXPECT_EQ(run.count, 1);
  // Unit axes a hair apart in one component are not the same axis.
  mat4 tilted;
  setrotate(tilted, 1e-6, 0);
  EXPECT_FALSE(Stretch3DAxesAgree(plan, tilted));
  EXPECT_TRUE(Stretch3DAxesAgree(plan, plan));
}

}  // namespace
}  // namespace krvn::test
