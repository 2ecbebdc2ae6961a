#include "views3d/perspective_setup.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/input_delivery.h"
#include "core/modelling_settings.h"
#include "core/drawing_state.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "support/command_driver.h"
#include "views3d/view_command_fixture.h"
#include "support/geometry_expect.h"
#include "views3d/view_projection.h"
#include "views3d/view_settings.h"
#include "views3d/zoom_window.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

// The driver's window is 400 x 300 pixels at one pixel per drawing unit, in
// plan; no perspective has been set up yet.
class PerspectiveSetUpTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    SetSvViewMode(kViewPlan);
    SetSvPersCone(true);
    SetSvEyeHeight(100);
    SetSvCentreHeight(50);
    SetSvConeLength(384);
    SetSvLensAngle(kPi / 3);
    SetSvTargetPoint(P(200, 150, 0));
    SetSvEyePoint(P(200, 20, 0));
  }
  void Start() { mstate_result(kMenuSetPersp); }
  // The message line shows the text (of the fixture's messages).
  bool Shows(const std::string& text) const {
    return sink.line(platform::Panel::Message).find(text) != std::string::npos;
  }
  // The perspective the set-up must have made of the centre and eye, with
  // the cone angle fixing the distance.
  static mat4 Expected(point eye, point centre, point winCentre, int32_t index) {
    ViewRecord v;
    view_init(v);
    view_calcpers(v, eye, centre, SvLensAngle(), winCentre, index);
    return v.viewMat;
  }
};

TEST_F(PerspectiveSetUpTest, ExitAtTheFirstPickOfANewDrawingReturnsToPlan) {
  ASSERT_TRUE(SvViewModeFlag(kViewPerspective));
  Start();
  EXPECT_EQ(Prompts().back(), kMsgPersPickEye);
  Exit();
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_TRUE(SvViewModeFlag(kViewPerspective)) << "still no perspective";
  EXPECT_NE(Menu(), kMenuSetPersp);
}

TEST_F(PerspectiveSetUpTest, WithTheCentreFixedOnePickAppliesTheView) {
  SetSavevarPerspOptions(2);
  const point winCentre = P((ScreenBox.left + ScreenBox.right) / 2, (ScreenBox.bottom + ScreenBox.top) / 2);
  const int32_t index = ScaleTable.currentIndex;
  Start();
  Click(100, 40);
  EXPECT_EQ(SvViewMode(), kViewPerspective);
  EXPECT_FALSE(SvViewModeFlag(kViewPerspective));
  EXPECT_PRED_FORMAT3(PointsNear, SvEyePoint(), P(100, 40, 100), 1e-9);
  EXPECT_PRED_FORMAT3(PointsNear, SvTargetPoint(), P(200, 150, 0), 1e-9);
  const mat4 got = CurViewMat;
  EXPECT_PRED_FORMAT3(MatricesNear, got, Expected(P(100, 40, 100), P(200, 150, 0), winCentre, index), 1e-9);
  EXPECT_DOUBLE_EQ(SvViewTilt(), -kPi / 2);
}

TEST_F(PerspectiveSetUpTest, WithoutTheCentreFixedTwoPicksAreNeeded) {
  SetSavevarPerspOptions(4);
  Start();
  Click(100, 40);
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_EQ(Prompts().back(), kMsgPersPickCentre);
  Click(300, 250);
  EXPECT_EQ(SvViewMode(), kViewPerspective);
  EXPECT_PRED_FORMAT3(PointsNear, SvEyePoint(), P(100, 40, 100), 1e-9);
  EXPECT_PRED_FORMAT3(PointsNear, SvTargetPoint(), P(300, 250, 50), 1e-9);
  // The exit key at the centre goes back to the eye.
  SetSavevarPerspOptions(4);
  Start();
  Click(10, 10);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgPersPickEye);
}

TEST_F(PerspectiveSetUpTest, WithoutTheConeTheEyeCentreDistanceIsThePerspectiveDistance) {
  SetSavevarPerspOptions(4);
  SetSvPersCone(false);
  Start();
  Click(100, 50);
  Click(100, 250);
  ASSERT_EQ(SvViewMode(), kViewPerspective);
  ViewRecord v;
  view_getcurr(v);
  EXPECT_NEAR(Copy(v.persValue), std::hypot(200.0, 50.0), 1e-9);
}

TEST_F(PerspectiveSetUpTest, EyeAndCentreWithinAPixelAreRefused) {
  SetSavevarPerspOptions(4);
  Start();
  Click(100, 40);
  Click(100.2, 40.3);
  EXPECT_EQ(Errors().back(), kMsgPersTooClose);
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_EQ(Prompts().back(), kMsgPersPickCentre);
  EXPECT_PRED_FORMAT3(PointsNear, SvEyePoint(), P(200, 20, 0), 1e-9);
}

TEST_F(PerspectiveSetUpTest, F4AppliesTheStoredEyeAndCentreWithTheCurrentHeights) {
  Start();
  FnKey(4);
  EXPECT_EQ(SvViewMode(), kViewPerspective);
  EXPECT_PRED_FORMAT3(PointsNear, SvEyePoint(), P(200, 20, 100), 1e-9);
  EXPECT_PRED_FORMAT3(PointsNear, SvTargetPoint(), P(200, 150, 50), 1e-9);
}

// Both ways of moving the eye can never be off together.
TEST_F(PerspectiveSetUpTest, OptionKeysNeverSwitchBothEyeModesOff) {
  struct Case {
    uint8_t bits;
    int key;
    uint8_t expected;
  };
  const Case cases[] = {
      {2, 12, 4}, {4, 13, 2}, {6, 12, 4}, {6, 13, 2}, {2, 13, 6}, {0, 12, 4}, {4, 12, 6}, {3, 14, 2}, {2, 14, 3},
  };
  for (const Case& c : cases) {
    SetSavevarPerspOptions(c.bits);
    Start();
    FnKey(c.key);
    EXPECT_EQ(SavevarPerspOptions(), c.expected) << int(c.bits) << " key " << c.key;
    Exit();
  }
  SetSavevarPerspOptions(0);
  EXPECT_TRUE(PersCentreFixed());
  PersOptionsSet(false, false, true);
  EXPECT_EQ(SavevarPerspOptions(), 3);
}

TEST_F(PerspectiveSetUpTest, DamagedStoredConeAndCoincidentPointsAreMendedOnEntry) {
  for (double bad : {0.0, 1e-13, kPi, std::nan("")}) {
    double a = bad;
    EXPECT_TRUE(view_checklens(a)) << bad;
    EXPECT_DOUBLE_EQ(a, kDefaultConeAngle);
  }
  double fine = 1.0;
  EXPECT_FALSE(view_checklens(fine));
  EXPECT_EQ(fine, 1.0);

  SetSvLensAngle(-1);
  SetSvConeLength(0);
  SetSvEyePoint(P(5, 6, 7));
  SetSvTargetPoint(P(5, 6, 0));
  Start();
  EXPECT_DOUBLE_EQ(SvLensAngle(), kDefaultConeAngle);
  EXPECT_DOUBLE_EQ(SvConeLength(), kDefaultConeLength);
  EXPECT_PRED_FORMAT3(PointsNear, SvEyePoint(), P(5, 106, 7), 1e-9);
}

TEST_F(PerspectiveSetUpTest, TypedValuesSetHeightsConeLengthAndAngle) {
  Start();
  // Distances are typed in feet.
  constexpr double kFoot = 384;
  FnKey(1);
  EXPECT_TRUE(Shows("eye height"));
  TypeInField("250");
  EXPECT_DOUBLE_EQ(SvEyeHeight(), 250 * kFoot);
  EXPECT_EQ(Prompts().back(), kMsgPersPickEye);
  FnKey(2);
  TypeInField("30");
  EXPECT_DOUBLE_EQ(SvCentreHeight(), 30 * kFoot);
  // The cone length asks and takes its input with one message.
  FnKey(6);
  EXPECT_TRUE(Shows("cone length")) << sink.line(platform::Panel::Message);
  TypeInField("-5");
  EXPECT_DOUBLE_EQ(SvConeLength(), 5 * kFoot);
  FnKey(6);
  TypeInField("0");
  EXPECT_DOUBLE_EQ(SvConeLength(), 5 * kFoot);
  // A cone angle of a degree or less is ignored, one inside the range taken
  // into the drawing and the perspective slot's view.
  FnKey(9);
  EXPECT_TRUE(Shows("cone angle"));
  TypeInField("1");
  EXPECT_DOUBLE_EQ(SvLensAngle(), kPi / 3);
  FnKey(9);
  TypeInField("45");
  EXPECT_NEAR(SvLensAngle(), kPi / 4, 1e-12);
  ViewRecord slot;
  ASSERT_TRUE(view_readslot(slot, kViewPerspective));
  EXPECT_NEAR(Copy(slot.lens), kPi / 4, 1e-12);
}

TEST_F(PerspectiveSetUpTest, TheConeKeyTogglesTheWayTheDistanceIsFixed) {
  Start();
  const bool chain = SvChainLines();
  FnKey(8);
  EXPECT_FALSE(SvPersCone());
  EXPECT_EQ(SvChainLines(), chain) << "the cone switch has a byte of its own";
  EXPECT_EQ(Errors().back(), kMsgPersConeOff);
  FnKey(8);
  EXPECT_TRUE(SvPersCone());
  EXPECT_EQ(Errors().back(), kMsgPersConeOn);
}

TEST_F(PerspectiveSetUpTest, ALensPresetSetsItsAngleAndOneThatIsNoNumberKeepsTheCone) {
  setMessageTexts("KrvnWin3.Msg", {{732, "Wide    Normal  Odd     "}, {733, "90      45      abc     "}});
  Start();
  FnKey(10);
  EXPECT_EQ(Prompts().back(), kMsgPersPresetChoice);
  FnKey(1);
  EXPECT_NEAR(SvLensAngle(), kPi / 2, 1e-12);
  FnKey(10);
  FnKey(3);
  EXPECT_NEAR(SvLensAngle(), kPi / 2, 1e-12) << "not a number: the cone angle in use";
  FnKey(10);
  FnKey(2);
  EXPECT_NEAR(SvLensAngle(), kPi / 4, 1e-12);
  // The exit key leaves the presets without a change.
  FnKey(10);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgPersPickEye);
  EXPECT_NEAR(SvLensAngle(), kPi / 4, 1e-12);
}

TEST_F(PerspectiveSetUpTest, ACodeOfTheViewMenuStartsTheSetUpAndOneAlreadySetSwitchesBack) {
  SetSavevarPerspOptions(2);
  Key(386);  // perspective, none set up yet: the set-up
  EXPECT_EQ(Prompts().back(), kMsgPersPickEye);
  Click(100, 40);
  EXPECT_EQ(SvViewMode(), kViewPerspective);
  Key(385);
  EXPECT_EQ(SvViewMode(), kViewPlan);
  Key(386);  // now one exists: switched to
  EXPECT_EQ(SvViewMode(), kViewPerspective);
  Key(394);  // always the set-up
  EXPECT_EQ(Prompts().back(), kMsgPersPickEye);
  // The exit key with a perspective set up goes back to it.
  Exit();
  EXPECT_EQ(SvViewMode(), kViewPerspective);
}

}  // namespace
}  // namespace krvn::test
