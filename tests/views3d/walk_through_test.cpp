#include "views3d/walk_through.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "views3d/perspective_setup.h"
#include "views3d/view_command_fixture.h"
#include "views3d/view_settings.h"
#include "views3d/view_steps.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

double PlanDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }
double Dist3(point a, point b) { return std::sqrt(std::pow(b.x - a.x, 2) + std::pow(b.y - a.y, 2) + std::pow(b.z - a.z, 2)); }

// A perspective looking north from (200, 0) at (200, 1000), both at eye
// height 100, with the steps of a new drawing.
class WalkThroughTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    SetSvWalkStep(50);
    SetSvWalkTurnAngle(kPi / 12);
    SetSvWalkRiseStep(10);
    SetSvWalkTiltAngle(kPi / 36);
    SetSvPanWalkStep(2);
    setMessageTexts("KrvnWin3.Msg",
                    {{686, "walk step "}, {1321, "pan walk step "}, {756, "walk keys"}, {436, "view name"}});
    SetSvConeLength(384);
    SetSvLensAngle(kPi / 3);
    SetSvPersCone(true);
    SetSavevarPerspOptions(4);  // the centre is carried along
    SetSvEyePoint(P(200, 0, 100));
    SetSvTargetPoint(P(200, 1000, 100));
    PersApply(SvTargetPoint(), SvEyePoint(), false);
    ASSERT_EQ(SvViewMode(), kViewPerspective);
  }
  void Start() { mstate_result(kMenuWalkThru); }
  // One of the last numbered prompts (a pick adds its own after the
  // command's).
  bool Asked(int32_t n) const {
    const std::vector<int> p = Prompts();
    for (size_t i = p.size() > 8 ? p.size() - 8 : 0; i < p.size(); ++i)
      if (p[i] == n) return true;
    return false;
  }
  // The error line showed the text (the new view's angles may follow it).
  bool Reported(const std::string& text) const {
    for (const PanelWrite& w : sink.writes)
      if (w.panel == platform::Panel::Error && w.text.find(text) != std::string::npos) return true;
    return false;
  }
  static point E() { return SvEyePoint(); }
  static point C() { return SvTargetPoint(); }
};

TEST_F(WalkThroughTest, ForwardCarriesTheCentreAndTurningBackReturnsIt) {
  Start();
  EXPECT_TRUE(Asked(kMsgWalkPrompt));
  const mat4 before = CurViewMat;
  FnKey(1);
  EXPECT_POINT_NEAR(E(), P(200, 50, 100), 1e-9);
  EXPECT_POINT_NEAR(C(), P(200, 1050, 100), 1e-9);
  EXPECT_NEAR(PlanDist(E(), C()), 1000, 1e-9);
  EXPECT_TRUE(Reported("walk step ")) << sink.line(platform::Panel::Error);
  EXPECT_FALSE(std::memcmp(&before, &CurViewMat, sizeof before) == 0) << "the new perspective is current";
  FnKey(2);
  EXPECT_POINT_NEAR(E(), P(200, 0, 100), 1e-9);
  // F5 turns right (clockwise), F6 back.
  FnKey(5);
  EXPECT_GT(C().x, 200);
  EXPECT_NEAR(PlanDist(E(), C()), 1000, 1e-9);
  FnKey(6);
  EXPECT_POINT_NEAR(C(), P(200, 1000, 100), 1e-9);
  // Up and down move both; sideways by the rise step, right is east.
  FnKey(9);
  EXPECT_POINT_NEAR(E(), P(200, 0, 110), 1e-9);
  EXPECT_POINT_NEAR(C(), P(200, 1000, 110), 1e-9);
  FnKey(10);
  FnKey(12);
  EXPECT_POINT_NEAR(E(), P(210, 0, 100), 1e-9);
  EXPECT_POINT_NEAR(C(), P(210, 1000, 100), 1e-9);
  FnKey(11);
  EXPECT_POINT_NEAR(E(), P(200, 0, 100), 1e-9);
  Exit();
  EXPECT_NE(Menu(), kMenuWalkThru);
}

TEST_F(WalkThroughTest, WithTheCentreFixedTheEyeApproachesOrOrbitsIt) {
  SetSavevarPerspOptions(2);
  Start();
  FnKey(1);
  EXPECT_POINT_NEAR(E(), P(200, 50, 100), 1e-9);
  EXPECT_POINT_NEAR(C(), P(200, 1000, 100), 1e-9);
  // Past the centre the direction is taken anew: the view turns about.
  SetSvWalkStep(960);
  FnKey(1);
  FnKey(1);
  EXPECT_POINT_NEAR(E(), P(200, 1010 - 960, 100), 1e-6);
  Exit();

  // Both bits: up moves the eye on the sphere about the centre.
  SetSavevarPerspOptions(6);
  SetSvEyePoint(P(200, 0, 100));
  PersApply(C(), E(), false);
  const double r = Dist3(E(), C());
  Start();
  FnKey(9);
  EXPECT_NEAR(Dist3(E(), C()), r, 1e-6);
  EXPECT_GT(E().z, 100);
  EXPECT_POINT_NEAR(C(), P(200, 1000, 100), 1e-9);
  // Right turns the eye counter-clockwise about the centre.
  FnKey(12);
  EXPECT_NEAR(Dist3(E(), C()), r, 1e-6);
  EXPECT_GT(E().x, 200);
}

TEST_F(WalkThroughTest, TiltTurnsTheCentreAboutTheEye) {
  Start();
  FnKey(16);  // Shift+F6: up by the tilt angle
  EXPECT_NEAR(Dist3(E(), C()), 1000, 1e-6);
  EXPECT_NEAR(std::fabs(C().z - 100), 1000 * std::sin(kPi / 36), 1e-6);
  EXPECT_NEAR(C().x, 200, 1e-9);
  const double first = C().z;
  FnKey(15);
  EXPECT_POINT_NEAR(C(), P(200, 1000, 100), 1e-6);
  FnKey(15);
  EXPECT_NEAR(C().z - 100, -(first - 100), 1e-6) << "the two senses tilt opposite ways";
}

TEST_F(WalkThroughTest, TypedStepsAreTakenAndReported) {
  Start();
  FnKey(3);
  TypeInField("2");
  EXPECT_DOUBLE_EQ(SvWalkStep(), 2 * 384.0);
  EXPECT_TRUE(Reported("walk step ")) << sink.line(platform::Panel::Error);
  EXPECT_TRUE(Asked(kMsgWalkPrompt));
  FnKey(13);
  TypeInField("1");
  EXPECT_DOUBLE_EQ(SvWalkRiseStep(), 384.0);
  FnKey(7);
  TypeInField("90");
  EXPECT_NEAR(SvWalkTurnAngle(), kPi / 2, 1e-12);
  FnKey(17);
  TypeInField("10");
  EXPECT_NEAR(SvWalkTiltAngle(), kPi / 18, 1e-12);
  // The options: the pan walk step and the option bits.
  FnKey(18);
  FnKey(1);
  TypeInField("3");
  EXPECT_DOUBLE_EQ(SvPanWalkStep(), 3 * 384.0);
  EXPECT_TRUE(Reported("pan walk step ")) << sink.line(platform::Panel::Error);
  FnKey(12);
  EXPECT_TRUE(PersCentreFixed());
  Exit();
  FnKey(1);
  EXPECT_POINT_NEAR(C(), P(200, 1000, 100), 1e-9) << "back in the walk keys, the centre now fixed";
}

TEST_F(WalkThroughTest, ShiftF9SavesTheViewUnderAName) {
  Start();
  FnKey(19);
  EXPECT_TRUE(Asked(kMsgWalkViewName));
  TypeInField("HALL");
  ViewRecord v;
  ASSERT_TRUE(view_findbyname("HALL", v));
  EXPECT_EQ(+v.mode, kViewPerspective);
  EXPECT_TRUE(Asked(kMsgWalkPrompt));
}

TEST_F(WalkThroughTest, WithoutAPerspectiveTheSetUpRunsFirst) {
  SetSvViewModeFlag(kViewPerspective, true);
  SetSvViewMode(kViewPlan);
  Start();
  EXPECT_TRUE(StateOnStack(kMenuSetPersp));
  Exit();  // the set-up cancelled: the walk-through ends with it
  EXPECT_FALSE(StateOnStack(kMenuWalkThru));
  EXPECT_EQ(SvViewMode(), kViewPlan);
}

// A plan distance of no length is no direction: steps leave eye and centre
// as they are rather than jump by an unbounded amount.
TEST_F(WalkThroughTest, EyeAndCentreOnOneVerticalDoNotMove) {
  for (double gap : {0.0, 1e-300, 1e-13}) {
    SetSvEyePoint(P(200, 1000 - gap, 300));
    SetSvTargetPoint(P(200, 1000, 100));
    walk_move(true);
    walk_shiftstep(kWalkUp | kWalkRight);
    EXPECT_POINT_NEAR(E(), P(200, 1000 - gap, 300), 0) << gap;
    EXPECT_POINT_NEAR(C(), P(200, 1000, 100), 0) << gap;
  }
}

TEST_F(WalkThroughTest, StepsStoredAsNoNumberAreTheNewDrawingDefaults) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  SetSvWalkStep(nan);
  SetSvWalkTurnAngle(std::numeric_limits<double>::infinity());
  SetSvWalkRiseStep(nan);
  SetSvWalkTiltAngle(nan);
  SetSvPanWalkStep(nan);
  EXPECT_DOUBLE_EQ(WalkStep(), 1152.0);
  EXPECT_DOUBLE_EQ(WalkTurnAngle(), kPi / 36);
  EXPECT_DOUBLE_EQ(WalkRiseStep(), 384.0);
  EXPECT_DOUBLE_EQ(WalkTiltAngle(), kPi / 36);
  EXPECT_DOUBLE_EQ(PanWalkStep(), 192.0);
  walk_move(true);
  EXPECT_POINT_NEAR(E(), P(200, 1152, 100), 1e-9);
}

// In a perspective without zooming the navigation keys, the zoom keys, the
// wheel and the walk codes move the camera.
TEST_F(WalkThroughTest, NavigationKeysWalkInAPerspective) {
  const int32_t index = ScaleTable.currentIndex;
  Key(328);  // up arrow: up by the rise step
  EXPECT_POINT_NEAR(E(), P(200, 0, 110), 1e-9);
  Key(336);
  Key(333);  // right
  EXPECT_POINT_NEAR(E(), P(210, 0, 100), 1e-9);
  Key(331);
  Key(6600);  // a wheel notch away from the user: forward
  EXPECT_POINT_NEAR(E(), P(200, 50, 100), 1e-9);
  Key(337);  // PgDn: forward as well
  EXPECT_POINT_NEAR(E(), P(200, 100, 100), 1e-9);
  Key(329);
  EXPECT_POINT_NEAR(E(), P(200, 50, 100), 1e-9);
  EXPECT_EQ(ScaleTable.currentIndex, index) << "no zoom step";
  Key(2008);
  EXPECT_POINT_NEAR(E(), P(200, 0, 100), 1e-9);
  Key(359);  // turn right
  EXPECT_GT(C().x, 200);
  Key(358);
  EXPECT_POINT_NEAR(C(), P(200, 1000, 100), 1e-9);
  // A drag pans by the pixels times the pan walk step: 3 right, 4 up.
  DragPan(cursor_point_raw, 3, 4);
  EXPECT_POINT_NEAR(E(), P(206, 0, 108), 1e-9);
  // With zooming allowed the keys pan and zoom the window again.
  SetSavevarPerspOptions(5);
  const point eye = E();
  Key(6600);
  Key(2007);
  EXPECT_POINT_NEAR(E(), P(206, 50, 108), 1e-9) << "only the walk code walks";
  EXPECT_NEAR(eye.y + 50, E().y, 1e-9);
}

}  // namespace
}  // namespace krvn::test
