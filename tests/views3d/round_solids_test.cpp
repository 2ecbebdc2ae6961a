// The 3D arc, cylinder, cone, dome and torus commands through the driver,
// started from the 3D creation page, with their base circles given in the
// circle input: its methods, its keys, and the shapes each command refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "commands/input_adapters.h"
#include "commands/state_machine.h"
#include "core/circle_input_settings.h"
#include "draw2d/circle_input.h"
#include "support/geometry_expect.h"
#include "draw2d/trunc_cone.h"
#include "views3d/arc_cylinder_commands.h"
#include "views3d/cone_dome_torus_commands.h"
#include "views3d/modelling_fixture.h"
#include "views3d/round_solid_common.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

class RoundSolidsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    SetSvSegCount(8);
    SetSvSegCount2(8);
    SetSvArcCcw(true);
    SetSvCircMethod(4);
    SetSvClosedEnds(false);
    SetSvObjZMode(1);
  }
  // The 3D creation page's key of a command: F6 arc, F7 vertical
  // cylinder, F9 cone, Shift+F1 dome, Shift+F2 torus.
  // A command that ended leaves the creation page waiting for the next.
  void OpenCommand(int32_t key) {
    if (StateOnStack(1063)) {
      undo->AddStop();
    } else {
      OpenCreatePage();
    }
    FnKey(key);
  }
  static point Origin(const EntRecord& e) {
    const mat4 m = e.matrix;
    return point{m.m[3][0], m.m[3][1], m.m[3][2]};
  }
  static size_t Count(int32_t kind) { return OfKind(kind).size(); }
  bool HasError(int n) const {
    for (int e : Errors())
      if (e == n || e == -n) return true;
    return false;
  }
};

TEST_F(RoundSolidsTest, TheArcByCentreClosesInTheStartDirectionAndTurnsTheOtherWayWithoutCounterClockwise) {
  OpenCommand(6);
  ASSERT_TRUE(StateOnStack(kMenuArc3D));
  ASSERT_TRUE(StateOnStack(kMenuCircleInput));
  FnKey(1);  // arc by centre
  EXPECT_EQ(SvCircMethod(), 0);

  // The end point in the start point's direction: a full circle.
  const std::string before = Drawing();
  Clicks({{5, 5, 0}, {15, 5, 0}, {30, 5, 0}});
  ASSERT_EQ(Count(kEntArc3D), 1u);
  EntRecord e = OfKind(kEntArc3D).back();
  EXPECT_POINT_NEAR(Origin(e), (point{5, 5, 0}), 1e-9);
  EXPECT_DOUBLE_EQ(Copy(e.arc3d.radius), 10);
  EXPECT_DOUBLE_EQ(Copy(e.arc3d.startang), 0);
  EXPECT_DOUBLE_EQ(Copy(e.arc3d.endang), 2 * kPi);
  EXPECT_EQ(Copy(e.arc3d.divs), 8);
  ExpectUndoRedo(before, Drawing());

  // A quarter counter-clockwise, then the complementary arc with the
  // direction key (F8) turned off.
  Clicks({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  e = OfKind(kEntArc3D).back();
  EXPECT_NEAR(Copy(e.arc3d.startang), 0, 1e-12);
  EXPECT_NEAR(Copy(e.arc3d.endang), kPi / 2, 1e-12);
  FnKey(8);
  EXPECT_FALSE(SvArcCcw());
  Clicks({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  e = OfKind(kEntArc3D).back();
  EXPECT_NEAR(Copy(e.arc3d.startang), kPi / 2, 1e-12);
  EXPECT_NEAR(Copy(e.arc3d.endang), 2 * kPi, 1e-12);
  EXPECT_EQ(Count(kEntArc3D), 3u);
}

TEST_F(RoundSolidsTest, TheCurrentMethodsKeyKeepsTheStepsTakenAndTheExitKeyRestartsIt) {
  OpenCommand(6);
  FnKey(1);
  Click(0, 0);  // the centre
  FnKey(1);     // already current: nothing restarts
  Clicks({{10, 0, 0}, {0, 10, 0}});
  ASSERT_EQ(Count(kEntArc3D), 1u);
  EXPECT_POINT_NEAR(Origin(OfKind(kEntArc3D).back()), (point{0, 0, 0}), 1e-9);

  // The exit key after the centre starts the method again: the next click
  // is a new centre.
  Click(100, 100);
  Exit();
  Clicks({{50, 0, 0}, {60, 0, 0}, {50, 10, 0}});
  ASSERT_EQ(Count(kEntArc3D), 2u);
  EXPECT_POINT_NEAR(Origin(OfKind(kEntArc3D).back()), (point{50, 0, 0}), 1e-9);

  // Another method's key switches at its entry step; the exit key at an
  // entry step goes back to the command, which leaves.
  FnKey(5);
  EXPECT_EQ(SvCircMethod(), 4);
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuArc3D));
}

TEST_F(RoundSolidsTest, EachMethodGivesItsCircle) {
  struct Case {
    const char* name;
    int32_t key;
    std::vector<point> clicks;
    point centre;
    double radius;
    bool full;
  } cases[] = {
      {"three points", 2, {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}}, {0, 0, 0}, 10, false},
      {"tangent at its start", 3, {{-10, 10, 0}, {0, 10, 0}, {10, 0, 0}}, {0, 0, 0}, 10, false},
      {"centre and point", 5, {{3, 4, 0}, {3, 9, 0}}, {3, 4, 0}, 5, true},
      {"diameter", 6, {{0, 0, 0}, {20, 0, 0}}, {10, 0, 0}, 10, true},
      {"three points, full", 7, {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}}, {0, 0, 0}, 10, true},
  };
  OpenCommand(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FnKey(c.key);
    const size_t before = Count(kEntArc3D);
    for (const point& p : c.clicks) Click(p.x, p.y);
    ASSERT_EQ(Count(kEntArc3D), before + 1);
    const EntRecord e = OfKind(kEntArc3D).back();
    EXPECT_POINT_NEAR(Origin(e), c.centre, 1e-9);
    EXPECT_NEAR(Copy(e.arc3d.radius), c.radius, 1e-9);
    if (c.full) {
      EXPECT_DOUBLE_EQ(Copy(e.arc3d.startang), 0);
      EXPECT_DOUBLE_EQ(Copy(e.arc3d.endang), 2 * kPi);
    }
  }
}

TEST_F(RoundSolidsTest, ImpossibleConstructionsAskForTheLastPointAgain) {
  OpenCommand(6);
  // Three points on a line.
  FnKey(2);
  Clicks({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  EXPECT_TRUE(HasError(123));
  Click(5, 5);  // the third point again
  EXPECT_EQ(Count(kEntArc3D), 1u);
  // A tangent arc whose end is its start point has no centre.
  FnKey(3);
  Clicks({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}});
  EXPECT_TRUE(HasError(546));
  EXPECT_EQ(Count(kEntArc3D), 1u);
}

TEST_F(RoundSolidsTest, AResetByteStartsTheMethodAnewWhileNoneResumesWhereTheLastRequestEnded) {
  // A caller of its own (a state of the table standing in for a command),
  // asking with the reset byte it is given.
  CircleRequest req{};
  uint8_t reset = 1;
  uint8_t* resetArg = &reset;
  int answers = 0;
  Script(100, 4, [&](uint8_t action, void*, void*) {
    int32_t next = 0;
    if (action == kActionEnter) menuSub1037(resetArg, kPromptArc3D, "", &req, &next);
    if (action == kActionContinue) ++answers;
    return next;
  });
  SetSvCircMethod(0);
  mstate_result(100);
  EXPECT_EQ(reset, 0);
  Clicks({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(Copy(req.result), 0);
  EXPECT_NEAR(Copy(req.radius), 10, 1e-12);
  EXPECT_EQ(Copy(req.resume), 3);
  // No reset byte (a macro's request): the request resumes at step 3 with
  // the centre and the start kept; one click gives the next arc.
  resetArg = nullptr;
  mstate_result(100);
  Click(-10, 0);
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(Copy(req.result), 0);
  EXPECT_NEAR(Copy(req.endang), kPi, 1e-12);
  // A key the input does not use is handed back: kind 2 with its code.
  reset = 1;
  resetArg = &reset;
  mstate_result(100);
  FnKey(9);
  EXPECT_EQ(answers, 3);
  EXPECT_EQ(Copy(req.result), 2);
  EXPECT_EQ(Copy(req.key), 323);
}

TEST_F(RoundSolidsTest, TheMacroArcRequestGetsTheCentreThenTheAnglesAndRadius) {
  MacroArcRec rec{};
  Script(100, 4, [&](uint8_t action, void*, void*) {
    int32_t next = 0;
    if (action == kActionEnter) getarc(&rec, &next);
    return next;
  });
  SetSvCircMethod(4);
  mstate_result(100);
  Clicks({{3, 4, 0}, {3, 9, 0}});
  EXPECT_EQ(Copy(rec.kind), 0);
  EXPECT_POINT_NEAR(Copy(rec.result1), (point{3, 4, 0}), 1e-12);
  EXPECT_POINT_NEAR(Copy(rec.result2), (point{0, 2 * kPi, 5}), 1e-12);
}

TEST_F(RoundSolidsTest, InvalidShapesAreRefusedAndStoreNothing) {
  // A vertical cylinder between equal base and height Z (slab mode 3).
  SetSavevarZBase(40);
  SetSavevarZHeight(40);
  SetSvSlabMode(3);
  OpenCommand(7);
  ASSERT_TRUE(StateOnStack(kMenuCylVert));
  const std::string before = Drawing();
  Clicks({{0, 0, 0}, {10, 0, 0}});
  EXPECT_TRUE(HasError(547));
  EXPECT_EQ(Count(kEntCylinder), 0u);
  EXPECT_EQ(Drawing(), before);
  SetSavevarZHeight(90);
  Clicks({{0, 0, 0}, {10, 0, 0}});
  ASSERT_EQ(Count(kEntCylinder), 1u);
  EXPECT_DOUBLE_EQ(Copy(OfKind(kEntCylinder).back().cyl.height), 50);
  EXPECT_DOUBLE_EQ(Origin(OfKind(kEntCylinder).back()).z, 40);
  Exit();

  // A torus whose tube is as wide as its ring.
  SetSvTubeRadius(10);
  SetSvTubeStart(0);
  SetSvTubeEnd(2 * kPi);
  OpenCommand(12);
  ASSERT_TRUE(StateOnStack(kMenuTorus));
  Clicks({{0, 0, 0}, {10, 0, 0}});
  EXPECT_TRUE(HasError(565));
  EXPECT_EQ(Count(kEntTorus), 0u);
  Clicks({{0, 0, 0}, {20, 0, 0}});
  EXPECT_EQ(Count(kEntTorus), 1u);
  Exit();

  // A dome whose latitudes are equal, then the upper half (Shift+F2).
  SetSvLatStart(0.5);
  SetSvLatEnd(0.5);
  OpenCommand(11);
  ASSERT_TRUE(StateOnStack(kMenuDome));
  Clicks({{0, 0, 0}, {10, 0, 0}});
  EXPECT_TRUE(HasError(564));
  EXPECT_EQ(Count(kEntSphere), 0u);
  FnKey(12);
  EXPECT_DOUBLE_EQ(SvLatStart(), 0);
  EXPECT_DOUBLE_EQ(SvLatEnd(), kPi / 2);
  Clicks({{0, 0, 0}, {10, 0, 0}});
  ASSERT_EQ(Count(kEntSphere), 1u);
  const EntRecord dome = OfKind(kEntSphere).back();
  EXPECT_DOUBLE_EQ(Copy(dome.sphere.startang2), 0);
  EXPECT_DOUBLE_EQ(Copy(dome.sphere.endang2), kPi / 2);
  EXPECT_DOUBLE_EQ(Copy(dome.sphere.radius), 10);
}

TEST_F(RoundSolidsTest, AnUprightConeNeedsOnlyItsBaseAndAnotherAsksForItsApex) {
  SetSavevarZBase(0);
  SetSavevarZHeight(30);
  SetSvConeApexAbove(true);
  OpenCommand(9);
  ASSERT_TRUE(StateOnStack(kMenuCone));
  const std::string before = Drawing();
  Clicks({{0, 0, 0}, {10, 0, 0}});
  ASSERT_EQ(Count(kEntCone), 1u);
  EntRecord e = OfKind(kEntCone).back();
  EXPECT_POINT_NEAR(Copy(e.cone.apex), (point{0, 0, 30}), 0);
  EXPECT_DOUBLE_EQ(Copy(e.cone.radius), 10);
  ExpectUndoRedo(before, Drawing());

  FnKey(10);  // the apex is picked from now on
  EXPECT_FALSE(SvConeApexAbove());
  Clicks({{0, 0, 0}, {10, 0, 0}});
  EXPECT_EQ(Count(kEntCone), 1u);
  Click(4, 3);
  ASSERT_EQ(Count(kEntCone), 2u);
  e = OfKind(kEntCone).back();
  EXPECT_POINT_NEAR(Copy(e.cone.apex), (point{4, 3, 30}), 0);
  // No height: refused.
  SetSavevarZHeight(0);
  Clicks({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}});
  EXPECT_TRUE(HasError(563));
  EXPECT_EQ(Count(kEntCone), 2u);
}

TEST_F(RoundSolidsTest, ATruncatedConeTakesItsTopRadiusAndRefusesATopOfNoRadius) {
  SetSavevarZBase(0);
  SetSavevarZHeight(30);
  SetSvConeApexAbove(true);  // the top straight above the base
  OpenCommand(10);
  ASSERT_TRUE(StateOnStack(kMenuTruncCone));
  const std::string before = Drawing();
  Clicks({{0, 0, 0}, {10, 0, 0}, {4, 3, 0}});
  ASSERT_EQ(Count(kEntTruncCone), 1u);
  const EntRecord e = OfKind(kEntTruncCone).back();
  EXPECT_DOUBLE_EQ(Copy(e.tcone.radius1), 10);
  EXPECT_DOUBLE_EQ(Copy(e.tcone.radius2), 5);
  EXPECT_POINT_NEAR(Copy(e.tcone.topcentre), (point{0, 0, 30}), 0);
  ExpectUndoRedo(before, Drawing());
  // A top of no radius is no truncated cone.
  Clicks({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}});
  EXPECT_TRUE(HasError(563));
  EXPECT_EQ(Count(kEntTruncCone), 1u);
  // A picked top centre: its z is not used.
  FnKey(10);
  EXPECT_FALSE(SvConeApexAbove());
  Clicks({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {22, 0, 0}});
  ASSERT_EQ(Count(kEntTruncCone), 2u);
  EXPECT_POINT_NEAR(Copy(OfKind(kEntTruncCone).back().tcone.topcentre), (point{20, 0, 30}), 0);
}

TEST_F(RoundSolidsTest, EnteredLatitudesAreBroughtIntoTheirRanges) {
  struct Case {
    double entered, start, end;
  } cases[] = {{100, 90, 100}, {200, 90, 180}, {-100, -90, -90}, {300, -60, -60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    const double rad = c.entered * kPi / 180;
    EXPECT_NEAR(LatStartEntered(rad) * 180 / kPi, c.start, 1e-9);
    EXPECT_NEAR(LatEndEntered(rad) * 180 / kPi, c.end, 1e-9);
  }
}

}  // namespace
}  // namespace krvn::test
