#include "views3d/elevation_views.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "views3d/view_command_fixture.h"
#include "views3d/view_rotation.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFoot = 384;

class ElevationViewsTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    setMessageTexts("KrvnWin3.Msg", {{595, "elevation"}, {246, "eye"}, {248, "towards"}, {431, "height"},
                                     {1882, "first line"}, {1883, "second line"}, {29, "plane eye"},
                                     {32, "plane towards"}});
  }
  static point Shown(point p) {
    point r;
    pnt_xform(p, r, CurMat);
    return r;
  }
  static mat4 Current() { return CurMat; }
  static point Middle() { return point{ScreenBox.centre.x, ScreenBox.centre.y, 0}; }
  void AddLine(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
};

TEST_F(ElevationViewsTest, AnElevationAlongYLooksAlongYWithZUp) {
  const point eye = P(0, 0, 50);
  view_elevation(eye, P(0, 10, 0));
  EXPECT_EQ(SvViewMode(), kViewParallel);
  const point e = Shown(eye);
  EXPECT_NEAR(e.x, Middle().x, 1e-9);
  EXPECT_NEAR(e.y, Middle().y, 1e-9);
  const point up = Shown(P(0, 0, 51));
  EXPECT_PRED_FORMAT3(PointsNear, P(up.x - e.x, up.y - e.y, up.z - e.z), P(0, 1, 0), 1e-9) << "z is up";
  const point ahead = Shown(P(0, 1, 50));
  EXPECT_PRED_FORMAT3(PointsNear, P(ahead.x - e.x, ahead.y - e.y, ahead.z - e.z), P(0, 0, -1), 1e-9)
      << "+y runs into the screen";
}

// On an unturned view the edit plane sets the elevation's matrix; on a
// turned one it turns further.
TEST_F(ElevationViewsTest, TheEditPlaneComposesOntoTheCurrentView) {
  const point eye = P(30, 40, 0), target = P(90, 10, 0);
  view_elevation(eye, target);
  const mat4 elevation = Current();
  view_resetparallel();
  view_editplane(eye, target);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), elevation, 1e-9);
  const mat4 once = Current();
  view_editplane(eye, target);
  mat4 twice;
  matmmat(once, elevation, twice);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), twice, 1e-9);
}

TEST_F(ElevationViewsTest, AnglesAreFoldedIntoAQuarterTurn) {
  struct Case {
    double in, want;
  };
  for (const Case c : {Case{0, 0}, Case{kPi / 2, kPi / 2}, Case{kPi / 2 + 0.1, 0.1}, Case{kPi + 0.2, 0.2},
                       Case{-0.1, kPi / 2 - 0.1}, Case{-kPi / 4, kPi / 4}, Case{3 * kPi, kPi / 2}}) {
    double a = c.in;
    angle_mod_quarter(a);
    EXPECT_NEAR(a, c.want, 1e-12) << c.in;
  }
}

// The height typed first moves the parallel view's centre; the next
// elevation puts the eye at that height.
TEST_F(ElevationViewsTest, TheTypedEyeHeightIsTheEyesHeight) {
  const int32_t base = Depth();
  mstate_result(kMenuElevation);
  EXPECT_EQ(Prompts().back(), kMsgElevationMenu);
  FnKey(1);
  EXPECT_EQ(Prompts().back(), kMsgElevationEye);
  FnKey(1);
  TypeInField("5");
  point c;
  view_slotcentre(kViewParallel, c);
  EXPECT_DOUBLE_EQ(c.z, 5 * kFoot);
  EXPECT_EQ(Prompts().back(), kMsgElevationEye);
  Click(100, 100);
  EXPECT_EQ(Prompts().back(), kMsgElevationTarget);
  Click(100, 200);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  const point e = Shown(P(100, 100, 5 * kFoot));
  EXPECT_NEAR(e.x, Middle().x, 1e-6);
  EXPECT_NEAR(e.y, Middle().y, 1e-6);
  EXPECT_EQ(Prompts().back(), kMsgElevationMenu);
  Exit();
  EXPECT_EQ(Depth(), base) << "the exit key ends the command";
}

TEST_F(ElevationViewsTest, ATargetOnTheEyeIsRefused) {
  mstate_result(kMenuElevation);
  FnKey(1);
  Click(100, 100);
  const mat4 before = Current();
  Click(100, 100);
  EXPECT_EQ(Errors().back(), kMsgEyeTooClose);
  EXPECT_EQ(Prompts().back(), kMsgElevationEye);
  EXPECT_EQ(std::memcmp(&before, &CurMat, sizeof before), 0);
}

// Entity mode: a line and a second line meeting at a corner put the eye on
// the corner and turn the cursor to the middle of their directions.
TEST_F(ElevationViewsTest, TwoLinesPutTheEyeWhereTheyMeet) {
  AddLine(P(100, 50), P(200, 50));
  AddLine(P(200, 50), P(300, 150));
  AddLine(P(20, 200), P(40, 220));
  mstate_result(kMenuElevation);
  FnKey(1);
  FnKey(5);
  EXPECT_EQ(Prompts().back(), kMsgFirstLine);
  Click(150, 50);
  EXPECT_EQ(Prompts().back(), kMsgSecondLine);
  Click(250, 100);
  EXPECT_EQ(Prompts().back(), kMsgElevationTarget);
  const SnapRotation rot = Cursor().snap_rotation;
  EXPECT_EQ(rot.active, 1);
  EXPECT_NEAR(rot.angle, (kPi + kPi / 4) / 2 - kPi / 2, 1e-9);
  Click(200, 250);
  const point e = Shown(P(200, 50, 0));
  EXPECT_NEAR(e.x, Middle().x, 1e-6);
  EXPECT_EQ(Cursor().snap_rotation.active, 0) << "the cursor is put back";
}

TEST_F(ElevationViewsTest, OnlyLineLikeEntitiesAndCrossingLinesGiveAnEye) {
  EntRecord circle;
  ent_init(circle, kEntCircle);
  circle.circle.centre = P(100, 100);
  circle.circle.radius = 20;
  ASSERT_TRUE(ent_add2lyr(circle, StateRec.props, SavevarCurrentLayer()));
  AddLine(P(300, 10), P(390, 10));
  AddLine(P(300, 60), P(390, 60));
  mstate_result(kMenuElevation);
  FnKey(1);
  FnKey(5);
  Click(120, 100);
  EXPECT_EQ(Errors().back(), kMsgNotALine);
  EXPECT_EQ(Prompts().back(), kMsgElevationMenu);
  FnKey(1);
  FnKey(5);
  Click(350, 10);
  Click(350, 60);
  EXPECT_EQ(Errors().back(), kMsgParallelLines);
  EXPECT_EQ(Prompts().back(), kMsgSecondLine);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgFirstLine);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgElevationEye);
}

TEST_F(ElevationViewsTest, TheEditPlaneCommandTurnsTheViewOnEachPair) {
  const int32_t base = Depth();
  mstate_result(kMenuEditPlane);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_EQ(Prompts().back(), kMsgEditPlaneEye);
  const mat4 start = Current();
  Click(100, 100);
  EXPECT_EQ(Prompts().back(), kMsgEditPlaneTarget);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgEditPlaneEye) << "the exit key asks the eye again";
  Click(100, 100);
  Click(180, 140);
  EXPECT_NE(std::memcmp(&start, &CurMat, sizeof start), 0);
  EXPECT_EQ(Prompts().back(), kMsgEditPlaneEye);
  FnKey(18);
  EXPECT_EQ(Errors().back(), kMsgControlsReset);
  Exit();
  EXPECT_EQ(Depth(), base) << "the exit key at the eye ends the command";
}

}  // namespace
}  // namespace krvn::test
