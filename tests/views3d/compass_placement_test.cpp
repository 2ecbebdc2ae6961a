#include "views3d/compass_placement.h"

#include <cmath>

#include <gtest/gtest.h>

#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "views3d/compass.h"
#include "views3d/view_command_fixture.h"
#include "views3d/view_menu.h"
#include "views3d/view_settings.h"

namespace krvn::test {
namespace {

class CompassPlacementTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    setMessageTexts("KrvnWin3.Msg", {{558, "compass centre"}, {559, "compass rim"}, {750, "compass"}});
  }
  // A click at window fractions.
  void ClickAt(double fx, double fy) {
    point p;
    win_fromfraction(P(fx, fy), p);
    Click(p.x, p.y);
  }
};

TEST_F(CompassPlacementTest, TwoPicksPlaceAndSizeTheCompassInWindowFractions) {
  mstate_result(kMenuCompassPlacement);
  EXPECT_EQ(Prompts().back(), kMsgCompassCentre);
  EXPECT_TRUE(CompassShown());
  ClickAt(0.5, 0.4);
  EXPECT_EQ(Prompts().back(), kMsgCompassRim);
  ClickAt(0.8, 0.8);
  EXPECT_NEAR(SvCompassX(), 0.5, 1e-12);
  EXPECT_NEAR(SvCompassY(), 0.4, 1e-12);
  EXPECT_NEAR(SvCompassRadius(), 0.5, 1e-12) << "width fractions across, height fractions up";
  EXPECT_EQ(Prompts().back(), kMsgCompassCentre);
  const CompassPlace dial = CompassGeometry();
  point centre;
  win_fromfraction(P(0.5, 0.4), centre);
  EXPECT_NEAR(dial.cx, centre.x, 1e-9);
  EXPECT_NEAR(dial.cy, centre.y, 1e-9);
}

TEST_F(CompassPlacementTest, ARimTooCloseLeavesTheCompassAndF1GivesTheDefaults) {
  SetSvCompassX(0.3);
  SetSvCompassY(0.3);
  SetSvCompassRadius(0.2);
  mstate_result(kMenuCompassPlacement);
  ClickAt(0.6, 0.6);
  ClickAt(0.62, 0.63);  // under 0.05 of the window away
  EXPECT_DOUBLE_EQ(SvCompassX(), 0.3);
  EXPECT_DOUBLE_EQ(SvCompassRadius(), 0.2);
  FnKey(1);
  EXPECT_DOUBLE_EQ(SvCompassX(), kCompassDefaultX);
  EXPECT_DOUBLE_EQ(SvCompassY(), kCompassDefaultY);
  EXPECT_DOUBLE_EQ(SvCompassRadius(), kCompassDefaultRadius);
}

// The rubber-band circle's chord count is 16 while the rim is picked and
// the drawing's own again when the command ends.
TEST_F(CompassPlacementTest, TheCircleDragUsesSixteenChordsOnlyWhileTheRimIsPicked) {
  SetSvDragFeedback(true);
  SetSvDragCircleSegments(5);
  mstate_result(kMenuCompassPlacement);
  ClickAt(0.5, 0.5);
  EXPECT_EQ(SvDragCircleSegments(), kDragCircleChords);
  Move(300, 200);  // the circle follows the cursor
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgCompassCentre);
  Exit();
  EXPECT_EQ(SvDragCircleSegments(), 5);
  EXPECT_FALSE(CompassShown());
}

TEST_F(CompassPlacementTest, TheViewMenuStartsThePlacementAndComesBack) {
  mstate_result(kMenuViewer);
  FnKey(18);  // Shift+F8
  EXPECT_EQ(Prompts().back(), kMsgCompassCentre);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgViewMenuPrompt);
}

}  // namespace
}  // namespace krvn::test
