#include "views3d/view_menu.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/extents.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "support/command_driver.h"
#include "views3d/view_command_fixture.h"
#include "support/geometry_expect.h"
#include "views3d/compass.h"
#include "views3d/perspective_setup.h"
#include "views3d/view_settings.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

class ViewMenuTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    SetSvViewMode(kViewPlan);
  }
  // Parallel projection through its code, then the menu.
  void OpenInParallel() {
    Key(384);
    ASSERT_EQ(SvViewMode(), kViewParallel);
    mstate_result(kMenuViewer);
  }
  static point ExtentsCentre() {
    point lo, hi, c;
    dwg_extents(lo, hi, c, false);
    return c;
  }
  static mat4 About(point c, double z, double x) {
    mat4 m;
    settran(m, -c.x, -c.y, -c.z);
    catrotate(m, z, 2);
    catrotate(m, x, 0);
    cattran(m, c.x, c.y, c.z);
    return m;
  }
  static mat4 Current() { return CurViewMat; }
};

TEST_F(ViewMenuTest, AClickOnTheDialCentreLooksStraightDown) {
  const point c = ExtentsCentre();
  OpenInParallel();
  EXPECT_TRUE(CompassShown());
  const CompassPlace dial = CompassGeometry();
  Click(dial.cx, dial.cy);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), About(c, 1.5 * kPi, 0), 1e-9);
  EXPECT_GT(SavevarDialParallelX(), 0) << "the pick is kept for its marker";
  EXPECT_EQ(Prompts().back(), kMsgViewMenuPrompt);
  EXPECT_TRUE(CompassShown()) << "drawn again over the new view";
}

TEST_F(ViewMenuTest, HalfTheRadiusToTheRightGivesAHorizontalViewFromDirectionNought) {
  const point c = ExtentsCentre();
  OpenInParallel();
  const CompassPlace dial = CompassGeometry();
  double rotation = 1, tilt = 1;
  ASSERT_TRUE(DialPick(P(dial.cx + dial.r / 2, dial.cy), rotation, tilt));
  EXPECT_NEAR(rotation, 0, 1e-12);
  EXPECT_NEAR(tilt, -kPi / 2, 1e-12);
  ASSERT_TRUE(DialPick(P(dial.cx, dial.cy - dial.r * 0.999), rotation, tilt));
  EXPECT_NEAR(rotation, -kPi / 2, 1e-12);
  EXPECT_NEAR(tilt, -kPi, 1e-2) << "the rim looks up from below";
  Click(dial.cx + dial.r / 2, dial.cy);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), About(c, 1.5 * kPi, -kPi / 2), 1e-9);
}

TEST_F(ViewMenuTest, AClickOutsideTheDialChangesNothing) {
  OpenInParallel();
  const mat4 before = Current();
  const CompassPlace dial = CompassGeometry();
  Click(dial.cx + dial.r * 1.01, dial.cy);
  EXPECT_EQ(Errors().back(), kMsgOutsideCompass);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), before, 0);
  EXPECT_LE(SavevarDialParallelX(), 0);
}

TEST_F(ViewMenuTest, InPlanThereIsNoCompassAndAClickDoesNothing) {
  mstate_result(kMenuViewer);
  EXPECT_FALSE(CompassShown());
  const CompassPlace dial = CompassGeometry();
  Click(dial.cx, dial.cy);
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_TRUE(Errors().empty() || Errors().back() != kMsgOutsideCompass);
}

TEST_F(ViewMenuTest, F3WithoutAPerspectiveStartsTheSetUpAndComesBack) {
  mstate_result(kMenuViewer);
  FnKey(3);
  EXPECT_EQ(Prompts().back(), kMsgPersPickEye);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgViewMenuPrompt);
  EXPECT_EQ(Menu(), 3) << "the menu's pick again";
  // Once a perspective exists F3 switches to it.
  SetSavevarPerspOptions(2);
  FnKey(3);
  Click(100, 40);
  EXPECT_EQ(SvViewMode(), kViewPerspective);
  FnKey(1);
  EXPECT_EQ(SvViewMode(), kViewPlan);
  FnKey(3);
  EXPECT_EQ(SvViewMode(), kViewPerspective);
}

TEST_F(ViewMenuTest, IsometricFromTheMenuAndFromItsCode) {
  const point c = ExtentsCentre();
  const mat4 iso = About(c, kPi / 4, -kIsometricTilt);
  mstate_result(kMenuViewer);
  FnKey(6);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_EQ(Errors().back(), kMsgIsometricSet);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), iso, 1e-9);
  Exit();
  EXPECT_FALSE(CompassShown()) << "erased when the menu ends";
  Key(385);
  Key(392);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), iso, 1e-9);
}

TEST_F(ViewMenuTest, APickInPerspectiveTurnsTheEyeAboutTheCentre) {
  SetSvEyePoint(P(0, -500, 100));
  SetSvTargetPoint(P(0, 0, 100));
  PersApply(P(0, 0, 100), P(0, -500, 100), false);
  ASSERT_EQ(SvViewMode(), kViewPerspective);
  const mat4 before = Current();
  Key(577);
  EXPECT_TRUE(CompassShown());
  const CompassPlace dial = CompassGeometry();
  Click(dial.cx + dial.r * 0.25, dial.cy + dial.r * 0.25);
  double rotation = 0, tilt = 0;
  ASSERT_TRUE(DialPick(P(dial.cx + dial.r * 0.25, dial.cy + dial.r * 0.25), rotation, tilt));
  EXPECT_DOUBLE_EQ(SvViewTilt(), tilt);
  EXPECT_GT(SavevarDialPerspX(), 0);
  EXPECT_FALSE(MatricesNear("", "", "", Current(), before, 1e-6)) << "the view turned";
  // The centre stays where it was in the picture: the viewing matrix moves it
  // onto the line of sight, at the perspective distance.
  point seen;
  pnt_xform(P(0, 0, 100), seen, Current());
  EXPECT_NEAR(seen.x, 0, 1e-9);
  EXPECT_NEAR(seen.y, 0, 1e-9);
  EXPECT_NEAR(seen.z, -500, 1e-9);
}

TEST_F(ViewMenuTest, OtherKeysGoToTheGlobalHandlerAndTheMenuWaitsAgain) {
  OpenInParallel();
  Key(385);  // plan, through the global key handler
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_EQ(Prompts().back(), kMsgViewMenuPrompt);
  EXPECT_EQ(Menu(), 3) << "the menu's pick again";
}

TEST_F(ViewMenuTest, CompassPlacementOutOfRangeTakesTheDefaults) {
  const CompassPlace good = CompassGeometry();
  struct Case {
    double x, y, r;
  };
  for (const Case& c : {Case{kNaN, 0.5, 0.1}, Case{0.5, kInf, 0.1}, Case{0.5, 0.5, 0}, Case{0.5, 0.5, -0.2},
                        Case{0.5, 0.5, kNaN}}) {
    SetSvCompassX(c.x);
    SetSvCompassY(c.y);
    SetSvCompassRadius(c.r);
    const CompassPlace got = CompassGeometry();
    EXPECT_DOUBLE_EQ(got.cx, good.cx);
    EXPECT_DOUBLE_EQ(got.cy, good.cy);
    EXPECT_DOUBLE_EQ(got.r, good.r);
  }
}

}  // namespace
}  // namespace krvn::test
