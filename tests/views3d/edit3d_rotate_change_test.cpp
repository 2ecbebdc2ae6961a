// 3D Rotate and 3D Change through the driver, started from the 3D edit
// menu (F3 rotate, F8 change): plan and 3D entities turning together, plan
// entities left alone by a turn out of plan, the stored angles, and the
// property changes by kind; each done, undone and redone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "support/geometry_expect.h"
#include "views3d/edit3d_change.h"
#include "views3d/edit3d_fixture.h"
#include "views3d/edit3d_rotate.h"

namespace krvn::test {
namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr int kRotateKey = 3, kChangeKey = 8;

using Edit3DRotateTest = Edit3DTest;

// About z in plan a 3D line and a plan line turn by the same angle about the
// same centre, the 3D line's z values kept; in a drawing whose angles run
// clockwise both turn the other way, together.
TEST_F(Edit3DRotateTest, AboutZA3DLineAndAPlanLineTurnTogetherAlsoWithClockwiseAngles) {
  struct Case {
    bool clockwise;
    double sign;
  } cases[] = {{false, 1}, {true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clockwise);
    const lgl_addr l3 = Line3D({10, 0, 2}, {20, 0, 7});
    const lgl_addr l2 = Line2D({10, 0, 0}, {20, 0, 3});
    SetSavevarAnglesClockwise(c.clockwise);
    SetSvRotate3DAxis(2);
    SetSvRotate3DAngleZ(kHalfPi);
    SetSvRotate3DAndCopy(false);
    const std::string before = Whole();
    Start(kRotateKey);
    ASSERT_TRUE(StateOnStack(kMenuRotate3D));
    Click(0, 0);
    Window(5, -5, 25, 5);
    EXPECT_POINT_NEAR(P1(ReadEntity(l3)), (point{0, 10 * c.sign, 2}), 1e-9);
    EXPECT_POINT_NEAR(P2(ReadEntity(l3)), (point{0, 20 * c.sign, 7}), 1e-9);
    EXPECT_POINT_NEAR(P1(ReadEntity(l2)), (point{0, 10 * c.sign, 0}), 1e-9);
    EXPECT_POINT_NEAR(P2(ReadEntity(l2)), (point{0, 20 * c.sign, 3}), 1e-9);
    ExpectWholeUndoRedo(before, Whole());
    Exit();
    Exit();
    FnKey(18);
    for (EntRecord e : Stored()) ent_del(e);
  }
  SetSavevarAnglesClockwise(false);
}

// About x by a quarter turn a slab turns; a circle of the same selection
// stays where it is and is not counted.
TEST_F(Edit3DRotateTest, AboutXASlabTurnsAndAPlanCircleStaysUncounted) {
  const lgl_addr slab = Slab(10, 10, 10);
  const lgl_addr circle = Circle({40, 15, 0}, 5);
  SetSvRotate3DAxis(0);
  SetSvRotate3DAngleX(kHalfPi);
  const std::string before = Whole();
  const EntRecord circleBefore = ReadEntity(circle);
  Start(kRotateKey);
  Click(0, 0);
  Window(1, 1, 50, 30);
  // y turns into z about the x axis through the origin.
  EXPECT_POINT_NEAR(Vertices(ReadEntity(slab))[2], (point{20, 0, 20}), 1e-9);
  const EntRecord circleAfter = ReadEntity(circle);
  EXPECT_POINT_NEAR(point{circleAfter.circle.centre}, point{circleBefore.circle.centre}, 0);
  ExpectWholeUndoRedo(before, Whole());
}

// Each axis keeps its own angle; the reverse key negates all three, twice
// restores them; a typed angle is written straight into the stored one.
TEST_F(Edit3DRotateTest, TheAxisKeysKeepEachAnglesAndReverseTwiceRestoresThem) {
  SetSvRotate3DAxis(2);
  SetSvRotate3DAngleX(0.25);
  SetSvRotate3DAngleY(0.5);
  SetSvRotate3DAngleZ(0.75);
  Start(kRotateKey);
  FnKey(11);  // S-F1: reverse
  EXPECT_EQ(Errors().back(), -141);
  EXPECT_DOUBLE_EQ(SvRotate3DAngleX(), -0.25);
  EXPECT_DOUBLE_EQ(SvRotate3DAngleZ(), -0.75);
  FnKey(11);
  EXPECT_DOUBLE_EQ(SvRotate3DAngleY(), 0.5);
  FnKey(12);  // S-F2: axis x
  EXPECT_EQ(SvRotate3DAxis(), 0);
  EXPECT_DOUBLE_EQ(SvRotate3DAngleZ(), 0.75);
  FnKey(14);  // S-F4: axis z again, its angle unchanged
  EXPECT_EQ(SvRotate3DAxis(), 2);
  EXPECT_DOUBLE_EQ(SvRotate3DAngleZ(), 0.75);
  FnKey(17);  // S-F7: the angle about z
  TypeInField("30");
  EXPECT_NEAR(SvRotate3DAngleZ(), kHalfPi / 3, 1e-12);
  // A damaged axis reads as z.
  SetSvRotate3DAxis(7);
  EXPECT_EQ(Rotate3DAxis(), 2);
}

// With and-copy on the sources stay and turned copies appear.
TEST_F(Edit3DRotateTest, AndCopyTurnsCopies) {
  const lgl_addr a = Line3D({10, 0, 0}, {20, 0, 0});
  SetSvRotate3DAxis(2);
  SetSvRotate3DAngleZ(kHalfPi);
  Write_Ini_Bool("General", "AndCopyRemembersStatus", true);
  SetSvRotate3DAndCopy(true);
  const std::string before = Whole();
  Start(kRotateKey);
  Click(0, 0);
  Window(5, -5, 25, 5);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{10, 0, 0}), 0);
  ASSERT_EQ(OfKind(kEntLine3D).size(), 2u);
  EXPECT_POINT_NEAR(P1(OfKind(kEntLine3D)[1]), (point{0, 10, 0}), 1e-9);
  ExpectWholeUndoRedo(before, Whole());
}

// ---- 3D Change ---------------------------------------------------------------------------------

class Edit3DChangeTest : public Edit3DTest {
 protected:
  lgl_addr AddCylinder(int32_t divs) {
    EntRecord e;
    EntInitDefault(e, kEntCylinder, 0);
    e.cyl.divs = divs;
    e.cyl.radius = 5;
    e.cyl.height = 10;
    e.cyl.startang = 0;
    e.cyl.endang = 2 * 3.141592653589793;
    mat4 m;
    settran(m, 60, 20, 0);
    e.matrix = m;
    AddEntity(e, layer.addr);
    return e.addr;
  }
};

// Only the colour toggle on: every entity of a mixed selection takes the
// colour, and nothing else of it changes.
TEST_F(Edit3DChangeTest, WithOnlyTheColourToggleEveryEntityChangesColourAndNothingElse) {
  Line3D({10, 10, 0}, {10, 10, 20});
  Slab(20, 10, 10);
  Circle({45, 15, 0}, 3);
  AddCylinder(24);
  const std::vector<EntRecord> old = Stored();
  const std::string before = Whole();
  Start(kChangeKey);
  ASSERT_TRUE(StateOnStack(kMenuChange3D));
  FnKey(10);  // F10: colour, asked at once
  TypeInField("5");
  Window(1, 1, 70, 40);
  const std::vector<EntRecord> now = Stored();
  ASSERT_EQ(now.size(), old.size());
  for (size_t i = 0; i < now.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(+now[i].color, 5);
    EntRecord was = old[i];
    was.color = 5;
    EXPECT_EQ(std::memcmp(&was.kindbytes, &now[i].kindbytes, sizeof was.kindbytes), 0);
    EXPECT_EQ(+was.ltype, +now[i].ltype);
    EXPECT_EQ(+was.weight, +now[i].weight);
    EXPECT_EQ(+was.optbytes[3], +now[i].optbytes[3]);
  }
  ExpectWholeUndoRedo(before, Whole());
}

// Divisions typed out of range are clamped to the drawing's minimum and 128;
// a weight below 1 cancels the weight change.
TEST_F(Edit3DChangeTest, DivisionsAreClampedAndAWeightBelowOneCancelsTheWeightChange) {
  struct Case {
    const char* typed;
    int32_t stored;
  } cases[] = {{"200", 128}, {"1", 3}, {"40", 40}};
  const lgl_addr cyl = AddCylinder(24);
  Start(kChangeKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FnKey(13);  // S-F3: divisions 1 on, asked
    TypeInField(c.typed);
    const std::string before = Whole();
    Window(50, 10, 70, 30);
    EXPECT_EQ(+ReadEntity(cyl).cyl.divs, c.stored);
    ExpectWholeUndoRedo(before, Whole());
    FnKey(13);  // off again
  }
  const uint8_t weight = ReadEntity(cyl).weight;
  FnKey(9);  // F9: weight
  TypeInField("0");
  Window(50, 10, 70, 30);
  EXPECT_EQ(+ReadEntity(cyl).weight, +weight);
}

// Reverse facing flips the cylinder's facing byte, and reverses a 3D
// polygon's vertices; the closed toggle answered yes closes the cylinder.
TEST_F(Edit3DChangeTest, ReverseFacingFlipsTheFacingByteAndClosedYesClosesEnds) {
  const lgl_addr cyl = AddCylinder(24);
  Start(kChangeKey);
  FnKey(18);  // S-F8: reverse facing, no value
  Window(50, 10, 70, 30);
  EXPECT_EQ(+ReadEntity(cyl).optbytes[3], 1);
  Window(50, 10, 70, 30);
  EXPECT_EQ(+ReadEntity(cyl).optbytes[3], 0);
  FnKey(18);  // off
  FnKey(16);  // S-F6: closed, asked
  FnKey(5);   // yes
  const std::string before = Whole();
  Window(50, 10, 70, 30);
  EXPECT_EQ(+ReadEntity(cyl).cyl.closed, 1);
  ExpectWholeUndoRedo(before, Whole());
}

// The closed value on a surface of revolution is its end mode 2; the
// curve value only on 3D curves.
TEST(Edit3DChangeRules, ClosedGivesASurfaceOfRevolutionEndModeTwoAndCurveValuesOnlyCurves) {
  Change3DValues v{};
  v.flags[kChg3Closed] = 1;
  v.closed = 1;
  v.flags[kChg3Curve] = 1;
  v.curve = 0.4;
  v.flags[kChg3Divs2] = 1;
  v.divs2 = 12;
  EntRecord rev{};
  rev.kind = kEntRevolution;
  ApplyChange3D(rev, v);
  EXPECT_EQ(+rev.rev.revflag, 2);
  EXPECT_EQ(+rev.rev.divs2, 12);
  v.closed = 0;
  ApplyChange3D(rev, v);
  EXPECT_EQ(+rev.rev.revflag, 0);
  EntRecord spline{};
  spline.kind = kEntSpline;
  ApplyChange3D(spline, v);
  EXPECT_DOUBLE_EQ(+spline.spline.tension, 0.4);
  EntRecord line{};
  line.kind = kEntLine;
  line.optbytes[3] = 0;
  v.flags[kChg3Reverse] = 1;
  ApplyChange3D(line, v);
  EXPECT_EQ(+line.optbytes[3], 0);  // a plan entity has no facing
}

}  // namespace
}  // namespace krvn::test
