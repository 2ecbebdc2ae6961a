// The corner and trim geometry, the line-circle fillet solver and the
// fillet, chamfer, two-line trim and one-line trim commands, run through
// the command driver on a drawing in plan view at a pixel size of 0.1.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/drawing_init.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/corner_picks.h"
#include "edit2d/fillet_command.h"
#include "edit2d/fillet_constructions.h"
#include "edit2d/fillet_solver.h"
#include "edit2d/select_fixture.h"
#include "edit2d/trim1ln_command.h"
#include "edit2d/trim2ln_command.h"
#include "files/post_open_fixups.h"
#include "geometry/vectors.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The same direction, whatever turn it is given in.
void ExpectSameAngle(double got, double want) {
  double d = std::fmod(got - want, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d < -kPi) d += 2 * kPi;
  EXPECT_NEAR(d, 0.0, 1e-9) << got << " against " << want;
}

class CornerTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarZBase(0);
    SetSavevarZHeight(0);
    SetSavevarLayerSearch(false);
    SetSavevarFilletTrim(true);
    SetSavevarFilletRadius(2.0);
    SetSavevarChamferDist1(2.0);
    SetSavevarChamferDist2(2.0);
    SetSavevarTrim1lnByEntity(false);
    SetSavevarPickBoxHalfSize(20);
    SetSavevarSelMode(kSelEntity);
  }
  lgl_addr Arc(point c, double r, double s, double e) {
    EntRecord a;
    EntInitDefault(a, kEntArc, 0);
    a.circle.centre = c;
    a.circle.radius = r;
    a.circle.startang = s;
    a.circle.endang = e;
    AddEntity(a, layer.addr);
    return a.addr;
  }
  EntRecord Read(lgl_addr a) { return ReadEntity(a); }
  void Start(int32_t menu) {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(menu);
  }
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
  bool Shown(int number) {
    const std::vector<int> e = Errors();
    return std::find(e.begin(), e.end(), number) != e.end();
  }
  void ExpectLine(lgl_addr a, point p1, point p2) {
    const EntRecord e = Read(a);
    ASSERT_EQ(e.kind, kEntLine);
    EXPECT_POINT_NEAR(Copy(e.line.p1), p1, 1e-9);
    EXPECT_POINT_NEAR(Copy(e.line.p2), p2, 1e-9);
  }
};

// ---- the cutting routines ----

TEST_F(CornerTest, LineTrimKeepsThePickedSideAndExtendsBeyondItsEnd) {
  const struct {
    point p, pick;
    point p1, p2;
  } cases[] = {
      {{4, 0, 0}, {8, 0, 0}, {4, 0, 0}, {10, 0, 0}},
      {{4, 0, 0}, {2, 0, 0}, {0, 0, 0}, {4, 0, 0}},
      {{15, 0, 0}, {8, 0, 0}, {0, 0, 0}, {15, 0, 0}},
      {{0.05, 0, 0}, {8, 0, 0}, {0, 0, 0}, {10, 0, 0}},  // within a pixel of an end: unchanged
  };
  for (const auto& c : cases) {
    const lgl_addr a = Line({0, 0, 0}, {10, 0, 0});
    EntRecord e = Read(a);
    ASSERT_TRUE(corner::line_trim_to(e, c.pick, c.p));
    ExpectLine(a, c.p1, c.p2);
  }
}

TEST_F(CornerTest, ArcCutAtItsStartWithThePickBeforeItBecomesACircle) {
  const lgl_addr a = Arc({0, 0, 0}, 5, kPi / 2, kPi);
  EntRecord e = Read(a);
  // The cut direction is the start; the pick lies just before the start.
  const double k = kPi / 2 - 0.0005;
  ASSERT_TRUE(corner::arc_trim_to(e, point{0, 5, 0}, point{5 * std::cos(k), 5 * std::sin(k), 0}));
  EXPECT_EQ(Read(a).kind, kEntCircle);
  // A circle given to the arc cut keeps its shape.
  const lgl_addr c = Circle({20, 0, 0}, 3);
  EntRecord ce = Read(c);
  ASSERT_TRUE(corner::arc_trim_to(ce, point{23, 0, 0}, point{20, 3, 0}));
  EXPECT_EQ(Read(c).kind, kEntCircle);
}

TEST_F(CornerTest, CornerOfShortOrParallelLinesIsRefused) {
  corner::Corner c;
  EXPECT_FALSE(corner::corner_2lines({0, 0, 0}, {0.1, 0, 0}, {5, -5, 0}, {5, 5, 0}, {0, 0, 0}, {5, 1, 0}, c));
  EXPECT_TRUE(Errors().empty());
  EXPECT_FALSE(corner::corner_2lines({0, 0, 0}, {10, 0, 0}, {0, 2, 0}, {10, 2, 0}, {1, 0, 0}, {1, 2, 0}, c));
  EXPECT_TRUE(Shown(corner::kMsgNoCrossing));
}

TEST_F(CornerTest, ATouchingLineLeavesBothCircleAnglesUnset) {
  const lgl_addr c = Circle({0, 0, 0}, 5);
  const lgl_addr l = Line({-10, 5, 0}, {10, 5, 0});
  point p;
  double a = 0, b = 0;
  ASSERT_TRUE(corner::lincrc_pick_ang(Read(c), Read(l), {0, 4, 0}, 1, p, a, b, {1, 5, 0}));
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_POINT_NEAR(p, (point{0, 5, 0}), 1e-6);
}

// ---- the arc-arc fillet ----

TEST_F(CornerTest, ArcArcFilletBetweenTwoCirclesLeavesThemWhole) {
  const lgl_addr c1 = Circle({0, 0, 0}, 5), c2 = Circle({20, 0, 0}, 5);
  SetSavevarFilletRadius(6);
  EntRecord a = Read(c1), b = Read(c2), f;
  ASSERT_TRUE(corner::fillet_arcs_calc(a, b, f, {5, 1, 0}, {15, 1, 0}, true, true));
  EXPECT_POINT_NEAR(Copy(f.circle.centre), (point{10, std::sqrt(21.0), 0}), 1e-9);
  EXPECT_NEAR(Copy(f.circle.radius), 6, 1e-12);
  const point c = f.circle.centre;
  const double r = f.circle.radius, s = f.circle.startang, e = f.circle.endang;
  EXPECT_POINT_NEAR((point{c.x + r * std::cos(s), c.y + r * std::sin(s), 0}),
                    (point{50.0 / 11, 5 * std::sqrt(21.0) / 11, 0}), 1e-9);
  EXPECT_POINT_NEAR((point{c.x + r * std::cos(e), c.y + r * std::sin(e), 0}),
                    (point{170.0 / 11, 5 * std::sqrt(21.0) / 11, 0}), 1e-9);
  EXPECT_EQ(Read(c1).kind, kEntCircle);
  EXPECT_EQ(Read(c2).kind, kEntCircle);

  SetSavevarFilletRadius(2);  // no fillet reaches both
  const size_t errors = Errors().size();
  EXPECT_FALSE(corner::fillet_arcs_calc(a, b, f, {5, 1, 0}, {15, 1, 0}, true, true));
  EXPECT_EQ(Errors().size(), errors);
}

TEST_F(CornerTest, ArcArcRoomCheckRefusesTooNarrowAGap) {
  const lgl_addr c1 = Circle({0, 0, 0}, 5), c2 = Circle({8, 0, 0}, 5);
  EntRecord a = Read(c1), b = Read(c2), f;
  SetSavevarFilletRadius(1);
  EXPECT_FALSE(corner::fillet_arcs_calc(a, b, f, {4, 0.5, 0}, {4, -0.5, 0}, false, false));
  EXPECT_TRUE(Shown(corner::kMsgNoRoomForFillet));
  sink.writes.clear();
  SetSavevarFilletRadius(0.9);
  corner::fillet_arcs_calc(a, b, f, {4, 0.5, 0}, {4, -0.5, 0}, false, false);
  EXPECT_FALSE(Shown(corner::kMsgNoRoomForFillet));
}

TEST_F(CornerTest, ArcArcRoomCheckWhoseSegmentMissesItsCircleRefusesAndChangesNothing) {
  // The second centre lies inside the first circle: the segment between
  // the centres never reaches the first circle.
  Circle({0, 0, 0}, 5);
  Circle({3, 0, 0}, 3);
  const std::string before = Drawing();
  std::vector<EntRecord> e = Entities();
  EntRecord f;
  SetSavevarFilletRadius(0.5);
  EXPECT_FALSE(corner::fillet_arcs_calc(e[0], e[1], f, {3.5, 0.2, 0}, {3.5, -0.2, 0}, true, true));
  EXPECT_TRUE(Shown(corner::kMsgNoRoomForFillet));
  EXPECT_EQ(Drawing(), before);
}

// The picks' midpoint (moved half-way to the nearer crossing) lies inside
// one circle only. The room is measured from where the line of the centres
// leaves that circle on its far side, whichever circle is the larger.
TEST_F(CornerTest, ArcArcRoomCheckWithTheMidpointInsideOneCircleOnly) {
  struct Case {
    point c1;
    double r1;
    point c2;
    double r2;
    point pick1, pick2;
    double radius;
    bool room;
  };
  const Case cases[] = {
      // inside circle 1 only, circle 2 the smaller
      {{0, 0, 0}, 10, {12, 0, 0}, 5, {5, 1, 0}, {5, -1, 0}, 1, true},
      {{0, 0, 0}, 10, {12, 0, 0}, 5, {6, 3, 0}, {8, 5, 0}, 1, true},
      {{0, 0, 0}, 20, {25, 0, 0}, 8, {15, 5, 0}, {15, -5, 0}, 2, true},
      // inside circle 2 only, circle 1 the smaller
      {{0, 0, 0}, 5, {12, 0, 0}, 10, {7, 1, 0}, {7, -1, 0}, 1, true},
      {{0, 0, 0}, 8, {25, 0, 0}, 20, {10, 5, 0}, {10, -5, 0}, 2, true},
      // the far side of circle 1 lies 17 from circle 2: 2R = 18 leaves no
      // room, 2R = 16 does
      {{0, 0, 0}, 10, {12, 0, 0}, 5, {5, 1, 0}, {5, -1, 0}, 9, false},
      {{0, 0, 0}, 10, {12, 0, 0}, 5, {5, 1, 0}, {5, -1, 0}, 8, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "r1 " << k.r1 << " r2 " << k.r2 << " R " << k.radius << " pick "
                                    << k.pick1.x << "," << k.pick1.y);
    sink.writes.clear();
    EntRecord a, b, f;
    EntInitDefault(a, kEntCircle, 0);
    EntInitDefault(b, kEntCircle, 0);
    a.circle.centre = k.c1;
    a.circle.radius = k.r1;
    b.circle.centre = k.c2;
    b.circle.radius = k.r2;
    SetSavevarFilletRadius(k.radius);
    const bool made = corner::fillet_arcs_calc(a, b, f, k.pick1, k.pick2, false, false);
    EXPECT_EQ(Shown(corner::kMsgNoRoomForFillet), !k.room);
    if (!k.room) {
      EXPECT_FALSE(made);
      continue;
    }
    if (!made) continue;  // no candidate fits: refused without a message
    // The fillet touches both circles.
    const point fc = f.circle.centre;
    const double fr = f.circle.radius;
    EXPECT_NEAR(fr, k.radius, 1e-9);
    for (const auto& [c, r] : {std::pair{k.c1, k.r1}, std::pair{k.c2, k.r2}}) {
      const double d = std::hypot(fc.x - c.x, fc.y - c.y);
      EXPECT_NEAR(std::min(std::fabs(d - (r + fr)), std::fabs(d - std::fabs(r - fr))), 0.0, 1e-9);
    }
  }
}

// ---- the line-circle solver ----

TEST_F(CornerTest, SolverRefusesRadiiOutOfRangeAndChangesNothing) {
  const lgl_addr l = Line({0, 0, 0}, {20, 0, 0});
  const lgl_addr a = Arc({10, 5, 0}, 3, kPi, 2 * kPi);
  const std::string before = Drawing();
  const struct {
    double radius;
    int32_t result;
  } cases[] = {{2e8, kFilletRadiusTooLarge}, {NAN, kFilletRadiusTooLarge}, {0, kFilletRadiusTooSmall},
               {-1, kFilletRadiusTooSmall}};
  for (const auto& c : cases) {
    SetSavevarFilletRadius(c.radius);
    EXPECT_EQ(fillet_linarc(Read(l), Read(a), {2, 0, 0}, {8, 3, 0}, 1, false, nullptr, false, -1, true), c.result)
        << c.radius;
    EXPECT_EQ(Drawing(), before);
  }
}

TEST_F(CornerTest, SolverPlacesTheCentreInsideOrOutsideByTheLinePoint) {
  SetSavevarFilletTrim(false);
  SetSavevarFilletRadius(1);
  const lgl_addr l = Line({-10, 1, 0}, {10, 1, 0});
  const lgl_addr c = Circle({0, 0, 0}, 5);
  // Between the crossings: inside, at r - R from the centre.
  ASSERT_EQ(fillet_linarc(Read(l), Read(c), {1, 1, 0}, {1, 4, 0}, 1, false, nullptr, false, -1, false), kFilletMade);
  std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_NEAR(std::sqrt(pnt_distsq(Copy(e[2].circle.centre), point{0, 0, 0})), 4.0, 1e-9);
  EXPECT_NEAR(std::fabs(e[2].circle.centre.y - 1.0), 1.0, 1e-9);  // R from the line
  // Beyond the crossing on the second end's side: outside, at r + R.
  ASSERT_EQ(fillet_linarc(Read(l), Read(c), {8, 1, 0}, {4, 4, 0}, 1, false, nullptr, false, -1, false), kFilletMade);
  e = Entities();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_NEAR(std::sqrt(pnt_distsq(Copy(e[3].circle.centre), point{0, 0, 0})), 6.0, 1e-9);
  EXPECT_GT(Copy(e[3].circle.centre.x), 0.0);
}

TEST_F(CornerTest, SolverOnAMissedFullCircleStoresTheGapCircle) {
  SetSavevarFilletRadius(1);
  const lgl_addr l = Line({-20, 0, 0}, {20, 0, 0});
  const lgl_addr c = Circle({0, 10, 0}, 5);
  const lgl_addr a = Arc({0, 10, 0}, 5, kPi, 2 * kPi);
  EXPECT_EQ(fillet_linarc(Read(l), Read(a), {0, 0, 0}, {0, 5, 0}, 1, false, nullptr, false, -1, false), kFilletNone);
  ASSERT_EQ(fillet_linarc(Read(l), Read(c), {0, 0, 0}, {0, 5, 0}, 1, true, nullptr, false, -1, false), kFilletMade);
  const std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[3].kind, kEntCircle);
  EXPECT_NEAR(Copy(e[3].circle.radius), 2.5, 1e-9);
  EXPECT_POINT_NEAR(Copy(e[3].circle.centre), (point{0, 2.5, 0}), 1e-9);
  ExpectLine(l, {-20, 0, 0}, {20, 0, 0});  // neither is trimmed
}

TEST(FilletSolverGeometry, TangencyIsWithinATenthOfAUnit) {
  EntRecord l{}, c{};
  l.kind = kEntLine;
  l.line.p1 = point{-10, 4.95, 0};
  l.line.p2 = point{10, 4.95, 0};
  c.kind = kEntCircle;
  c.circle.centre = point{0, 0, 0};
  c.circle.radius = 5;
  EXPECT_TRUE(line_tangent_crc(l, c));
  l.line.p1 = point{-10, 4.85, 0};
  l.line.p2 = point{10, 4.85, 0};
  EXPECT_FALSE(line_tangent_crc(l, c));
}

// ---- menu 541 ----

TEST_F(CornerTest, FilletOfTwoLinesTrimsBothToTheArc) {
  const lgl_addr l1 = Line({0, 0, 0}, {12, 0, 0}), l2 = Line({10, 10, 0}, {10, -3, 0});
  const std::string before = Drawing();
  Start(kMenuFillet);
  Click(2, 0);
  Click(10, 8);
  ExpectLine(l1, {0, 0, 0}, {8, 0, 0});
  ExpectLine(l2, {10, 10, 0}, {10, 2, 0});
  const std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[2].kind, kEntArc);
  EXPECT_POINT_NEAR(Copy(e[2].circle.centre), (point{8, 2, 0}), 1e-9);
  EXPECT_NEAR(Copy(e[2].circle.radius), 2, 1e-12);
  ExpectSameAngle(e[2].circle.startang, -kPi / 2);
  ExpectSameAngle(e[2].circle.endang, 0);
  ExpectUndoRedo(before);
  EXPECT_EQ(Menu(), 3);  // the next first entity
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(CornerTest, FilletOfZeroRadiusTrimsToTheCornerAndNearlyParallelLinesChangeNothing) {
  SetSavevarFilletRadius(0);
  const lgl_addr l1 = Line({0, 0, 0}, {12, 0, 0}), l2 = Line({10, 10, 0}, {10, -3, 0});
  Start(kMenuFillet);
  Click(2, 0);
  Click(10, 8);
  ExpectLine(l1, {0, 0, 0}, {10, 0, 0});
  ExpectLine(l2, {10, 10, 0}, {10, 0, 0});
  EXPECT_EQ(Entities().size(), 2u);
  Exit();

  // Lines 0.3 degrees apart meet far away, but no centre lies R from both.
  SetSavevarFilletRadius(2);
  Line({0, 20, 0}, {30, 20, 0});
  Line({0, 18, 0}, {30, 18 + 30 * std::tan(0.3 * kPi / 180), 0});
  stopgroup_all();  // a command start ends the groups too
  const std::string before = Drawing();
  Start(kMenuFillet);
  Click(5, 20);
  Click(5, 18 + 5 * std::tan(0.3 * kPi / 180));
  EXPECT_EQ(Drawing(), before);
  EXPECT_TRUE(Shown(corner::kMsgNoCrossing));
  Exit();
}

TEST_F(CornerTest, FilletOfALineAndAnArcItMissesTouchesBoth) {
  const lgl_addr l = Line({0, 0, 0}, {20, 0, 0});
  const lgl_addr a = Arc({10, 5, 0}, 3, kPi, 2 * kPi);
  const std::string before = Drawing();
  Start(kMenuFillet);
  Click(2, 0);
  Click(10, 2);  // the arc's lowest point
  EXPECT_TRUE(Shown(corner::kMsgNoCrossing));  // then the apart fillet
  ExpectLine(l, {0, 0, 0}, {6, 0, 0});
  const EntRecord arc = Read(a);
  const point c = arc.circle.centre;
  EXPECT_POINT_NEAR((point{c.x + 3 * std::cos(arc.circle.startang), c.y + 3 * std::sin(arc.circle.startang), 0}),
                    (point{7.6, 3.2, 0}), 1e-9);
  const std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_POINT_NEAR(Copy(e[2].circle.centre), (point{6, 2, 0}), 1e-9);
  ExpectUndoRedo(before);
  Exit();
}

TEST_F(CornerTest, FilletOfALineAndAnArcThatShareAnEndTouchesBoth) {
  // The arc starts at (10.5, 0.5): within one unit of the line's end.
  Line({0, 0, 0}, {10, 0, 0});
  Arc({10.5, 5.5, 0}, 5, -kPi / 2, 0);
  SetSavevarFilletRadius(1);
  const std::string before = Drawing();
  Start(kMenuFillet);
  Click(5, 0);
  Click(10.5 + 5 * std::cos(-kPi / 4), 5.5 + 5 * std::sin(-kPi / 4));
  const std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 3u);
  const point c = e[2].circle.centre;
  EXPECT_NEAR(Copy(e[2].circle.radius), 1, 1e-12);
  EXPECT_NEAR(c.y, 1, 1e-9);                                                // R from the line
  EXPECT_NEAR(std::sqrt(pnt_distsq(c, point{10.5, 5.5, 0})), 6, 1e-9);  // r + R from the centre
  ExpectUndoRedo(before);
  Exit();
}

TEST_F(CornerTest, FilletAtACrossingThatTheSolverRefusesPutsBothBack) {
  const lgl_addr l = Line({0, 0, 0}, {20, 0, 0});
  Arc({10, 0, 0}, 5, 0, kPi);
  // A radius no drawing holds (set as an older drawing might carry it).
  SetSavevarFilletRadius(5e8);
  stopgroup_all();  // a command start ends the groups too
  const std::string before = Drawing();
  Start(kMenuFillet);
  Click(2, 0);
  Click(7.5, 5 * std::sin(2 * kPi / 3));
  EXPECT_EQ(Drawing(), before);
  // The undo history holds no half of the attempt.
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  Exit();

  // With a radius that fits, both are cut at the crossing and rounded.
  SetSavevarFilletRadius(1);
  Start(kMenuFillet);
  Click(2, 0);
  Click(7.5, 5 * std::sin(2 * kPi / 3));
  const std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 3u);
  const EntRecord line = Read(l);
  EXPECT_LT(Copy(line.line.p2).x, 5.0 + 1e-9);
  EXPECT_EQ(e[2].kind, kEntArc);
  EXPECT_NEAR(Copy(e[2].circle.radius), 1, 1e-12);
  Exit();
}

TEST_F(CornerTest, FilletOfALineThroughAFullCircleChangesNothing) {
  Line({0, 0, 0}, {20, 0, 0});
  Circle({10, 0, 0}, 5);
  stopgroup_all();  // a command start ends the groups too
  const std::string before = Drawing();
  Start(kMenuFillet);
  Click(2, 0);
  Click(10 + 5 * std::cos(2.0), 5 * std::sin(2.0));
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(Menu(), 3);  // the next first entity
  Exit();
}

// The corner commands' "too large" and the distance formatter's are two
// messages under two names; the selection-set name prefix has one name.
// This file includes every header that names them.
TEST(CornerMessageNamesTest, EachMessageHasOneNameInOnePlace) {
  EXPECT_EQ(kMsgCornerValueTooLarge, 3590);
  EXPECT_EQ(kMsgValueTooLarge, 1324);
  EXPECT_EQ(kMsgSelSetName, 1384);
}

TEST_F(CornerTest, FilletRefusesTheSameEntityTwiceLockedLayersAndATooLargeRadius) {
  const lgl_addr l1 = Line({0, 0, 0}, {12, 0, 0});
  Start(kMenuFillet);
  Click(2, 0);
  Click(6, 0);
  EXPECT_TRUE(Shown(kMsgSameEntityTwice));
  EXPECT_EQ(Menu(), 3);
  Exit();  // back to the first entity
  FnKey(1);
  TypeInField("2000000000");
  EXPECT_TRUE(Shown(kMsgCornerValueTooLarge));
  EXPECT_DOUBLE_EQ(SavevarFilletRadius(), 2.0);
  FnKey(1);
  TypeInField("3");
  EXPECT_NE(SavevarFilletRadius(), 2.0);
  EXPECT_GT(SavevarFilletRadius(), 0.0);
  SetSavevarFilletRadius(2.0);
  Exit();

  LyrRecord other = NewLayer();
  const lgl_addr l2 = Line({10, 10, 0}, {10, -3, 0}, other.addr);
  lyr_lock(other.addr, true);
  SetSavevarLayerSearch(true);
  stopgroup_all();
  const std::string before = Drawing();
  Start(kMenuFillet);
  Click(2, 0);
  Click(10, 8);
  EXPECT_TRUE(Shown(kMsgLayerNotChangeable));
  EXPECT_EQ(Drawing(), before);
  Exit();
  Exit();
  ExpectLine(l1, {0, 0, 0}, {12, 0, 0});
  ExpectLine(l2, {10, 10, 0}, {10, -3, 0});
}

TEST_F(CornerTest, FilletOfTwoCirclesStoresTheArcBetweenThem) {
  Circle({0, 0, 0}, 5);
  Circle({20, 0, 0}, 5);
  SetSavevarFilletRadius(6);
  const std::string before = Drawing();
  Start(kMenuFillet);
  Click(5, 1);
  Click(15, 1);
  const std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].kind, kEntCircle);
  EXPECT_EQ(e[1].kind, kEntCircle);
  EXPECT_EQ(e[2].kind, kEntArc);
  EXPECT_POINT_NEAR(Copy(e[2].circle.centre), (point{10, std::sqrt(21.0), 0}), 1e-9);
  ExpectUndoRedo(before);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST(CornerPickTest, ArcsWhoseNumbersCannotBeWorkedAreNotSound) {
  EntRecord bad{};
  bad.kind = kEntArc;
  const double cases[][3] = {{0, 0, 1}, {-2, 0, 1}, {3, NAN, 1}, {3, 0, INFINITY}};
  for (const auto& c : cases) {
    bad.circle.radius = c[0];
    bad.circle.startang = c[1];
    bad.circle.endang = c[2];
    EXPECT_FALSE(CircularSound(bad)) << c[0] << " " << c[1] << " " << c[2];
  }
  bad.circle.radius = 3;
  bad.circle.startang = 0;
  bad.circle.endang = 1;
  EXPECT_TRUE(CircularSound(bad));
}

// ---- menu 542 ----

TEST_F(CornerTest, ChamferCutsBothLinesAndJoinsThemWithABevel) {
  const lgl_addr l1 = Line({0, 0, 0}, {12, 0, 0}), l2 = Line({10, 10, 0}, {10, -3, 0});
  SetSavevarChamferDist1(2);
  SetSavevarChamferDist2(3);
  const std::string before = Drawing();
  Start(kMenuChamfer);
  Click(2, 0);
  Click(10, 8);
  ExpectLine(l1, {0, 0, 0}, {8, 0, 0});
  ExpectLine(l2, {10, 10, 0}, {10, 3, 0});
  const std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_POINT_NEAR(Copy(e[2].line.p1), (point{8, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(e[2].line.p2), (point{10, 3, 0}), 1e-9);
  ExpectUndoRedo(before);
  Exit();
}

TEST_F(CornerTest, ChamferOfZeroDistancesOnlyTrimsAndANewFirstDistanceIsCopied) {
  const lgl_addr l1 = Line({0, 0, 0}, {12, 0, 0}), l2 = Line({10, 10, 0}, {10, -3, 0});
  Start(kMenuChamfer);
  FnKey(1);
  TypeInField("0");  // the first distance, copied into the second
  EXPECT_DOUBLE_EQ(SavevarChamferDist2(), 0.0);
  TypeInField("0");
  Click(2, 0);
  Click(10, 8);
  ExpectLine(l1, {0, 0, 0}, {10, 0, 0});
  ExpectLine(l2, {10, 10, 0}, {10, 0, 0});
  EXPECT_EQ(Entities().size(), 2u);
  Exit();
}

// ---- menu 543 ----

TEST_F(CornerTest, TwoLineTrimCutsCrossingLinesAndExtendsShortOnes) {
  const lgl_addr a = Line({0, 5, 0}, {20, 5, 0}), b = Line({10, 0, 0}, {10, 12, 0});
  const lgl_addr c = Line({0, 20, 0}, {4, 20, 0}), d = Line({8, 23, 0}, {8, 21, 0});
  const std::string before = Drawing();
  Start(kMenuTrim2ln);
  Click(3, 5);
  Click(10, 9);
  ExpectLine(a, {0, 5, 0}, {10, 5, 0});
  ExpectLine(b, {10, 5, 0}, {10, 12, 0});
  ExpectUndoRedo(before);
  Click(2, 20);
  Click(8, 22);
  ExpectLine(c, {0, 20, 0}, {8, 20, 0});
  ExpectLine(d, {8, 23, 0}, {8, 20, 0});
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(CornerTest, TwoLineTrimMakesTheCircleTheArcThatHoldsItsPick) {
  const lgl_addr l = Line({-10, 0, 0}, {10, 0, 0});
  const lgl_addr c = Circle({0, 0, 0}, 5);
  Start(kMenuTrim2ln);
  Click(-2.5, 5 * std::sin(2 * kPi / 3));  // the circle, left of its top
  Click(-8, 0);                             // the line's left part
  const EntRecord arc = Read(c);
  ASSERT_EQ(arc.kind, kEntArc);
  ExpectSameAngle(arc.circle.startang, 0);
  ExpectSameAngle(arc.circle.endang, kPi);
  ExpectLine(l, {-10, 0, 0}, {-5, 0, 0});
  Exit();
}

TEST_F(CornerTest, TwoLineTrimSkipsTheFirstEntityAfterTheExitKey) {
  const lgl_addr top = Line({0, 5, 0}, {20, 5, 0});
  Line({0, 5, 0}, {20, 5, 0});  // the same place, below it
  const lgl_addr b = Line({10, 0, 0}, {10, 12, 0});
  Start(kMenuTrim2ln);
  Click(3, 5);
  Exit();  // the first entity is skipped
  Click(3, 5);
  Click(10, 9);
  const std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 3u);
  ExpectLine(b, {10, 5, 0}, {10, 12, 0});
  // One of the two overlapping lines is cut, the other kept whole.
  int whole = 0, cut = 0;
  for (const EntRecord& x : e) {
    if (x.kind != kEntLine || eq_lgl_addr(x.addr, b)) continue;
    const double end = Copy(x.line.p2).x;
    whole += end == 20 ? 1 : 0;
    cut += std::fabs(end - 10) < 1e-9 ? 1 : 0;
  }
  EXPECT_EQ(whole, 1);
  EXPECT_EQ(cut, 1);
  (void)top;
  Exit();
  ExpectScratchSetsEmpty();
  EXPECT_EQ(ssLength(kSetSkipped), 0);
}

// ---- menu 546 ----

TEST_F(CornerTest, OneLineTrimCutsACircleAwayFromTheSidePoint) {
  const lgl_addr c = Circle({10, 10, 0}, 5);
  const std::string before = Drawing();
  Start(kMenuTrim1ln);
  Click(0, 10);   // the trim line
  Click(20, 10);
  Click(10, 20);  // the side that goes
  Click(15, 10);  // the circle
  const EntRecord arc = Read(c);
  ASSERT_EQ(arc.kind, kEntArc);
  // The part below the line stays.
  ExpectSameAngle(arc.circle.startang, kPi);
  ExpectSameAngle(arc.circle.endang, 2 * kPi);
  AtrRecord x, y;
  ASSERT_TRUE(trim1ln_last_line(x, y));
  EXPECT_POINT_NEAR(Copy(x.value.pntVal), (point{0, 10, 0}), 1e-12);
  EXPECT_POINT_NEAR(Copy(y.value.pntVal), (point{20, 10, 0}), 1e-12);
  ExpectUndoRedo(before);
  Exit();
}

TEST_F(CornerTest, OneLineTrimCutsExtendsAndFlipsTheSide) {
  const lgl_addr crossing = Line({5, 0, 0}, {5, 20, 0});
  const lgl_addr shortOne = Line({15, 2, 0}, {15, 6, 0});
  const lgl_addr later = Line({25, 0, 0}, {25, 20, 0});
  Start(kMenuTrim1ln);
  Click(0, 10);
  Click(30, 10);
  Click(2, 15);   // above goes
  Click(5, 3);    // crossing line: the part above is cut
  ExpectLine(crossing, {5, 0, 0}, {5, 10, 0});
  Click(15, 4);   // below without reaching: extended
  ExpectLine(shortOne, {15, 2, 0}, {15, 10, 0});
  FnKey(9);       // now below goes
  Click(25, 15);
  ExpectLine(later, {25, 10, 0}, {25, 20, 0});
  Exit();
}

TEST_F(CornerTest, OneLineTrimRefusesASecondPointOnTheFirst) {
  Start(kMenuTrim1ln);
  Click(3, 3);
  Click(3, 3);
  EXPECT_TRUE(Shown(kMsgTrimLineSamePoint));
  EXPECT_EQ(Menu(), 3);  // the second point again
  AtrRecord x, y;
  EXPECT_FALSE(trim1ln_last_line(x, y));
  Click(8, 3);
  EXPECT_TRUE(trim1ln_last_line(x, y));
  Exit();
  Exit();
}

TEST_F(CornerTest, OneLineTrimSplitsAnArcAndKeepsItWholeWhenThePieceCannotBeStored) {
  // An arc whose both ends lie below the line and whose middle rises above.
  SetSavevarSelMode(kSelArea);
  Arc({10, 5, 0}, 5, -kPi / 6, kPi + kPi / 6);
  Start(kMenuTrim1ln);
  Click(0, 8);
  Click(20, 8);
  Click(10, 15);
  Click(3, -2);  // the window
  Click(17, 12);
  std::vector<EntRecord> e = Entities();
  ASSERT_EQ(e.size(), 2u);  // split into two
  Exit();

  // The same arc on a layer of its own with the current layer locked:
  // nothing is lost.
  for (const EntRecord& old : e) {
    EntRecord d = old;
    ent_del(d);
  }
  LyrRecord own = NewLayer();
  EntRecord arc;
  EntInitDefault(arc, kEntArc, 0);
  arc.circle.centre = point{10, 5, 0};
  arc.circle.radius = 5;
  arc.circle.startang = -kPi / 6;
  arc.circle.endang = kPi + kPi / 6;
  AddEntity(arc, own.addr);
  SetSavevarLayerSearch(true);
  stopgroup_all();  // a command start ends the groups too
  const std::string before = Drawing();
  Start(kMenuTrim1ln);
  Click(0, 8);
  Click(20, 8);
  Click(10, 15);
  lyr_lock(SavevarCurrentLayer(), true);
  Click(3, -2);
  Click(17, 12);
  lyr_lock(SavevarCurrentLayer(), false);
  EXPECT_EQ(Drawing(), before);
  Exit();
}

}  // namespace
}  // namespace krvn::test
