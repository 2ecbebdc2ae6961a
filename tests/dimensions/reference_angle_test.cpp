// The reference angle of point input (menu 569) through the command driver:
// taken from a line (reduced into half a turn), the tangent of a circle, two
// points or the bisector of two lines; the divisions asked, 0 read as 4 and
// more than 36 refused with message 211; the reference switched off.
#include <cmath>

#include "commands/cursor_snap.h"
#include "dimension_fixture.h"
#include "text/input/reference_angle.h"

namespace krvn::test {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

class RefAngleTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarRefAngleDivisions(0);
    Cursor().snap_rotation = SnapRotation{};
  }
  void Line(point a, point b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    EntLine l = e.line;
    l.p1 = a;
    l.p2 = b;
    e.line = l;
    AddEntity(e, layer.addr);
  }
  static double Angle() { return Cursor().snap_rotation.angle; }
  static bool On() { return Cursor().snap_rotation.active != 0; }
};

TEST_F(RefAngleTest, ALineAt200DegreesGivesAReferenceOf20) {
  const point a{0, 0, 0};
  Line(a, point{1000 * std::cos(200 * kDeg), 1000 * std::sin(200 * kDeg), 0});
  mstate_result(kMenuReferenceAngle);
  EXPECT_EQ(SavevarRefAngleDivisions(), 4) << "below 1 becomes 4";
  Click(1000 * std::cos(200 * kDeg) / 2, 1000 * std::sin(200 * kDeg) / 2);
  ASSERT_TRUE(On());
  EXPECT_NEAR(Angle(), 20 * kDeg, 1e-9);
  EXPECT_EQ(Cursor().snap_rotation.count, 4);
  // F3 switches it off; its label is gone then.
  FnKey(3);
  EXPECT_FALSE(On());
  Exit();
  EXPECT_NE(Menu(), kMenuReferenceAngle);
}

TEST_F(RefAngleTest, DivisionsZeroGiveFourAndAbove36GiveMessage211And36) {
  mstate_result(kMenuReferenceAngle);
  FnKey(2);
  TypeInField("0");
  EXPECT_EQ(SavevarRefAngleDivisions(), 4);
  FnKey(2);
  TypeInField("40");
  EXPECT_EQ(Errors().back(), 211);
  EXPECT_EQ(SavevarRefAngleDivisions(), 36);
  FnKey(2);
  TypeInField("24");
  EXPECT_EQ(SavevarRefAngleDivisions(), 24);
  EXPECT_EQ(Cursor().snap_rotation.count, 24);
  Exit();
}

TEST_F(RefAngleTest, TwoPointsGiveTheirExactAngleAndACircleItsTangent) {
  mstate_result(kMenuReferenceAngle);
  FnKey(4);
  Click(0, 0);
  Click(-100, 100);
  EXPECT_NEAR(Angle(), 135 * kDeg, 1e-9) << "not reduced";
  EntRecord c;
  EntInitDefault(c, kEntCircle, 0);
  EntCircle cc = c.circle;
  cc.centre = point{500, 500, 0};
  cc.radius = 100;
  c.circle = cc;
  AddEntity(c, layer.addr);
  Click(600, 500);
  EXPECT_NEAR(Angle(), 90 * kDeg, 1e-9);
  Exit();
}

TEST_F(RefAngleTest, TheBisectorOfTwoLinesAndParallelLinesRefused) {
  Line(point{0, 0, 0}, point{1000, 0, 0});
  Line(point{0, 0, 0}, point{0, 1000, 0});
  Line(point{0, 300, 0}, point{1000, 300, 0});
  mstate_result(kMenuReferenceAngle);
  FnKey(1);
  Click(500, 0);
  Click(0, 600);
  ASSERT_TRUE(On());
  // Either bisector of the pair: 45 degrees within the quarter turn.
  EXPECT_NEAR(std::fmod(Angle(), 90 * kDeg), 45 * kDeg, 1e-9);
  Cursor().snap_rotation.angle = 0;
  FnKey(1);
  Click(500, 0);
  Click(500, 300);
  EXPECT_EQ(Errors().back(), 516);
  EXPECT_DOUBLE_EQ(Angle(), 0.0);
  Exit();
}

}  // namespace
}  // namespace krvn::test
