#include "views3d/view_rotation.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>

#include <gtest/gtest.h>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "support/command_driver.h"
#include "views3d/view_command_fixture.h"
#include "support/geometry_expect.h"
#include "views3d/view_menu.h"
#include "views3d/view_settings.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

class ViewRotationTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    SetSvViewMode(kViewPlan);
    SetSvRotateStepAngle(kPi / 12);
    SnapFlag(1);
  }
  static void SnapFlag(uint8_t on) {
    LyrRecord l;
    lyr_fetchcurr(l);
    l.sflag1 = on;
    lyr_put(l);
  }
  static uint8_t Snap() {
    LyrRecord l;
    lyr_fetchcurr(l);
    return l.sflag1;
  }
  static mat4 Current() { return CurMat; }
};

TEST_F(ViewRotationTest, AStepAndItsReverseGiveBackTheMatrix) {
  mstate_result(kMenuControls);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  struct Case {
    int kindKey, plus, minus;
  };
  for (const Case& c : {Case{1, 4, 5}, Case{1, 7, 8}, Case{1, 10, 11}, Case{2, 4, 5}, Case{2, 7, 8}, Case{2, 10, 11}}) {
    FnKey(c.kindKey);
    FnKey(7);  // somewhere off the plan look first
    const mat4 start = Current();
    FnKey(c.plus);
    EXPECT_FALSE(MatricesNear("", "", "", Current(), start, 1e-6)) << c.plus;
    FnKey(c.minus);
    EXPECT_PRED_FORMAT3(MatricesNear, Current(), start, 1e-9) << c.kindKey << " " << c.plus;
  }
}

// Screen axes act after the view, model axes on the model first.
TEST_F(ViewRotationTest, TheRotationKindDecidesTheOrder) {
  view_resetparallel();
  view_rotatestep(0, kRotateScreenAxes, true, kPi / 2);
  ViewRecord v;
  view_getcurr(v);
  const point c = v.eyePnt;
  const mat4 tilted = Current();
  view_rotatestep(2, kRotateModelAxes, true, kPi / 6);
  mat4 r, want;
  setrotabout(r, c, 2, kPi / 6);
  matmmat(r, tilted, want);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), want, 1e-9);
  const mat4 before = Current();
  view_rotatestep(2, kRotateScreenAxes, false, kPi / 6);
  mat4 after = before;
  catrotabout(after, c, 2, -kPi / 6);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), after, 1e-9);
}

TEST_F(ViewRotationTest, ResetGivesThePlanLookAndANewCentreIsTurnedAbout) {
  mstate_result(kMenuControls);
  FnKey(4);
  FnKey(18);  // Shift+F8
  mat4 ident;
  setident(ident);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), ident, 0);
  EXPECT_EQ(Errors().back(), kMsgControlsReset);
  FnKey(13);  // Shift+F3: a new centre
  EXPECT_EQ(Prompts().back(), kMsgControlsCentrePrompt);
  Click(40, 30);
  EXPECT_EQ(Errors().back(), kMsgControlsCentreSet);
  ViewRecord v;
  view_getcurr(v);
  EXPECT_PRED_FORMAT3(PointsNear, Copy(v.eyePnt), P(40, 30), 1e-9);
  FnKey(10);
  point fixed;
  pnt_xform(P(40, 30), fixed, Current());
  EXPECT_PRED_FORMAT3(PointsNear, fixed, P(40, 30), 1e-9) << "the centre stays put";
}

TEST_F(ViewRotationTest, TheStepAngleIsTypedAndANonNumberIsRefused) {
  mstate_result(kMenuControls);
  FnKey(14);  // Shift+F4
  EXPECT_NE(sink.line(platform::Panel::Message).find("step"), std::string::npos);
  TypeInField("30");
  EXPECT_NEAR(SvRotateStepAngle(), kPi / 6, 1e-12);
  EXPECT_EQ(Prompts().back(), kMsgControlsPrompt);
  SetSvRotateStepAngle(std::nan(""));
  EXPECT_NEAR(RotateStepAngle(), kPi / 36, 1e-12);
}

// The layer's snap-to-grid flag reads 0 while the menu waits and has its
// old value after any input and on every way out.
TEST_F(ViewRotationTest, TheLayersGridSnapIsHeldOnlyWhileTheMenuWaits) {
  for (uint8_t old : {uint8_t{1}, uint8_t{0}}) {
    SnapFlag(old);
    mstate_result(kMenuControls);
    EXPECT_EQ(Snap(), 0);
    FnKey(4);
    EXPECT_EQ(Snap(), 0) << "waiting again";
    Exit();
    EXPECT_EQ(Snap(), old) << "exit";
    mstate_result(kMenuControls);
    int32_t code = 0;
    input_unwind(code);
    EXPECT_EQ(Snap(), old) << "cancel";
    mstate_result(kMenuControls);
    FnKey(14);
    EXPECT_EQ(Snap(), old) << "while the step angle is typed";
    input_unwind(code);
    EXPECT_EQ(Snap(), old) << "cancel from the step angle";
  }
}

TEST_F(ViewRotationTest, TheGlobalStepCodesTurnAboutXAndZ) {
  Key(384);
  const mat4 start = Current();
  Key(2001);
  EXPECT_FALSE(MatricesNear("", "", "", Current(), start, 1e-6));
  Key(2002);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), start, 1e-9);
  Key(2005);
  Key(2006);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), start, 1e-9);
}

TEST_F(ViewRotationTest, TheTurnedViewIsSavedUnderAName) {
  SetSavevarPlotScaleIndex(7);
  mstate_result(kMenuControls);
  FnKey(4);
  const mat4 turned = Current();
  FnKey(19);  // Shift+F9
  TypeInField("Turned");
  ViewRecord v;
  ASSERT_TRUE(view_findbyname("Turned", v));
  const mat4 stored = v.viewMat;
  EXPECT_PRED_FORMAT3(MatricesNear, stored, turned, 1e-12);
  AtrRecord a;
  ASSERT_TRUE(atr_viewfind(v, kViewAtrPlotScale, a));
  EXPECT_EQ(Copy(a.value.intVal), 7);
  EXPECT_EQ(Prompts().back(), kMsgControlsPrompt) << "the controls wait again";
  // The exit key leaves the name field without saving.
  FnKey(19);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgControlsPrompt);
  int views = 0;
  for (lgl_addr at = SvFirstView(); !isnil(at) && views < 10; at = v.next, ++views) ASSERT_TRUE(view_get(v, at));
  EXPECT_EQ(views, 1);
}

TEST_F(ViewRotationTest, TheViewMenusF8EntersTheControls) {
  mstate_result(kMenuViewer);
  FnKey(8);
  EXPECT_EQ(Prompts().back(), kMsgControlsPrompt);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgViewMenuPrompt);
}

}  // namespace
}  // namespace krvn::test
