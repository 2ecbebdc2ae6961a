// The arcs through three points, by centre and a typed value, and the
// tangent arcs, run from the Curves menu through the driver the way a user
// meets them; then the stored arcs.

#include <cmath>
#include <string>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_field.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "display/line_output.h"
#include "draw2d/arcs_tangent.h"
#include "draw2d/arcs_threepoint.h"
#include "draw2d/curve_fixture.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class ArcCommandTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    SetSavevarDragArcs(true);
    undo->AddStop();
  }
  static void ExpectArc(const EntRecord& e, double x, double y, double r, double a1, double a2) {
    EXPECT_EQ(Copy(e.kind), kEntArc);
    CurveFixture::ExpectArc(e, x, y, r, a1, a2);
  }
  void AddLine(point a, point b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
    undo->AddStop();
  }
};

TEST_F(ArcCommandTest, ThreePointsStoreTheArcThroughThemAndAskAgain) {
  const std::string before = Drawing();
  Open(2);
  EXPECT_EQ(Menu(), 3);
  EXPECT_EQ(lbl_level_num(), 42);
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  EXPECT_EQ(drag_mode, -kDragArc3pt);
  // A point on the line through the two ends makes no arc: asked again.
  Pick(20.0, 0.0);
  EXPECT_TRUE(Stored().empty());
  Pick(5.0, 5.0);
  std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 1u);
  ExpectArc(s[0], 5.0, 0.0, 5.0, 0.0, kPi);
  const EntCircle c = s[0].circle;
  EXPECT_EQ(c.z1, 0.0);
  EXPECT_EQ(c.z2, 96.0);
  EXPECT_EQ(drag_mode, 0);
  const std::string after = Drawing();

  // The point on the arc below the chord: the other half.
  Pick(0.0, 0.0);
  Pick(10.0, 0.0);
  Pick(5.0, -5.0);
  s = Stored();
  ASSERT_EQ(s.size(), 2u);
  ExpectArc(s[1], 5.0, 0.0, 5.0, kPi, 2.0 * kPi);

  UndoSetStopPoint(undo.get());
  undo->UndoStep();
  EXPECT_EQ(Drawing(), after);
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(ArcCommandTest, TheExitKeyStepsBackThenLeaves) {
  Open(2);
  Pick(0.0, 0.0);
  Exit();
  EXPECT_EQ(lbl_level_num(), 42) << "back at the first point";
  Exit();
  EXPECT_NE(lbl_level_num(), 42);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ArcCommandTest, ArcFromThreePointsRefusesDegenerateInput) {
  EntRecord e;
  EXPECT_FALSE(arc_from3pts({0, 0, 0}, {10, 0, 0}, {20, 0, 0}, e));
  EXPECT_FALSE(arc_from3pts({0, 0, 0}, {10, 0, 0}, {0, 0, 0}, e));
  ASSERT_TRUE(arc_from3pts({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, e));
  const EntCircle c = e.circle;
  EXPECT_NEAR(c.radius, 10.0, 1e-9);
}

TEST_F(ArcCommandTest, CentreArcsByAngleLengthAndChord) {
  struct Case {
    int32_t key;
    std::string value;
    double start, end;
  } cases[] = {
      {3, "90", 0.0, kPi / 2.0},          // included angle
      {3, "-90", 3.0 * kPi / 2.0, 2.0 * kPi},  // clockwise: stored the other way round
      {4, "0.4908738521234052", 0.0, kPi / 2.0},  // arc length 5 pi
      {5, "0.625", 0.0, kPi},             // chord 20 = diameter: half circle
  };
  SetSavevarAngleType(kAngleDecimalDegrees);
  SetSavevarUnitSystem(kUnitDecimalInch);  // 32 drawing units to the inch
  for (const Case& c : cases) {
    Open(c.key);
    Pick(10.0, 0.0);
    Pick(0.0, 0.0);
    TypeInField(c.value);
    std::vector<EntRecord> s = Stored();
    ASSERT_FALSE(s.empty()) << c.key << " " << c.value;
    ExpectArc(s.back(), 0.0, 0.0, 10.0, c.start, c.end);
    Exit();
    Exit();
  }
}

TEST_F(ArcCommandTest, AChordLongerThanTheDiameterIsRefused) {
  SetSavevarUnitSystem(kUnitDecimalInch);
  Open(5);
  Pick(10.0, 0.0);
  Pick(0.0, 0.0);
  TypeInField("0.9375");  // 30 units
  EXPECT_EQ(Errors().back(), kMsgNoCentre);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(ArcCommandTest, TangentArcsChainFromThePickedLine) {
  AddLine({0, 0, 0}, {10, 0, 0});
  Open(9);
  EXPECT_EQ(lbl_level_num(), 318);
  Pick(9.0, 0.1);
  Pick(20.0, 10.0);
  Pick(10.0, 20.0);
  std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 3u);
  ExpectArc(s[1], 10.0, 10.0, 10.0, 3.0 * kPi / 2.0, 2.0 * kPi);
  ExpectArc(s[2], 10.0, 10.0, 10.0, 0.0, kPi / 2.0);
  const std::string two = Drawing();
  UndoSetStopPoint(undo.get());
  undo->UndoStep();
  EXPECT_EQ(Stored().size(), 2u);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), two);
}

TEST_F(ArcCommandTest, TangentArcsTurnClockwiseToTheRightAndRefuseTheTangentLine) {
  AddLine({0, 0, 0}, {10, 0, 0});
  Open(9);
  Pick(9.0, 0.1);
  // On the line's continuation there is no arc.
  Pick(20.0, 0.0);
  EXPECT_EQ(Errors().back(), kMsgNoCentre);
  // To the right: clockwise, stored from the end to the start.
  Pick(20.0, -10.0);
  std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 2u);
  ExpectArc(s[1], 10.0, -10.0, 10.0, 0.0, kPi / 2.0);
  // F2 picks a new start; picking near the line's first end goes left.
  FnKey(2);
  Pick(1.0, 0.1);
  Pick(-10.0, 10.0);
  s = Stored();
  ASSERT_EQ(s.size(), 3u);
  ExpectArc(s[2], 0.0, 10.0, 10.0, kPi, 3.0 * kPi / 2.0);
}

TEST_F(ArcCommandTest, APickOfAnotherKindIsRefused) {
  EntRecord e;
  EntInitDefault(e, kEntCircle, 0);
  EntCircle c = e.circle;
  c.radius = 5.0;
  c.endang = 2.0 * kPi;
  e.circle = c;
  AddEntity(e, layer.addr);
  Open(9);
  Pick(5.0, 0.0);
  EXPECT_EQ(Errors().back(), 742);
}

TEST_F(ArcCommandTest, TangentArcsInWallLineModeStoreAPairAboutTheArc) {
  SetSavevarWallsOn(1);
  SetSavevarWallSide(1);
  SetSavevarWallWidth(2.0);
  AddLine({0, 0, 0}, {10, 0, 0});
  Open(9);
  Pick(9.0, 0.1);
  Pick(20.0, 10.0);
  std::vector<EntRecord> s = Stored();
  ASSERT_EQ(s.size(), 3u);
  ExpectArc(s[1], 10.0, 10.0, 11.0, 3.0 * kPi / 2.0, 2.0 * kPi);
  ExpectArc(s[2], 10.0, 10.0, 9.0, 3.0 * kPi / 2.0, 2.0 * kPi);
  // The next arc goes on from the constructed arc's end.
  Pick(10.0, 20.0);
  s = Stored();
  ASSERT_EQ(s.size(), 5u);
  ExpectArc(s[3], 10.0, 10.0, 11.0, 0.0, kPi / 2.0);
}

}  // namespace
}  // namespace krvn::test
