// The wall clean-up commands: the wall-corner geometry, the cross-, L- and
// T-intersections, welding and the gap closing, run through the command
// driver on a drawing in plan view at a pixel size of 0.1, with ordinary
// wall lines (pen 5) and smart walls.
#include "edit2d/wall_cleanup_fixture.h"

namespace krvn::test {
namespace {


TEST(WallCornerGeometry, PlaneRoutines) {
  point foot{7, 7, 3};
  EXPECT_DOUBLE_EQ(line_foot_distsq({0, 0, 0}, {10, 0, 0}, {4, 3, 0}, foot), 9.0);
  EXPECT_POINT_NEAR(foot, (point{4, 0, 3}), 1e-12);
  foot = point{7, 7, 3};
  // A line of no length: the distance to its point, the foot untouched.
  EXPECT_DOUBLE_EQ(line_foot_distsq({1, 1, 0}, {1, 1, 0}, {4, 5, 0}, foot), 25.0);
  EXPECT_POINT_NEAR(foot, (point{7, 7, 3}), 0);

  point out{0, 0, 9};
  EXPECT_NEAR(pnt_toward({0, 0, 0}, {0, 10, 0}, out, 4), 6.0, 1e-12);
  EXPECT_POINT_NEAR(out, (point{0, 4, 9}), 1e-12);

  const struct {
    double a, start, end;
    bool ok;
    double want;
  } windows[] = {
      {7.0, 0, 1, true, 7.0 - 2 * kPi},
      {-1.0, 0, 1, true, -1.0 + 2 * kPi},
      {0.5, 0, 1, true, 0.5},
      {0.5, 1, 1, false, 0.5},  // no window
      {0.5, 2, 1, false, 0.5},
  };
  for (const auto& c : windows) {
    double a = c.a;
    EXPECT_EQ(ang_into_window(a, c.start, c.end), c.ok) << c.a;
    EXPECT_NEAR(a, c.want, 1e-12) << c.a;
  }
}

TEST_F(WallCleanupTest, CircleCrossingsOfLinesAndCircles) {
  EntRecord arc, line, other;
  EntInitDefault(arc, kEntArc, 0);
  arc.circle.centre = point{0, 0, 0};
  arc.circle.radius = 5;
  arc.circle.startang = 0;
  arc.circle.endang = kPi;
  EntInitDefault(line, kEntLine, 0);
  // Through the centre: the two crossings on opposite sides, a1 <= a2.
  line.line.p1 = point{10, 0, 0};
  line.line.p2 = point{-10, 0, 0};
  point p1, p2;
  double a1, a2;
  ASSERT_TRUE(circle_line_isect(arc, line, p1, p2, a1, a2));
  EXPECT_NEAR(a1, 0, 1e-9);
  EXPECT_NEAR(a2, kPi, 1e-9);
  EXPECT_POINT_NEAR(p1, (point{5, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(p2, (point{-5, 0, 0}), 1e-9);
  // A tangent line and a line that misses give nothing.
  line.line.p1 = point{-10, 5, 0};
  line.line.p2 = point{10, 5, 0};
  EXPECT_FALSE(circle_line_isect(arc, line, p1, p2, a1, a2));
  line.line.p1 = point{-10, 7, 0};
  line.line.p2 = point{10, 7, 0};
  EXPECT_FALSE(circle_line_isect(arc, line, p1, p2, a1, a2));

  other = arc;
  other.circle.centre = point{6, 0, 0};
  double b1, b2;
  ASSERT_TRUE(circle_circle_isect(arc, other, a1, a2, b1, b2));
  // a1 on the first circle is b2 on the second.
  EXPECT_NEAR(5 * std::cos(a1), 6 + 5 * std::cos(b2), 1e-9);
  EXPECT_NEAR(5 * std::sin(a1), 5 * std::sin(b2), 1e-9);
  other.circle.centre = point{0, 0, 0};
  EXPECT_FALSE(circle_circle_isect(arc, other, a1, a2, b1, b2));  // concentric
  other.circle.centre = point{11, 0, 0};
  EXPECT_FALSE(circle_circle_isect(arc, other, a1, a2, b1, b2));  // apart
}

TEST_F(WallCleanupTest, LineCornerCandidates) {
  EntRecord a, b, c;
  EntInitDefault(a, kEntLine, 0);
  EntInitDefault(b, kEntLine, 0);
  a.line.p1 = point{0, 0, 0};
  a.line.p2 = point{10, 0, 0};
  b.line.p1 = point{5, -5, 0};
  b.line.p2 = point{5, 5, 0};
  CornerPair pair{};
  corner_line_line(a, b, {2, 0, 0}, {5, 3, 0}, pair);
  ASSERT_TRUE(pair.first.found && pair.second.found);
  EXPECT_TRUE(pair.first.onSegment);
  EXPECT_EQ(pair.first.endSelector, 0);  // the pick lies on p1's side: p2 goes
  EXPECT_EQ(pair.second.endSelector, 1);  // on p2's side: p1 goes
  EXPECT_POINT_NEAR(pair.first.corner, (point{5, 0, 0}), 1e-12);
  // An extension never replaces an on-segment candidate.
  EntInitDefault(c, kEntLine, 0);
  c.line.p1 = point{20, 1, 0};
  c.line.p2 = point{20, 9, 0};
  corner_line_line(a, c, {2, 0, 0}, {20, 5, 0}, pair);
  EXPECT_TRUE(pair.first.onSegment);
  EXPECT_POINT_NEAR(pair.first.corner, (point{5, 0, 0}), 1e-12);
  // Parallel lines add nothing.
  CornerPair none{};
  b.line.p1 = point{0, 2, 0};
  b.line.p2 = point{10, 2, 0};
  corner_line_line(a, b, {1, 0, 0}, {1, 2, 0}, none);
  EXPECT_FALSE(none.first.found || none.second.found);
  // Applying a candidate moves only that end, in plan.
  CornerCandidate cand = pair.first;
  point old{};
  corner_apply(cand, true, old);
  EXPECT_POINT_NEAR(old, (point{10, 0, 0}), 0);
  EXPECT_POINT_NEAR(point{cand.entity.line.p2}, (point{5, 0, 0}), 1e-12);
}

// ---- menu 582 ----

TEST_F(WallCleanupTest, CrossOfTwoTwoLineWallsOpensEveryLine) {
  WallLine({0, 0, 0}, {20, 0, 0});
  WallLine({0, 2, 0}, {20, 2, 0});
  WallLine({9, -10, 0}, {9, 12, 0});
  WallLine({11, -10, 0}, {11, 12, 0});
  const std::string before = Drawing();
  Start(kMenuXint);
  Box({7, -1, 0}, {13, 3, 0});
  EXPECT_TRUE(Errors().empty());
  ExpectLines({{{0, 0, 0}, {9, 0, 0}},
               {{11, 0, 0}, {20, 0, 0}},
               {{0, 2, 0}, {9, 2, 0}},
               {{11, 2, 0}, {20, 2, 0}},
               {{9, -10, 0}, {9, 0, 0}},
               {{9, 2, 0}, {9, 12, 0}},
               {{11, -10, 0}, {11, 0, 0}},
               {{11, 2, 0}, {11, 12, 0}}});
  ExpectUndoRedo(before);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
  EXPECT_FALSE(EntityPickActive());
}

TEST_F(WallCleanupTest, CrossRefusalsLeaveTheDrawingAsItWas) {
  const struct {
    const char* name;
    std::vector<std::pair<Seg, uint8_t>> lines;
    int message;
  } cases[] = {
      {"three lines", {{{{0, 0, 0}, {20, 0, 0}}, 5}, {{{0, 2, 0}, {20, 2, 0}}, 5}, {{{9, -10, 0}, {9, 12, 0}}, 5}},
       kMsgTooFewLines},
      {"not a wall line",
       {{{{0, 0, 0}, {20, 0, 0}}, 5},
        {{{0, 2, 0}, {20, 2, 0}}, 5},
        {{{9, -10, 0}, {9, 12, 0}}, 5},
        {{{11, -10, 0}, {11, 12, 0}}, 7}},
       kMsgNotWallLine},
      {"classes that do not fit",
       {{{{0, 0, 0}, {20, 0, 0}}, 36},
        {{{0, 2, 0}, {20, 2, 0}}, 5},
        {{{9, -10, 0}, {9, 12, 0}}, 5},
        {{{11, -10, 0}, {11, 12, 0}}, 5}},
       kMsgWallClassMismatch},
      {"a line ending in the box is not held",
       {{{{0, 0, 0}, {20, 0, 0}}, 5},
        {{{0, 2, 0}, {20, 2, 0}}, 5},
        {{{9, -10, 0}, {9, 12, 0}}, 5},
        {{{11, 1, 0}, {11, 12, 0}}, 5}},
       kMsgTooFewLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& l : c.lines) WallLine(l.first.first, l.first.second, l.second);
    const std::string before = Drawing();
    Start(kMenuXint);
    Box({7, -1, 0}, {13, 3, 0});
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, CrossOfATwoLineWallOnALockedLayerChangesNothing) {
  WallLine({0, 0, 0}, {20, 0, 0});
  WallLine({0, 2, 0}, {20, 2, 0});
  WallLine({9, -10, 0}, {9, 12, 0});
  const lgl_addr l = WallLine({11, -10, 0}, {11, 12, 0});
  (void)l;
  lyr_lock(layer.addr, true);
  const std::string before = Drawing();
  Start(kMenuXint);
  Box({7, -1, 0}, {13, 3, 0});
  EXPECT_TRUE(Shown(kMsgLayerNotChangeable));
  EXPECT_EQ(Drawing(), before);
  Exit();
  lyr_lock(layer.addr, false);
}

TEST_F(WallCleanupTest, CrossOfTwoSmartWallsCutsTheOneNotPicked) {
  const lgl_addr through = SmartWall({{0, 10, 0}, {30, 10, 0}});
  const lgl_addr cut = SmartWall({{15, 0, 0}, {15, 20, 0}});
  const std::string before = Plan();
  Start(kMenuXint);
  Box({10, 5, 0}, {20, 15, 0});
  EXPECT_TRUE(OnStack(kMenuXint));
  Click(25, 10);  // the through wall
  TKVWalls* t = WallObj(through);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->points.Count(), 2);
  point p;
  t->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{30, 10, 0}), 1e-9);
  std::vector<EntRecord> walls;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntWall) walls.push_back(e);
  ASSERT_EQ(walls.size(), 3u);
  TKVWalls* c = WallObj(cut);
  ASSERT_NE(c, nullptr);
  c->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{15, 10, 0}), 1e-9);
  EXPECT_EQ(c->PointData(1)->wallData[0], 1);
  // The new piece follows the cut wall and starts at the crossing.
  EntRecord cutRec;
  ASSERT_TRUE(ent_get(cutRec, cut, false));
  TKVWalls* piece = WallObj(cutRec.next);
  ASSERT_NE(piece, nullptr);
  piece->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{15, 10, 0}), 1e-9);
  piece->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{15, 20, 0}), 1e-9);
  EXPECT_EQ(piece->PointData(0)->wallData[0], 1);
  ExpectPlanUndoRedo(before);
  Exit();
}

TEST_F(WallCleanupTest, CrossOfTwoWallsOfTheWallLineModeByTwoPicks) {
  SetSvWallLineMode(1);
  TaggedWall(101, {{{{0, 0, 0}, {20, 0, 0}}, -1}, {{{0, 2, 0}, {20, 2, 0}}, 1}});
  TaggedWall(102, {{{{9, -10, 0}, {9, 12, 0}}, -1}, {{{11, -10, 0}, {11, 12, 0}}, 1}});
  const std::string before = Drawing();
  Start(kMenuXint);
  Click(5, 0);
  Click(9, -5);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  ExpectLines({{{0, 0, 0}, {9, 0, 0}},
               {{11, 0, 0}, {20, 0, 0}},
               {{0, 2, 0}, {9, 2, 0}},
               {{11, 2, 0}, {20, 2, 0}},
               {{9, -10, 0}, {9, 0, 0}},
               {{9, 2, 0}, {9, 12, 0}},
               {{11, -10, 0}, {11, 0, 0}},
               {{11, 2, 0}, {11, 12, 0}}});
  // The far pieces of the first wall form a wall of their own; the new
  // pieces of the second stay in it.
  for (const EntRecord& e : Entities()) {
    EXPECT_EQ(WallTag(e), kWallTagLine);
    const point a{e.line.p1};
    if (a.y == 0 && a.x == 11) {
      EXPECT_NE(WallGroupNo(e), 101);
    }
    if (a.x == 9 && a.y == 2) {
      EXPECT_EQ(WallGroupNo(e), 102);
    }
  }
  ExpectUndoRedo(before);
  // Walls that do not cross leave the drawing as it was.
  const std::string now = Drawing();
  Click(15, 2);
  Click(9, 8);
  EXPECT_TRUE(Shown(kMsgXintWallLines));
  EXPECT_EQ(Drawing(), now);
  Exit();
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

TEST_F(WallCleanupTest, TOfTwoWallsOfTheWallLineModeByTwoPicks) {
  SetSvWallLineMode(1);
  TaggedWall(101, {{{{10, 0, 0}, {10, 8, 0}}, -1}, {{{12, 0, 0}, {12, 8, 0}}, 1}});
  TaggedWall(102, {{{{0, 10, 0}, {30, 10, 0}}, -1}, {{{0, 12, 0}, {30, 12, 0}}, 1}});
  const std::string before = Drawing();
  Start(kMenuTintsct);
  Click(10, 4);
  Click(20, 10);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  ExpectLines({{{10, 0, 0}, {10, 10, 0}},
               {{12, 0, 0}, {12, 10, 0}},
               {{0, 10, 0}, {10, 10, 0}},
               {{12, 10, 0}, {30, 10, 0}},
               {{0, 12, 0}, {30, 12, 0}}});
  ExpectUndoRedo(before);
  // The stem picked twice: the first pick lies on the second wall, no side.
  const std::string now = Drawing();
  Click(10, 4);
  Click(12, 4);
  EXPECT_TRUE(Shown(kMsgTintWallLines));
  EXPECT_EQ(Drawing(), now);
  Exit();
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

// ---- menu 548 ----

TEST_F(WallCleanupTest, LOfTwoTwoLineWallsMitresTheCorner) {
  WallLine({0, 0, 0}, {19, 0, 0});
  WallLine({0, 2, 0}, {19, 2, 0});
  WallLine({20, 3, 0}, {20, 20, 0});
  WallLine({22, 3, 0}, {22, 20, 0});
  const std::string before = Drawing();
  Start(kMenuLintsct);
  Box({18, -1, 0}, {23, 4, 0});
  EXPECT_TRUE(Errors().empty());
  ExpectLines({{{0, 0, 0}, {22, 0, 0}},
               {{0, 2, 0}, {20, 2, 0}},
               {{20, 2, 0}, {20, 20, 0}},
               {{22, 0, 0}, {22, 20, 0}}});
  ExpectUndoRedo(before);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

TEST_F(WallCleanupTest, LOfAThreeLineWallEndsItsMiddleLineOnTheDiagonal) {
  WallLine({0, 0, 0}, {19, 0, 0}, 36);
  WallLine({0, 1, 0}, {19, 1, 0}, 36);
  WallLine({0, 2, 0}, {19, 2, 0}, 36);
  WallLine({20, 3, 0}, {20, 20, 0});
  WallLine({22, 3, 0}, {22, 20, 0});
  Start(kMenuLintsct);
  Box({18, -1, 0}, {23, 4, 0});
  EXPECT_TRUE(Errors().empty());
  // Outer corner (22, 0), inner (20, 2): the middle line meets the
  // diagonal between them at (21, 1).
  ExpectLines({{{0, 0, 0}, {22, 0, 0}},
               {{0, 1, 0}, {21, 1, 0}},
               {{0, 2, 0}, {20, 2, 0}},
               {{20, 2, 0}, {20, 20, 0}},
               {{22, 0, 0}, {22, 20, 0}}});
  Exit();
}

TEST_F(WallCleanupTest, LRefusalsLeaveTheDrawingAsItWas) {
  const struct {
    const char* name;
    std::vector<Seg> lines;
    int message;
  } cases[] = {
      {"three lines", {{{0, 0, 0}, {19, 0, 0}}, {{0, 2, 0}, {19, 2, 0}}, {{20, 3, 0}, {20, 20, 0}}},
       kMsgLintTooFewLines},
      {"a line wholly in the box",
       {{{0, 0, 0}, {19, 0, 0}}, {{0, 2, 0}, {19, 2, 0}}, {{20, 3, 0}, {20, 20, 0}}, {{19, 1, 0}, {21, 1, 0}}},
       kMsgBothEndsInBox},
      {"parallel walls give no corner",
       {{{0, 0, 0}, {19, 0, 0}}, {{0, 2, 0}, {19, 2, 0}}, {{21, 0, 0}, {30, 0, 0}}, {{21, 2, 0}, {30, 2, 0}}},
       kMsgLintNoCorner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Seg& l : c.lines) WallLine(l.first, l.second);
    const std::string before = Drawing();
    Start(kMenuLintsct);
    Box({18, -1, 0}, {23, 4, 0});
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, LOfTwoSmartWallsMovesBothEndsToTheAxesCrossing) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {10, 0, 0}, {19, 0, 0}});
  const lgl_addr b = SmartWall({{20, 2, 0}, {20, 20, 0}});
  const std::string before = Plan();
  Start(kMenuLintsct);
  Box({17, -2, 0}, {23, 4, 0});
  point p;
  TKVWalls* wa = WallObj(a);
  ASSERT_NE(wa, nullptr);
  // The end in the box is the last point: the run moves it, not point 1.
  ASSERT_EQ(wa->points.Count(), 3);
  wa->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  wa->points.GetPoint(2, p);
  EXPECT_POINT_NEAR(p, (point{20, 0, 0}), 1e-9);
  TKVWalls* wb = WallObj(b);
  wb->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{20, 0, 0}), 1e-9);
  EXPECT_EQ(wb->PointData(0)->wallData[0], 1);
  ExpectPlanUndoRedo(before);
  Exit();
}

// ---- menu 547 ----

class TWallCleanupTest : public WallCleanupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TWallCleanupTest, TOfATwoLineStemMeetsTheThroughLine) {
  const bool wallThrough = GetParam();  // else an ordinary line, which stays whole
  WallLine({10, 0, 0}, {10, 8, 0});
  WallLine({12, 0, 0}, {12, 8, 0});
  WallLine({0, 10, 0}, {30, 10, 0}, wallThrough ? 5 : 7);
  WallLine({0, 12, 0}, {30, 12, 0}, wallThrough ? 5 : 7);
  const std::string before = Drawing();
  Start(kMenuTintsct);
  Box({9, 7, 0}, {13, 9, 0});
  Click(20, 10);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  if (wallThrough) {
    ExpectLines({{{10, 0, 0}, {10, 10, 0}},
                 {{12, 0, 0}, {12, 10, 0}},
                 {{0, 10, 0}, {10, 10, 0}},
                 {{12, 10, 0}, {30, 10, 0}},
                 {{0, 12, 0}, {30, 12, 0}}});
  } else {
    ExpectLines({{{10, 0, 0}, {10, 10, 0}},
                 {{12, 0, 0}, {12, 10, 0}},
                 {{0, 10, 0}, {30, 10, 0}},
                 {{0, 12, 0}, {30, 12, 0}}});
  }
  ExpectUndoRedo(before);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

INSTANTIATE_TEST_SUITE_P(ThroughWallOrLine, TWallCleanupTest, ::testing::Bool());

TEST_F(WallCleanupTest, TRefusalsLeaveTheDrawingAsItWas) {
  const struct {
    const char* name;
    std::vector<Seg> lines;
    point pick;
    int message;
  } cases[] = {
      {"a line wholly in the box", {{{10, 0, 0}, {10, 8, 0}}, {{10.5, 7.5, 0}, {11, 8.5, 0}}, {{0, 10, 0}, {30, 10, 0}}},
       {20, 10, 0}, kMsgBothEndsInBox},
      {"no through line at the pick", {{{10, 0, 0}, {10, 8, 0}}, {{12, 0, 0}, {12, 8, 0}}}, {20, 20, 0},
       kMsgTintNoThrough},
      {"one stem line", {{{10, 0, 0}, {10, 8, 0}}, {{0, 10, 0}, {30, 10, 0}}}, {20, 10, 0}, kMsgWallClassMismatch},
      {"a stem parallel to the through line", {{{10, 8, 0}, {0, 8, 0}}, {{10, 8.5, 0}, {0, 8.5, 0}}, {{0, 10, 0}, {30, 10, 0}}},
       {20, 10, 0}, kMsgTintNoCorner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Seg& l : c.lines) WallLine(l.first, l.second);
    const std::string before = Drawing();
    Start(kMenuTintsct);
    Box({9, 7, 0}, {13, 9, 0});
    Click(c.pick.x, c.pick.y);
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, TOfASmartWallMovesItsEndOntoTheOtherWallsAxis) {
  const lgl_addr stem = SmartWall({{10, 0, 0}, {10, 8, 0}});
  const lgl_addr through = SmartWall({{0, 10, 0}, {30, 10, 0}});
  const std::string before = Plan();
  Start(kMenuTintsct);
  Box({9, 7, 0}, {11, 9, 0});
  Click(20, 10);
  point p;
  WallObj(stem)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 10, 0}), 1e-9);
  EXPECT_EQ(WallObj(stem)->PointData(1)->wallData[0], 1);
  WallObj(through)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{0, 10, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  Exit();
}

// ---- menus 544 and 545 ----

TEST_F(WallCleanupTest, WeldOfTwoLinesOnOneLineIsStoredAtOnce) {
  const lgl_addr a = WallLine({0, 0, 0}, {5, 0, 0}, 7);
  const lgl_addr b = WallLine({7, 0, 0}, {12, 0, 0}, 7);
  const std::string before = Drawing();
  Start(kMenuWeldLine);
  Click(2, 0);
  Click(10, 0);
  EXPECT_TRUE(Exists(a));
  EXPECT_FALSE(Exists(b));
  ExpectLines({{{0, 0, 0}, {12, 0, 0}}});
  ExpectUndoRedo(before);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
  ExpectScratchSetsEmpty();
}

TEST_F(WallCleanupTest, WeldOfLinesOffOneLineAsksFirst) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    WallLine({0, 0, 0}, {10, 0, 0}, 7);
    WallLine({10, 1, 0}, {10, 10, 0}, 7);
    const std::string before = Drawing();
    Start(kMenuWeldLine);
    Click(2, 0);
    Click(10, 8);
    // Nothing is stored while the question waits; the question is the
    // weld's own, not the fast 3D snap text of message 484.
    EXPECT_EQ(Drawing(), before);
    const std::vector<int> prompts = Prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back(), kPromptWeldConfirm);
    EXPECT_NE(msg_get(kPromptWeldConfirm), msg_get(484));
    FnKey(yes ? 5 : 6);
    if (yes) {
      ExpectLines({{{0, 0, 0}, {10, 10, 0}}});
      ExpectUndoRedo(before);
    } else {
      EXPECT_EQ(Drawing(), before);
    }
    Exit();
    EXPECT_EQ(Depth(), baseDepth);
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, WeldOfTwoSmartWallsAtTheirPickedEnds) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {10, 0, 0}});
  const lgl_addr b = SmartWall({{14, 0, 0}, {24, 0, 0}, {24, 10, 0}});
  const std::string before = Plan();
  Start(kMenuWeldLine);
  Click(8, 0);
  Click(16, 0);
  EXPECT_FALSE(Exists(b));
  TKVWalls* w = WallObj(a);
  ASSERT_NE(w, nullptr);
  // The other wall's picked end runs to the two-point wall's far end.
  ASSERT_EQ(w->points.Count(), 3);
  const point want[3] = {{0, 0, 0}, {24, 0, 0}, {24, 10, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    point p;
    w->points.GetPoint(i, p);
    EXPECT_POINT_NEAR(p, want[i], 1e-9) << i;
  }
  ExpectPlanUndoRedo(before);
  Exit();
}

// A wall whose two ends lie in the gap-closing box is welded to itself: its
// end points go, and what is left closes on itself when more than two
// points remain. A wall that doubles back along its own line (four points)
// becomes one straight wall.
TEST_F(WallCleanupTest, GapClosingWeldsAWallWhoseEndsMeet) {
  const struct {
    const char* name;
    std::vector<point> wall;
    point boxA, boxB;
    std::vector<point> want;
  } cases[] = {
      {"four points",
       {{4, 0, 0}, {10, 0, 0}, {0, 0, 0}, {3, 0, 0}},
       {2.5, -1, 0},
       {5, 1, 0},
       {{10, 0, 0}, {0, 0, 0}}},
      {"six points",
       {{2, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {1, 0, 0}},
       {0.5, -1, 0},
       {2.5, 1, 0},
       {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TKVWalls made(nullptr, kEntWall);
    for (point p : c.wall) made.AddPointEx(p, true, 8, false, true);
    made.SetHeight(96);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    const std::string before = Plan();
    Start(kMenuCleanup);
    FnKey(8);
    Box(c.boxA, c.boxB);
    TKVWalls* w = WallObj(e.addr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->points.Count(), static_cast<int32_t>(c.want.size()));
    for (int32_t i = 0; i < w->points.Count(); ++i) {
      point p;
      w->points.GetPoint(i, p);
      EXPECT_POINT_NEAR(p, c.want[static_cast<size_t>(i)], 1e-9) << i;
    }
    ExpectPlanUndoRedo(before);
    Exit();
    Exit();
    EntRecord gone = e;
    ent_del(gone);
  }
}

}  // namespace
}  // namespace krvn::test
