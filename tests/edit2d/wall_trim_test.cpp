// The wall clean-up commands that follow the corners: free trim (menu 589),
// the wall branch of the trims, chamfer and fillet (menu 543), the gap
// closing and the clean-up menu (menu 584), and the box steps of its keys,
// run through the command driver on the plan drawing of the clean-up tests.
#include "edit2d/wall_cleanup_fixture.h"

namespace krvn::test {
namespace {

// ---- menu 589 ----

TEST_F(WallCleanupTest, FreeTrimCutsSplitsAndDeletesBetweenTheGroupsCrossings) {
  const lgl_addr h = WallLine({0, 10, 0}, {30, 10, 0}, 7);
  const lgl_addr v1 = WallLine({10, 0, 0}, {10, 20, 0}, 7);
  WallLine({20, 0, 0}, {20, 20, 0}, 7);
  const lgl_addr lone = WallLine({0, 22, 0}, {8, 22, 0}, 7);
  const std::string before = Drawing();
  Start(kMenuFreeTrim);
  FnKey(3);  // an area around everything
  Click(-2, -2);
  Click(32, 24);
  EXPECT_EQ(ssLength(15), 4);
  FnKey(18);  // to the trims
  Click(15, 10);  // between the two crossings: split
  ExpectLines({{{0, 10, 0}, {10, 10, 0}},
               {{20, 10, 0}, {30, 10, 0}},
               {{10, 0, 0}, {10, 20, 0}},
               {{20, 0, 0}, {20, 20, 0}},
               {{0, 22, 0}, {8, 22, 0}}});
  ExpectUndoRedo(before);
  EXPECT_EQ(ssLength(15), 5);  // the new piece joined the group
  Click(10, 15);                // above the crossing: cut back
  Click(4, 22);                 // no crossing: deleted
  EXPECT_FALSE(Exists(lone));
  ExpectLines({{{0, 10, 0}, {10, 10, 0}},
               {{20, 10, 0}, {30, 10, 0}},
               {{10, 0, 0}, {10, 10, 0}},
               {{20, 0, 0}, {20, 20, 0}}});
  (void)h;
  (void)v1;
  Exit();
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
  EXPECT_EQ(ssLength(15), 0);
}

TEST_F(WallCleanupTest, FreeTrimPickBeyondTheFarEndChangesNothing) {
  WallLine({0, 10, 0}, {10, 10, 0}, 7);
  WallLine({5, 0, 0}, {5, 20, 0}, 7);
  Start(kMenuFreeTrim);
  FnKey(3);
  Click(-2, -2);
  Click(12, 22);
  FnKey(18);
  const std::string before = Drawing();
  Click(10.5, 10);  // within the aperture, past the line's end
  EXPECT_EQ(Drawing(), before);
  EXPECT_TRUE(Shown(101));
  Exit();
  Exit();
}

TEST_F(WallCleanupTest, FreeTrimPicksTheSameSmartWallAgainInOneRun) {
  const lgl_addr w = SmartWall({{0, 10, 0}, {32, 10, 0}});
  const lgl_addr group[4] = {w, WallLine({8, 0, 0}, {8, 20, 0}, 7), WallLine({16, 0, 0}, {16, 20, 0}, 7),
                             WallLine({24, 0, 0}, {24, 20, 0}, 7)};
  Start(kMenuFreeTrim);
  // The group as the selection leaves it: in set 15, highlighted.
  for (lgl_addr a : group) {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, a, false));
    ASSERT_TRUE(ssAdd(15, e));
    hiliteEnt(true, e, true, false, true, false);
  }
  ASSERT_EQ(ssLength(15), 4);
  FnKey(18);
  // Each pick cuts the wall back from the end picked; the trimmed wall stays
  // in the group, so the next pick on it finds its piece.
  const struct {
    point pick;
    point from, to;
  } picks[] = {
      {{28, 10, 0}, {0, 10, 0}, {24, 10, 0}},
      {{20, 10, 0}, {0, 10, 0}, {16, 10, 0}},
      {{4, 10, 0}, {8, 10, 0}, {16, 10, 0}},
  };
  for (const auto& c : picks) {
    SCOPED_TRACE(c.pick.x);
    const std::string before = Plan();
    Click(c.pick.x, c.pick.y);
    EXPECT_FALSE(Shown(101));
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(ssLength(15), 4);
    EntRecord e;
    ASSERT_TRUE(ent_get(e, w, false));
    EXPECT_TRUE(ssMember(15, e));
    TKVWalls* o = WallObj(w);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->points.Count(), 2);
    point p0, p1;
    o->points.GetPoint(0, p0);
    o->points.GetPoint(1, p1);
    EXPECT_POINT_NEAR(p0, c.from, 1e-9);
    EXPECT_POINT_NEAR(p1, c.to, 1e-9);
    ExpectPlanUndoRedo(before);
  }
  Exit();
  Exit();
  EXPECT_EQ(ssLength(15), 0);
}

// ---- the wall branch of menu 543 ----

TEST_F(WallCleanupTest, TwoLineTrimOfTwoSmartWallsMeetsAtTheirAxesCrossing) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {8, 0, 0}});
  const lgl_addr b = SmartWall({{10, 2, 0}, {10, 12, 0}});
  SmartWall({{20, 0, 0}, {25, 0, 0}, {25, 5, 0}, {30, 5, 0}});
  const std::string before = Plan();
  Start(kMenuTrim2ln);
  Click(4, 0);
  Click(10, 6);
  point p;
  WallObj(a)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  EXPECT_EQ(WallObj(a)->PointData(1)->wallData[0], 1);
  WallObj(b)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  WallObj(b)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 12, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  // A middle segment does not change.
  const std::string now = Plan();
  Click(25, 2.5);
  Click(10, 6);
  EXPECT_EQ(Plan(), now);
  Exit();
}

TEST_F(WallCleanupTest, TwoLineTrimMeetsTheTwoEndSegmentsOfOneWall) {
  // The last segment, from (20,20) towards (10,5), crosses the first
  // segment's line at (20/3, 0): both ends move there and close the wall.
  const lgl_addr w = SmartWall({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {10, 5, 0}});
  const std::string before = Plan();
  Start(kMenuTrim2ln);
  Click(15, 0);
  Click(15, 12.5);
  const std::vector<int> errors = Errors();
  EXPECT_TRUE(std::find(errors.begin(), errors.end(), 776) == errors.end());
  TKVWalls* o = WallObj(w);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->points.Count(), 4);
  point p;
  o->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{20.0 / 3.0, 0, 0}), 1e-9);
  o->points.GetPoint(3, p);
  EXPECT_POINT_NEAR(p, (point{20.0 / 3.0, 0, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  Exit();
}

TEST_F(WallCleanupTest, ChamferOfTwoSmartWallsAddsAWallWithAnObjectOfItsOwn) {
  SetSavevarFilletTrim(true);
  SetSavevarChamferDist1(2.0);
  SetSavevarChamferDist2(2.0);
  const lgl_addr a = SmartWall({{0, 0, 0}, {10, 0, 0}});
  const lgl_addr b = SmartWall({{12, 4, 0}, {12, 12, 0}});
  const std::string before = Plan();
  Start(kMenuChamfer);
  Click(4, 0);
  Click(12, 8);
  point p;
  WallObj(b)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{12, 2, 0}), 1e-9);
  std::vector<lgl_addr> walls;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntWall) walls.push_back(e.addr);
  ASSERT_EQ(walls.size(), 3u);
  TKVWalls* bevel = WallObj(walls.back());
  ASSERT_NE(bevel, nullptr);
  ASSERT_NE(bevel, WallObj(a));
  ASSERT_EQ(bevel->points.Count(), 2);
  bevel->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  bevel->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{12, 2, 0}), 1e-9);
  // The first wall keeps its own points.
  WallObj(a)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{0, 0, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  Exit();
}

TEST_F(WallCleanupTest, OneLineTrimCutsASmartWallAtItsEnds) {
  SetSavevarTrim1lnByEntity(false);
  SetSavevarSelMode(kSelEntity);
  const lgl_addr two = SmartWall({{5, 0, 0}, {5, 20, 0}});
  const lgl_addr bent = SmartWall({{20, 0, 0}, {20, 5, 0}, {25, 5, 0}, {25, 20, 0}});
  const std::string before = Plan();
  Start(kMenuTrim1ln);
  Click(0, 10);
  Click(30, 10);
  Click(2, 15);  // above goes
  Click(5, 3);
  point p;
  WallObj(two)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{5, 10, 0}), 1e-9);
  EXPECT_EQ(WallObj(two)->PointData(1)->wallData[0], 1);
  ExpectPlanUndoRedo(before);
  Click(25, 15);
  // Only the last segment reaches the trim line: its last point moves.
  TKVWalls* w = WallObj(bent);
  ASSERT_EQ(w->points.Count(), 4);
  const point want[4] = {{20, 0, 0}, {20, 5, 0}, {25, 5, 0}, {25, 10, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    w->points.GetPoint(i, p);
    EXPECT_POINT_NEAR(p, want[i], 1e-9) << i;
  }
  Exit();
}

TEST_F(WallCleanupTest, FilletOfTwoSmartWallsAddsACurvedWallAndRefusesAWallWithALine) {
  SetSavevarFilletTrim(true);
  SetSavevarFilletRadius(2.0);
  const lgl_addr a = SmartWall({{0, 0, 0}, {11, 0, 0}});
  const lgl_addr b = SmartWall({{12, 3, 0}, {12, 12, 0}});
  const std::string before = Plan();
  Start(kMenuFillet);
  Click(4, 0);
  Click(12, 8);
  point p;
  WallObj(a)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  WallObj(b)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{12, 2, 0}), 1e-9);
  std::vector<lgl_addr> walls;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntWall) walls.push_back(e.addr);
  ASSERT_EQ(walls.size(), 3u);
  TKVWalls* arc = WallObj(walls.back());
  ASSERT_NE(arc, WallObj(a));
  ASSERT_EQ(arc->points.Count(), 2);
  arc->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  arc->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{12, 2, 0}), 1e-9);
  EXPECT_NEAR(arc->PointBulge(0), std::tan(kPi / 8), 1e-9);  // a quarter circle
  ExpectPlanUndoRedo(before);
  // A wall and a line are not filleted.
  WallLine({20, 0, 0}, {30, 0, 0}, 7);
  const std::string now = Plan();
  Click(25, 0);
  Click(12, 10);
  EXPECT_TRUE(Shown(kMsgFilletWallMix));
  EXPECT_EQ(Plan(), now);
  Exit();
}

TEST_F(WallCleanupTest, FreeTrimCutsABentSmartWallOnTheSegmentPicked) {
  const lgl_addr w = SmartWall({{0, 10, 0}, {10, 10, 0}, {10, 20, 0}});
  const lgl_addr l = WallLine({0, 15, 0}, {20, 15, 0}, 7);
  const std::string before = Plan();
  Start(kMenuFreeTrim);
  // The group as the selection leaves it: in set 15, highlighted (an area
  // of the command driver does not take the smart wall).
  for (lgl_addr a : {w, l}) {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, a, false));
    ASSERT_TRUE(ssAdd(15, e));
    hiliteEnt(true, e, true, false, true, false);
  }
  FnKey(18);
  Click(10, 18);  // the last segment, beyond the crossing
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  TKVWalls* o = WallObj(w);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->points.Count(), 3);
  const point want[3] = {{0, 10, 0}, {10, 10, 0}, {10, 15, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    point p;
    o->points.GetPoint(i, p);
    EXPECT_POINT_NEAR(p, want[i], 1e-9) << i;
  }
  ExpectPlanUndoRedo(before);
  Exit();
  Exit();
}

// ---- menu 584 and the clean-up menu ----

TEST_F(WallCleanupTest, GapClosingFromTheCleanupMenuJoinsEachSide) {
  WallLine({0, 0, 0}, {8, 0, 0});
  WallLine({12, 0, 0}, {20, 0, 0});
  WallLine({0, 2, 0}, {8, 2, 0});
  WallLine({12, 2, 0}, {20, 2, 0});
  const std::string before = Drawing();
  Start(kMenuCleanup);
  EXPECT_TRUE(SvCleanupActive());
  FnKey(8);
  EXPECT_TRUE(OnStack(kMenuGapclose));
  Box({7, -1, 0}, {13, 3, 0});
  EXPECT_TRUE(Errors().empty());
  ExpectLines({{{0, 0, 0}, {20, 0, 0}}, {{0, 2, 0}, {20, 2, 0}}});
  ExpectUndoRedo(before);
  Exit();  // back to the clean-up menu
  EXPECT_FALSE(OnStack(kMenuGapclose));
  EXPECT_TRUE(OnStack(kMenuCleanup));
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
  EXPECT_FALSE(SvCleanupActive());
}

TEST_F(WallCleanupTest, GapClosingRefusals) {
  const struct {
    const char* name;
    std::vector<Seg> lines;
    int message;
  } cases[] = {
      {"three ends", {{{0, 0, 0}, {8, 0, 0}}, {{12, 0, 0}, {20, 0, 0}}, {{0, 2, 0}, {8, 2, 0}}}, kMsgTooFewLines},
      {"nothing lines up",
       {{{0, 0, 0}, {8, 0, 0}}, {{12, 1, 0}, {20, 1.5, 0}}, {{0, 2, 0}, {8, 2, 0}}, {{12, 3.5, 0}, {20, 2.5, 0}}},
       kMsgNothingCollinear},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Seg& l : c.lines) WallLine(l.first, l.second);
    const std::string before = Drawing();
    Start(kMenuCleanup);
    FnKey(8);
    Box({7, -1, 0}, {13, 4, 0});
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, GapClosingWithRemoveTakesOutWhatLiesInTheBoxOrPutsItBack) {
  for (bool lined : {true, false}) {
    SCOPED_TRACE(lined ? "joined" : "put back");
    WallLine({0, 0, 0}, {8, 0, 0});
    WallLine({12, lined ? 0.0 : 0.5, 0}, {20, lined ? 0.0 : 0.5, 0});
    WallLine({0, 2, 0}, {8, 2, 0});
    WallLine({12, lined ? 2.0 : 3.0, 0}, {20, lined ? 2.0 : 3.5, 0});
    const lgl_addr door = WallLine({9, 0.5, 0}, {11, 1.5, 0}, 1);
    const std::string before = Drawing();
    dwg_redraw(1, false, false);
    undo->AddStop();
    GapcloseArgs args{1, 0};
    MState().next_args = &args;
    mstate_result(kMenuGapclose);
    Box({7, -1, 0}, {13, 4, 0});
    EXPECT_EQ(Exists(door), !lined);
    EXPECT_EQ(ssLength(15), 0);
    if (lined) {
      ExpectLines({{{0, 0, 0}, {20, 0, 0}}, {{0, 2, 0}, {20, 2, 0}}});
      ExpectUndoRedo(before);
    } else {
      EXPECT_TRUE(Shown(kMsgNothingCollinear));
      EXPECT_EQ(Drawing(), before);
    }
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, GapClosingWeldsTwoSmartWallsOnOneLine) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {8, 0, 0}});
  const lgl_addr b = SmartWall({{12, 0, 0}, {20, 0, 0}});
  const std::string before = Plan();
  Start(kMenuCleanup);
  FnKey(8);
  Box({7, -1, 0}, {13, 1, 0});
  EXPECT_FALSE(Exists(b));
  TKVWalls* w = WallObj(a);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->points.Count(), 2);
  point p0, p1;
  w->points.GetPoint(0, p0);
  w->points.GetPoint(1, p1);
  EXPECT_POINT_NEAR(p0, (point{0, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(p1, (point{20, 0, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  Exit();
  Exit();
}

// A wall welded to itself loses both end points: four points leave a
// straight wall of two; three would leave a single point and are refused,
// as is the same end segment picked twice.
TEST_F(WallCleanupTest, WeldingAWallWithItselfDropsBothEndPoints) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  EntRecord e;
  ASSERT_TRUE(ent_get(e, a, true));
  std::string before = Drawing();
  EXPECT_FALSE(walls_weld(e, e, 0, 0, false));
  EXPECT_EQ(Drawing(), before);
  EXPECT_TRUE(walls_weld(e, e, 0, 2, false));
  TKVWalls* w = WallObj(a);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->points.Count(), 2);
  point p0, p1;
  w->points.GetPoint(0, p0);
  w->points.GetPoint(1, p1);
  EXPECT_POINT_NEAR(p0, (point{10, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(p1, (point{10, 10, 0}), 1e-9);

  const lgl_addr three = SmartWall({{0, 20, 0}, {10, 20, 0}, {10, 30, 0}});
  ASSERT_TRUE(ent_get(e, three, true));
  before = Drawing();
  EXPECT_FALSE(walls_weld(e, e, 0, 1, false));
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(WallObj(three)->points.Count(), 3);
}

TEST_F(WallCleanupTest, CleanupMenuKeysFollowTheWallLineMode) {
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    SetSvWallLineMode(mode);
    Start(kMenuCleanup);
    EXPECT_TRUE(SvCleanupActive());
    FnKey(1);  // fillet only outside wall-line mode
    EXPECT_EQ(OnStack(541), mode == 0);
    if (mode == 0) {
      Exit();
      EXPECT_FALSE(OnStack(541));
      EXPECT_TRUE(OnStack(kMenuCleanup));
    }
    const int32_t waiting = Depth();
    FnKey(13);  // Shift+F3 only in wall-line mode; nothing stands behind it
    EXPECT_TRUE(OnStack(kMenuCleanup));
    EXPECT_EQ(Depth(), waiting);
    FnKey(12);
    EXPECT_TRUE(OnStack(kMenuXint));
    Exit();
    EXPECT_FALSE(OnStack(kMenuXint));
    EXPECT_TRUE(OnStack(kMenuCleanup));
    EXPECT_TRUE(SvCleanupActive());
    Exit();
    EXPECT_EQ(Depth(), baseDepth);
    EXPECT_FALSE(SvCleanupActive());
  }
}

// ---- the box steps' keys and labels ----

// The T, cross and gap-closing boxes share their keys: F6 the layer
// search, F2 the rotated area only at the second corner of a turned
// cross-hair, the exit key a step back. Gap closing sends any other key
// (F2 elsewhere too) to the escape menus and comes back to its step.
TEST_F(WallCleanupTest, BoxStepsKeysAndLabels) {
  constexpr double kQuarterPi = 0.78539816339744830962;
  for (int32_t menu : {kMenuTintsct, kMenuXint, kMenuGapclose}) {
    SCOPED_TRACE(menu);
    Cursor().snap_rotation = SnapRotation{1, kQuarterPi, 4};
    SetSavevarSelAreaRotated(true);
    Start(menu);
    EXPECT_EQ(lbl_key_code(6), kLabelLayerSearch);
    EXPECT_EQ(lbl_key_code(2), 0) << "no area key at the first corner";
    FnKey(6);
    EXPECT_TRUE(SavevarLayerSearch());
    FnKey(6);
    EXPECT_FALSE(SavevarLayerSearch());
    if (menu != kMenuGapclose) {
      FnKey(2);  // at the first corner the area stays as it is
      EXPECT_TRUE(OnStack(menu));
    }
    EXPECT_TRUE(SavevarSelAreaRotated());
    Click(100, 100);
    EXPECT_EQ(lbl_key_code(2), kLabelAreaRotated);
    FnKey(2);
    EXPECT_FALSE(SavevarSelAreaRotated());
    FnKey(2);
    EXPECT_TRUE(SavevarSelAreaRotated());
    Exit();  // back to the first corner
    EXPECT_TRUE(OnStack(menu));
    EXPECT_EQ(lbl_key_code(2), 0);
    Exit();
    EXPECT_FALSE(OnStack(menu));
    EXPECT_EQ(Depth(), baseDepth);
    EXPECT_FALSE(EntityPickActive());
    Cursor().snap_rotation = SnapRotation{};
    SetSavevarSelAreaRotated(false);
  }
}

TEST_F(WallCleanupTest, CrossBoxTestsTheTurnedBoxItself) {
  // A box turned by 45 degrees: the square of side 10 about the origin's
  // diagonal from (0,0) to (0,14.14).
  constexpr double kQuarterPi = 0.78539816339744830962;
  Cursor().snap_rotation = SnapRotation{1, kQuarterPi, 4};
  SetSavevarSelAreaRotated(true);
  const double h = 10 / std::sqrt(2.0);
  cursor_settings();  // the cross-hair takes the turn
  const CleanupBox box = cleanup_box({0, 0, 0}, {0, 2 * h, 0});
  const struct {
    const char* name;
    point a, b;
    bool crosses;
  } cases[] = {
      {"through the middle", {-20, h, 0}, {20, h, 0}, true},
      {"an end inside", {0, h, 0}, {20, h, 0}, false},
      {"an end on the border", {h / 2, h / 2, 0}, {20, h / 2, 0}, false},
      {"past a corner, inside the extent", {-h + 0.5, -5, 0}, {-h + 0.5, 5, 0}, false},
      {"wholly outside", {-20, -5, 0}, {20, -5, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(xint_crosses_box(box, c.a, c.b), c.crosses) << c.name;
  Cursor().snap_rotation = SnapRotation{};
  SetSavevarSelAreaRotated(false);
}

// The outer lines open between the other wall's outer lines; two four-line
// walls open their inner lines between each other's inner lines, and the
// middle line of a three-line wall opens between a four-line wall's outer
// lines but stays whole across a two-line wall.
TEST_F(WallCleanupTest, CrossOfWallsOfThreeAndFourLines) {
  auto split = [](double y, double a, double b) {
    return std::vector<Seg>{{{0, y, 0}, {a, y, 0}}, {{b, y, 0}, {20, y, 0}}};
  };
  auto splitV = [](double x, double a, double b) {
    return std::vector<Seg>{{{x, -10, 0}, {x, a, 0}}, {{x, b, 0}, {x, 12, 0}}};
  };
  auto join = [](std::initializer_list<std::vector<Seg>> parts) {
    std::vector<Seg> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const struct {
    const char* name;
    std::vector<double> ys;
    uint8_t penH;
    std::vector<double> xs;
    uint8_t penV;
    std::vector<Seg> want;
  } cases[] = {
      {"four by four", {0, 1, 2, 3}, 63, {9, 10, 11, 12}, 63,
       join({split(0, 9, 12), split(3, 9, 12), split(1, 10, 11), split(2, 10, 11), splitV(9, 0, 3),
             splitV(12, 0, 3), splitV(10, 1, 2), splitV(11, 1, 2)})},
      {"three by four", {0, 1, 2}, 36, {9, 10, 11, 12}, 63,
       join({split(0, 9, 12), split(2, 9, 12), split(1, 9, 12), splitV(9, 0, 2), splitV(12, 0, 2),
             {{{10, -10, 0}, {10, 12, 0}}, {{11, -10, 0}, {11, 12, 0}}}})},
      {"three by two", {0, 1, 2}, 36, {9, 11}, 5,
       join({split(0, 9, 11), split(2, 9, 11), {{{0, 1, 0}, {20, 1, 0}}}, splitV(9, 0, 2), splitV(11, 0, 2)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (double y : c.ys) WallLine({0, y, 0}, {20, y, 0}, c.penH);
    for (double x : c.xs) WallLine({x, -10, 0}, {x, 12, 0}, c.penV);
    const std::string before = Drawing();
    Start(kMenuXint);
    Box({8, -1, 0}, {13, 4, 0});
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    ExpectLines(c.want);
    ExpectUndoRedo(before);
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

// A turned box takes out only what lies in it: a stroke inside the box's
// extent but past its side stays, the stroke inside goes, and the wall lines
// ending in it are joined.
TEST_F(WallCleanupTest, GapClosingWithATurnedBox) {
  constexpr double kQuarterPi = 0.78539816339744830962;
  const double r = std::sqrt(0.5);
  // Along and across the 45-degree axes.
  auto at = [r](double u, double v) { return point{(u - v) * r, (u + v) * r, 0}; };
  Cursor().snap_rotation = SnapRotation{1, kQuarterPi, 4};
  SetSavevarSelAreaRotated(true);
  WallLine(at(0, 0), at(11, 0));
  WallLine(at(17, 0), at(28, 0));
  WallLine(at(0, 3), at(11, 3));
  WallLine(at(17, 3), at(28, 3));
  const lgl_addr door = WallLine(at(13, 1), at(15, 2), 1);
  const lgl_addr past = WallLine(at(15.5, 5.5), at(16, 5.8), 1);
  const std::string before = Drawing();
  dwg_redraw(1, false, false);
  undo->AddStop();
  GapcloseArgs args{1, 0};
  MState().next_args = &args;
  mstate_result(kMenuGapclose);
  const point p1 = at(10, -1), p2 = at(18, 4);
  Box(p1, p2);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  EXPECT_FALSE(Exists(door));
  EXPECT_TRUE(Exists(past));
  EXPECT_EQ(ssLength(15), 0);
  const std::vector<Seg> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  auto expectSeg = [&](point a, point b) {
    for (const Seg& s : lines)
      if (pnt_distsq(s.first, a) < 1e-12 && pnt_distsq(s.second, b) < 1e-12) return;
    ADD_FAILURE() << "no line " << a.x << "," << a.y << " - " << b.x << "," << b.y;
  };
  expectSeg(at(0, 0), at(28, 0));
  expectSeg(at(0, 3), at(28, 3));
  ExpectUndoRedo(before);
  Exit();
  Cursor().snap_rotation = SnapRotation{};
  SetSavevarSelAreaRotated(false);
}

TEST(FreeTrimArcEnds, APickBeyondTheArcCountsAtTheNearerEnd) {
  const struct {
    double a, start, end, want;
  } cases[] = {
      {1.0, 0.0, 0.5, 0.5},          // just past the end
      {6.0, 0.5, 3.0, 0.5},          // nearly round to the start
      {kPi + 1.0, 1.0, 2 * kPi - 1.0, 2 * kPi - 1.0},  // opposite both: the end
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(arc_snap_end(c.a, c.start, c.end), c.want) << c.a;
}

// With "New FreeTrim" on (F2), a line outside the group is trimmed against
// the group, a smart wall outside it is not; F1 turns the switch off, and
// a second selection of a group member takes it out of the group.
TEST_F(WallCleanupTest, FreeTrimWiderPick) {
  const lgl_addr outside = WallLine({0, 10, 0}, {30, 10, 0}, 7);
  WallLine({10, 0, 0}, {10, 20, 0}, 7);
  const lgl_addr v2 = WallLine({20, 0, 0}, {20, 20, 0}, 7);
  const lgl_addr wall = SmartWall({{0, 15, 0}, {30, 15, 0}});
  Start(kMenuFreeTrim);
  FnKey(3);  // an area around the two verticals only
  Click(8, -1);
  Click(22, 21);
  ASSERT_EQ(ssLength(15), 2);
  FnKey(18);
  FnKey(2);
  EXPECT_TRUE(Read_Ini_Bool("General", "New FreeTrim", false));
  const std::string before = Drawing();
  Click(25, 10);  // the line outside: cut back to the second vertical
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  EntRecord e;
  ASSERT_TRUE(ent_get(e, outside, false));
  EXPECT_POINT_NEAR(Copy(e.line.p1), (point{0, 10, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(e.line.p2), (point{20, 10, 0}), 1e-9);
  EXPECT_FALSE(ssMember(15, e));
  ExpectUndoRedo(before);
  ASSERT_TRUE(ent_get(e, outside, false));
  EXPECT_FALSE(ssMember(15, e)) << "after undo and redo";
  const std::string trimmed = Drawing();
  Click(15, 15);  // the wall outside the group
  EXPECT_TRUE(Shown(101));
  EXPECT_EQ(Drawing(), trimmed);
  EXPECT_EQ(WallObj(wall)->points.Count(), 2);
  FnKey(1);
  EXPECT_FALSE(Read_Ini_Bool("General", "New FreeTrim", false));
  Click(5, 10);  // the line is not in the group: nothing is found
  EXPECT_EQ(Drawing(), trimmed);
  Exit();  // back to the selection
  ASSERT_TRUE(ent_get(e, v2, false));
  EXPECT_TRUE(ssMember(15, e));
  FnKey(3);  // selected again: out of the group
  Click(18, -1);
  Click(22, 21);
  ASSERT_TRUE(ent_get(e, v2, false));
  EXPECT_FALSE(ssMember(15, e));
  EXPECT_EQ(ssLength(15), 1);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

// In wall-line mode only two wall lines of one wall and one side weld; the
// others are refused with the drawing as it was.
TEST_F(WallCleanupTest, WeldOfWallLinesInWallLineMode) {
  SetSvWallLineMode(1);
  TaggedWall(1, {{{{0, 0, 0}, {5, 0, 0}}, 1}, {{{7, 0, 0}, {12, 0, 0}}, 1}, {{{0, 2, 0}, {12, 2, 0}}, -1}});
  TaggedWall(2, {{{{20, 0, 0}, {30, 0, 0}}, 1}, {{{20, 2, 0}, {30, 2, 0}}, -1}});
  WallLine({0, 10, 0}, {10, 10, 0}, 7);
  const std::string before = Drawing();
  const struct {
    const char* name;
    point second;
    int message;
  } refused[] = {
      {"the other side", {6, 2, 0}, kMsgWeldOtherSide},
      {"another wall", {25, 0, 0}, kMsgWeldOtherWall},
      {"a line that is no wall line", {5, 10, 0}, kMsgWeldNotWallLines},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    Start(kMenuWeldLine);
    Click(2, 0);
    Click(c.second.x, c.second.y);
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    EXPECT_EQ(Depth(), baseDepth);
  }
  Start(kMenuWeldLine);
  Click(2, 0);
  Click(10, 0);
  ExpectLines({{{0, 0, 0}, {12, 0, 0}},
               {{0, 2, 0}, {12, 2, 0}},
               {{20, 0, 0}, {30, 0, 0}},
               {{20, 2, 0}, {30, 2, 0}},
               {{0, 10, 0}, {10, 10, 0}}});
  ExpectUndoRedo(before);
  Exit();
}

}  // namespace
}  // namespace krvn::test

