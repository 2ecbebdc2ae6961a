// The polyline editor's corner fillet (Shift+F6) and chamfer (Shift+F7)
// through the command driver: each done, undone and redone with the whole
// drawing compared, and every refusal leaving the drawing as it was.
#include "draw2d/polyline_corner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "commands/state_machine.h"
#include "core/distances.h"
#include "database/undo_buffer.h"
#include "display/display_hooks.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "polyline_fixture.h"
#include "display/hatch_records.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/selection_sets.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/fillet_solver.h"

namespace krvn::test {
namespace {

constexpr int32_t kSF6Fillet = 16, kSF7Chamfer = 17;

class PolylineCornerTest : public PolylineFixture {
 protected:
  void SetUp() override {
    PolylineFixture::SetUp();
    if (HasFatalFailure()) return;
    InstallDisplayHooks();
    SetSvViewMode(0);
    SetSavevarLayerSearch(false);
    SetSavevarPickBoxHalfSize(20);
    view_window_set(-20, -20, 80, 60);
    view_clip_select(1);
    view_setup();
    SetSavevarFilletRadius(2.0);
    SetSavevarChamferDist1(2.0);
    SetSavevarChamferDist2(3.0);
  }
  void Start(int32_t key) {
    dwg_redraw(1, false, false);
    GetCurrentUndoBuf()->AddStop();
    UndoSetStopPoint(GetCurrentUndoBuf());
    mstate_result(kMenuPolyEdit);
    FnKey(key);
  }
  // The corner of the two picks, then out of the editor; the drawing it
  // leaves is compared, undone and redone.
  void RunCorner(int32_t key, point a, point b, const std::string& expected) {
    const std::string before = Drawing();
    Start(key);
    Pick(a.x, a.y);
    Pick(b.x, b.y);
    Exit();
    Exit();
    const std::string after = Drawing();
    EXPECT_EQ(after, expected) << ::testing::PrintToString(Errors());
    ExpectUndoRedo(before, after);
  }
  // A corner the editor refuses with error msg, the drawing untouched.
  void Refused(int32_t key, point a, point b, int32_t msg) {
    const std::string before = Drawing();
    Start(key);
    Pick(a.x, a.y);
    Pick(b.x, b.y);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), msg);
    Exit();
    Exit();
    EXPECT_EQ(Drawing(), before);
  }
  EntRecord Square20() { return AddPline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true); }
  // The drawing's first polyline: the corner rebuilds the polyline it
  // changes under a new address.
  EntRecord FirstPline() {
    ModeRecord m;
    mode_init(m);
    mode_enttype(m, kEntPolyline);
    lgl_addr a;
    EntRecord e;
    ent_first(a, m);
    EXPECT_TRUE(ent_get(e, a, false));
    return e;
  }
};

constexpr const char* kHead = "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 ";

TEST_F(PolylineCornerTest, FilletAndChamferOfStraightCorners) {
  struct Case {
    const char* name;
    int32_t key;
    point a, b;
    const char* chain;
  } cases[] = {
      {"fillet", kSF6Fillet, {10, 0, 0}, {20, 10, 0}, "(0,0)(18,0 b0.414214)(20,2)(20,20)(0,20)"},
      // The first pick's segment takes the first distance.
      {"chamfer", kSF7Chamfer, {10, 0, 0}, {20, 10, 0}, "(0,0)(18,0)(20,3)(20,20)(0,20)"},
      {"chamfer, picks swapped", kSF7Chamfer, {20, 10, 0}, {10, 0, 0}, "(0,0)(17,0)(20,2)(20,20)(0,20)"},
      // The corner where the closing segment meets the first.
      {"at the first vertex", kSF6Fillet, {0, 10, 0}, {10, 0, 0}, "(2,0)(20,0)(20,20)(0,20)(0,2 b0.414214)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Square20();
    RunCorner(c.key, c.a, c.b, std::string(kHead) + c.chain + "\n");
    EntRecord done = FirstPline();
    ent_del(done);
  }
}

// A polyline turned by its own matrix: the picks are where the user sees
// the segments, the rebuilt chain stays in the polyline's own coordinates
// and keeps the matrix.
TEST_F(PolylineCornerTest, ATurnedPolylineIsRoundedWhereItIsSeen) {
  EntRecord sq = Square20();
  mat4 turn;
  setrotate(turn, std::numbers::pi / 2, 2);
  cattran(turn, 30, 10, 0);
  sq.matrix = turn;
  ASSERT_TRUE(ent_update(sq));
  // Own (10,0) and (20,10) are seen at (30,20) and (20,30).
  const std::string before = Drawing();
  Start(kSF6Fillet);
  Pick(30, 20);
  Pick(20, 30);
  Exit();
  Exit();
  const std::string after = Drawing();
  EXPECT_NE(after.find("(0,0)(18,0 b0.414214)(20,2)(20,20)(0,20)"), std::string::npos) << after;
  const mat4 kept = FirstPline().matrix;
  EXPECT_NEAR(kept.m[0][1], turn.m[0][1], 1e-12);
  EXPECT_NEAR(kept.m[1][0], turn.m[1][0], 1e-12);
  EXPECT_NEAR(kept.m[3][0] + kept.m[0][3], 30, 1e-12);
  ExpectUndoRedo(before, after);
}

TEST_F(PolylineCornerTest, FilletOfALineAndAnArcTouchesBoth) {
  // A line from (10,-10) to (20,0), then a quarter circle about the origin
  // to (0,20); and its mirror image in the x axis drawn the other way
  // round, so that the arc comes first.
  const double q = std::tan(std::numbers::pi / 8);
  struct Case {
    const char* name;
    std::vector<TV> pts;
    point linePick, arcPick;
    double ySign;  // the line is x - ySign * y = 20
  } cases[] = {
      {"line, then arc", {{10, -10}, {20, 0, q}, {0, 20}}, {15, -5, 0}, {20 * std::cos(0.5), 20 * std::sin(0.5), 0}, 1},
      {"arc, then line", {{0, -20, q}, {20, 0}, {10, 10}}, {15, 5, 0}, {20 * std::cos(0.5), -20 * std::sin(0.5), 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddPline(c.pts, false);
    const std::string before = Drawing();
    Start(kSF6Fillet);
    Pick(c.linePick.x, c.linePick.y);
    Pick(c.arcPick.x, c.arcPick.y);
    Exit();
    Exit();
    const std::string after = Drawing();
    const std::vector<PvertRecord> chain = polyvert_readchain(&ActiveSpace(), lgl_addr{FirstPline().pline.vfirst});
    ASSERT_EQ(chain.size(), 4u) << after;
    // The fillet is the middle segment: radius 2, touching the line (its
    // centre 2 from it) and the circle (its centre 18 from the origin).
    point fc{};
    double fr = 0.0, s0 = 0.0, e0 = 0.0;
    bool ccw = true;
    bulgearc_calc(point{chain[1].pnt}, point{chain[2].pnt}, Copy(chain[1].bulge), fc, fr, s0, e0, ccw);
    EXPECT_NEAR(fr, 2.0, 1e-9);
    EXPECT_NEAR(std::hypot(fc.x, fc.y), 18.0, 1e-9);
    EXPECT_NEAR(std::fabs(fc.x - c.ySign * fc.y - 20) / std::sqrt(2.0), 2.0, 1e-9) << "2 from the line";
    // The arc keeps its circle.
    const PvertRecord& arcSeg = Copy(chain[0].bulge) != 0.0 ? chain[0] : chain[2];
    point ac{};
    double ar = 0.0;
    bulgearc_calc(point{arcSeg.pnt}, point{arcSeg.nextPnt}, Copy(arcSeg.bulge), ac, ar, s0, e0, ccw);
    EXPECT_NEAR(ar, 20.0, 1e-9);
    EXPECT_NEAR(std::hypot(ac.x, ac.y), 0.0, 1e-9);
    ExpectUndoRedo(before, after);
    EntRecord done = FirstPline();
    ent_del(done);
  }
}

TEST_F(PolylineCornerTest, FilletOfTwoArcsTouchesBothAndKeepsTheirCircles) {
  // An arc below the chord (0,0)-(20,0), then a flatter one left of the
  // chord (20,0)-(20,20), meeting at a corner of about 90 degrees that
  // turns towards the first arc's centre.
  AddPline({{0, 0, 0.4}, {20, 0, -0.3}, {20, 20}}, false);
  auto arcOf = [](point a, point b, double bulge, point& centre, double& radius) {
    double s0 = 0.0, e0 = 0.0;
    bool ccw = true;
    bulgearc_calc(a, b, bulge, centre, radius, s0, e0, ccw);
  };
  point c1{}, c2{};
  double r1 = 0.0, r2 = 0.0;
  arcOf({0, 0, 0}, {20, 0, 0}, 0.4, c1, r1);
  arcOf({20, 0, 0}, {20, 20, 0}, -0.3, c2, r2);
  const point mid1{c1.x, c1.y - r1, 0}, mid2{c2.x - r2, c2.y, 0};  // the arcs' middles
  struct Case {
    const char* name;
    point a, b;
  } cases[] = {
      {"first pick on the incoming arc", mid1, mid2},
      {"first pick on the outgoing arc", mid2, mid1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Drawing();
    Start(kSF6Fillet);
    Pick(c.a.x, c.a.y);
    Pick(c.b.x, c.b.y);
    Exit();
    Exit();
    const std::string after = Drawing();
    const std::vector<PvertRecord> chain = polyvert_readchain(&ActiveSpace(), lgl_addr{FirstPline().pline.vfirst});
    ASSERT_EQ(chain.size(), 4u) << after << ::testing::PrintToString(Errors());
    point fc{}, ac{};
    double fr = 0.0, ar = 0.0;
    arcOf(point{chain[1].pnt}, point{chain[1].nextPnt}, Copy(chain[1].bulge), fc, fr);
    EXPECT_NEAR(fr, 2.0, 1e-9) << after;
    // Inside the turn: tangent inside the first circle and outside the
    // second.
    EXPECT_NEAR(std::hypot(fc.x - c1.x, fc.y - c1.y), r1 - 2, 1e-6) << after;
    EXPECT_NEAR(std::hypot(fc.x - c2.x, fc.y - c2.y), r2 + 2, 1e-6) << after;
    arcOf(point{chain[0].pnt}, point{chain[0].nextPnt}, Copy(chain[0].bulge), ac, ar);
    EXPECT_NEAR(ar, r1, 1e-9);
    EXPECT_NEAR(std::hypot(ac.x - c1.x, ac.y - c1.y), 0.0, 1e-9);
    arcOf(point{chain[2].pnt}, point{chain[2].nextPnt}, Copy(chain[2].bulge), ac, ar);
    EXPECT_NEAR(ar, r2, 1e-9);
    EXPECT_NEAR(std::hypot(ac.x - c2.x, ac.y - c2.y), 0.0, 1e-9);
    // The ends stay where they were.
    EXPECT_NEAR(Copy(chain[0].pnt.x), 0.0, 1e-9);
    EXPECT_NEAR(Copy(chain[3].pnt.y), 20.0, 1e-9);
    ExpectUndoRedo(before, after);
    undo->UndoStep();
    ASSERT_EQ(Drawing(), before);
  }
  // A radius too large for the arcs is refused with the drawing untouched.
  SetSavevarFilletRadius(40.0);
  Refused(kSF6Fillet, mid1, mid2, corner::kMsgNoRoomForFillet);
  // Two arcs cannot be chamfered.
  Refused(kSF7Chamfer, mid1, mid2, kMsgCornerNotStraight);
}

TEST_F(PolylineCornerTest, AHatchedPolylineKeepsItsHatchThroughTheCorner) {
  EntRecord pl = Square20();
  HatchRec h;
  HatchRecDefaults(h);
  SetHatchRecName(h, "Lines");
  WriteEntHatch(pl, h, 0, false);
  pl = ReadEntity(pl.addr);
  ASSERT_EQ(int(pl.hatched), 1);
  HatchRec after;
  Start(kSF6Fillet);
  Pick(10, 0);
  Pick(20, 10);
  Exit();
  Exit();
  ASSERT_TRUE(GetEntHatchDef(FirstPline(), after)) << "before undo";
  undo->UndoStep();
  undo->RedoStep();
  EXPECT_EQ(Drawing(),
            "entities 1\nkind 25 colour 1 hatched 1 closed 1 flag 0 z0..96 "
            "(0,0)(18,0 b0.414214)(20,2)(20,20)(0,20)\n");
  ASSERT_TRUE(GetEntHatchDef(FirstPline(), after));
  EXPECT_EQ(HatchRecName(after), "Lines");
}

TEST_F(PolylineCornerTest, AFilletKeepsBothVoidsAndTheElevations) {
  EntRecord pl = AddPline({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, true, 5.0, 50.0);
  AddVoid(pl, {{5, 5}, {10, 5}, {10, 10}});
  AddVoid(pl, {{20, 5}, {25, 5}, {25, 10}});
  RunCorner(kSF6Fillet, {30, 30, 0}, {0, 20, 0},
            "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z5..50 "
            "(0,0)(40,0)(40,30)(2,30 b0.414214)(0,28) void(5,5)(10,5)(10,10) void(20,5)(25,5)(25,10)\n");
}

TEST_F(PolylineCornerTest, ZeroDistancesLeaveTheCornerSharp) {
  Square20();
  SetSavevarChamferDist1(0.0);
  SetSavevarChamferDist2(0.0);
  const std::string before = Drawing();
  Start(kSF7Chamfer);
  Pick(10, 0);
  Pick(20, 10);
  Exit();
  Exit();
  EXPECT_EQ(Drawing(), before);
}

TEST_F(PolylineCornerTest, RefusedCornersLeaveTheDrawingAsItWas) {
  Square20();
  AddPline({{-10, -10}, {0, -10, 1.0}, {0, 0}}, false);  // a line, then a half circle through (5,-5)
  SetSavevarFilletRadius(25.0);
  Refused(kSF6Fillet, {10, 0, 0}, {20, 10, 0}, kMsgCornerTooLarge);
  SetSavevarFilletRadius(2.0);
  Refused(kSF6Fillet, {10, 0, 0}, {10, 20, 0}, kMsgCornerNotAdjacent);
  Refused(kSF7Chamfer, {10, 0, 0}, {10, 20, 0}, kMsgCornerVoidSecond);
  Refused(kSF7Chamfer, {5, -5, 0}, {-5, -10, 0}, kMsgCornerNotStraight);
}

TEST_F(PolylineCornerTest, ASecondPickOnAnotherPolylineKeepsWaiting) {
  Square20();
  AddPline({{40, 0}, {60, 0}, {60, 20}}, false);
  const std::string before = Drawing();
  Start(kSF6Fillet);
  Pick(10, 0);
  Pick(50, 0);
  EXPECT_EQ(Errors().back(), kMsgCornerOtherPline);
  EXPECT_EQ(Drawing(), before);
  Pick(20, 10);  // the second segment of the first polyline after all
  Exit();
  Exit();
  EXPECT_NE(Drawing(), before);
}

TEST_F(PolylineCornerTest, F1SetsTheRadiusInTheUsersUnits) {
  double four = 0.0;
  ASSERT_TRUE(todis("4", four));
  const double side = 10.0 * four;
  AddPline({{0, 0}, {side, 0}, {side, side}, {0, side}}, true);
  view_window_set(-side, -side, 2 * side, 2 * side);
  view_setup();
  Start(kSF6Fillet);
  FnKey(1);
  TypeInField("4");
  EXPECT_DOUBLE_EQ(SavevarFilletRadius(), four);
  Pick(side / 2, 0);
  Pick(side, side / 2);
  Exit();
  Exit();
  std::ostringstream want;
  want << "(" << side - four << ",0 b0.414214)(" << side << "," << four << ")";
  EXPECT_NE(Drawing().find(want.str()), std::string::npos) << Drawing();
}

// The pieces of the corner operation on their own.
TEST_F(PolylineCornerTest, SharedEndsAndTenthPointsOfPieces) {
  auto line = [](point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    return e;
  };
  const EntRecord base = line({0, 0, 0}, {10, 0, 0});
  struct Shared {
    const char* name;
    EntRecord other;
    bool found;
    point at;
  } shared[] = {
      {"at the end", line({10, 0, 0}, {10, 10, 0}), true, {10, 0, 0}},
      {"at the start, the other reversed", line({0, 5, 0}, {0, 0, 0}), true, {0, 0, 0}},
      {"apart", line({0, 1, 0}, {10, 1, 0}), false, {0, 0, 0}},
  };
  for (const Shared& c : shared) {
    SCOPED_TRACE(c.name);
    point p{-1, -1, 0};
    ASSERT_EQ(corner_commonpt(base, c.other, p), c.found);
    if (c.found) {
      EXPECT_LT(std::hypot(p.x - c.at.x, p.y - c.at.y), 1e-12);
    }
  }
  EntRecord arc;
  ent_init(arc, kEntArc);
  arc.circle.centre = point{0, 0, 0};
  arc.circle.radius = 10;
  arc.circle.startang = 0;
  arc.circle.endang = std::numbers::pi / 2;
  const double tenth = std::numbers::pi / 20;
  struct Tenth {
    const char* name;
    const EntRecord* piece;
    point end;
    bool found;
    point at;
  } tenths[] = {
      {"line from its start", &base, {0, 0, 0}, true, {1, 0, 0}},
      {"line from its end", &base, {10, 0, 0}, true, {9, 0, 0}},
      {"line from its middle", &base, {5, 0, 0}, false, {0, 0, 0}},
      {"arc from its start", &arc, {10, 0, 0}, true, {10 * std::cos(tenth), 10 * std::sin(tenth), 0}},
      {"arc from its end", &arc, {0, 10, 0}, true, {10 * std::sin(tenth), 10 * std::cos(tenth), 0}},
  };
  for (const Tenth& c : tenths) {
    SCOPED_TRACE(c.name);
    point p{-1, -1, 0};
    ASSERT_EQ(ent_tenthpt(*c.piece, c.end, p), c.found);
    EXPECT_LT(std::hypot(p.x - c.at.x, p.y - c.at.y), 1e-9) << p.x << "," << p.y;
  }
}

TEST_F(PolylineCornerTest, AChainIsEnteredAtAnEndNoOtherPieceShares) {
  auto stored = [&](point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    EXPECT_TRUE(ssAdd(kSetCornerPieces, e));
    return e;
  };
  // In set order the middle piece comes first; its ends are both shared.
  stored({10, 0, 0}, {20, 0, 0});
  stored({20, 0, 0}, {30, 0, 0});
  stored({0, 0, 0}, {10, 0, 0});
  point p{};
  ASSERT_TRUE(chain_freeend(kSetCornerPieces, kSetCornerScratch, p));
  EXPECT_NEAR(p.x, 29.0, 1e-12);
  EXPECT_NEAR(p.y, 0.0, 1e-12);
  EXPECT_EQ(ssLength(kSetCornerScratch), 0) << "the scratch set is left empty";
  // A closed chain has no free end.
  stored({30, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(chain_freeend(kSetCornerPieces, kSetCornerScratch, p));
  ssClear(kSetCornerPieces);
}

TEST_F(PolylineCornerTest, TwoLinesThatDoNotMeetAreFilletedAtTheirCrossing) {
  auto stored = [&](point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    return e;
  };
  SetSavevarFilletTrim(true);
  struct Case {
    const char* name;
    double radius;
    const char* drawing;
  } cases[] = {
      // Both lines reach out to the fillet's ends: (18,0) and (20,2).
      {"radius 2", 2.0,
       "entities 3\nkind 1 colour 1 hatched 0 0,0-18,0\nkind 1 colour 1 hatched 0 20,2-20,20\n"
       "kind 4 colour 1 hatched 0 18,2 r2 4.71239..6.28319\n"},
      {"radius 0 only trims", 0.0,
       "entities 2\nkind 1 colour 1 hatched 0 0,0-20,0\nkind 1 colour 1 hatched 0 20,0-20,20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntRecord a = stored({0, 0, 0}, {15, 0, 0});
    EntRecord b = stored({20, 5, 0}, {20, 20, 0});
    SetSavevarFilletRadius(c.radius);
    EXPECT_EQ(fillet_linlin(a, b, {5, 0, 0}, -1, false, {20, 10, 0}), kFilletMade);
    EXPECT_EQ(Drawing(), c.drawing);
    ModeRecord m;
    mode_init(m);
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, m); ent_get(e, at, false);) {
      ent_next(at, e, m);
      ent_del(e);
    }
  }
  EntRecord a = stored({0, 0, 0}, {15, 0, 0});
  EntRecord b = stored({0, 5, 0}, {15, 5, 0});
  const std::string before = Drawing();
  EXPECT_EQ(fillet_linlin(a, b, {5, 0, 0}, -1, false, {5, 5, 0}), kFilletRadiusTooSmall);
  EXPECT_EQ(Errors().back(), kMsgCornerParallel);
  EXPECT_EQ(Drawing(), before);
}

TEST_F(PolylineCornerTest, AbsorbTakesThePolylinesOfTheSetAsVoidsOfTheTargetAlone) {
  EntRecord target = AddPline({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true);
  EntRecord small = AddPline({{5, 5}, {10, 5}, {10, 10}}, true);
  EntRecord holed = AddPline({{20, 20}, {35, 20}, {35, 35}}, true);
  AddVoid(holed, {{25, 25}, {30, 25}, {30, 30}});
  ssClear(kSetCornerVoids);
  ASSERT_TRUE(ssAdd(kSetCornerVoids, small));
  ASSERT_TRUE(ssAdd(kSetCornerVoids, holed));
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kSetCornerVoids);
  int32_t count = 0;
  ssClear(kSetAbsorbTarget);
  const std::string before = Drawing();
  EXPECT_FALSE(plvoid_absorb_set(target, m, count));
  EXPECT_EQ(Errors().back(), kMsgAbsorbNotOne);
  EXPECT_EQ(Drawing(), before);
  ASSERT_TRUE(ssAdd(kSetAbsorbTarget, target));
  EXPECT_TRUE(plvoid_absorb_set(target, m, count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Errors().back(), kMsgAbsorbHasVoids) << "a polyline with voids stays";
  EXPECT_EQ(Drawing(),
            "entities 2\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 (0,0)(40,0)(40,40)(0,40) "
            "void(5,5)(10,5)(10,10)\n"
            "kind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 (20,20)(35,20)(35,35) void(25,25)(30,25)(30,30)\n");
  ssClear(kSetAbsorbTarget);
  ssClear(kSetCornerVoids);
}

TEST_F(PolylineCornerTest, AnOpenPolylineIsRebuiltFromItsFreeEnd) {
  AddPline({{0, 0}, {20, 0}, {20, 20}}, false);
  RunCorner(kSF6Fillet, {20, 10, 0}, {10, 0, 0},
            "entities 1\nkind 25 colour 1 hatched 0 closed 0 flag 0 z0..96 (0,0)(18,0 b0.414214)(20,2)(20,20)\n");
}

TEST_F(PolylineCornerTest, TheRebuiltPolylineKeepsItsAttributesAndSolidFlag) {
  EntRecord pl = Square20();
  EntPolyline p = pl.pline;
  p.plflag2 = 1;
  pl.pline = p;
  ASSERT_TRUE(ent_update(pl));
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, "ROOM");
  SetAtrString(a, "Kitchen");
  ASSERT_TRUE(atr_link2ent(a, pl));
  ASSERT_TRUE(ent_update(pl));
  const std::string before = Drawing();
  Start(kSF6Fillet);
  Pick(10, 0);
  Pick(20, 10);
  Exit();
  Exit();
  const std::string after = Drawing();
  EXPECT_EQ(after,
            "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 1 z0..96 (0,0)(18,0 b0.414214)(20,2)(20,20)(0,20)\n");
  EXPECT_TRUE(eq_lgl_addr(LastPline(), lgl_addr{FirstPline().addr})) << "the restricted editor goes on with it";
  AtrRecord got;
  ASSERT_TRUE(atr_find(FirstPline().atrfirst, "ROOM", got));
  EXPECT_EQ(AtrString(got), "Kitchen");
  ExpectUndoRedo(before, after);
  EXPECT_TRUE(atr_find(FirstPline().atrfirst, "ROOM", got)) << "redone";
  undo->UndoStep();
  EXPECT_TRUE(atr_find(FirstPline().atrfirst, "ROOM", got)) << "undone, the old polyline has it again";
}

// A corner that fails after the polyline was taken apart gives back the
// polyline with its voids.
TEST_F(PolylineCornerTest, AFailedCornerGivesBackTheVoids) {
  EntRecord pl = AddPline({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, true);
  AddVoid(pl, {{5, 5}, {10, 5}, {10, 10}});
  AddVoid(pl, {{20, 5}, {25, 5}, {25, 10}});
  SetSavevarFilletRadius(100.0);
  Refused(kSF6Fillet, {30, 30, 0}, {0, 20, 0}, kMsgCornerTooLarge);
  EXPECT_NE(Drawing().find("void(5,5)(10,5)(10,10) void(20,5)(25,5)(25,10)"), std::string::npos) << Drawing();
}

}  // namespace
}  // namespace krvn::test
