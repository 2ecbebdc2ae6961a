#include "views3d/clip_cube.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "display/redraw.h"
#include "platform/draw_device.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "views3d/view_command_fixture.h"
#include "views3d/view_menu.h"

namespace krvn::test {
namespace {

// The driver's plan window, 400 x 300 pixels at one pixel per unit, with a
// Z range of 0 to 1000 and a move step of 10.
class ClipCubeTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    SetSavevarZBase(0);
    SetSavevarZHeight(1000);
    SetSvClipStepPlan(10);
    SetSvClipStep3D(20);
    MessageTexts({{6690, "bottom "}, {6691, "top "}});
    setMessageTexts("KrvnWin3.Msg", {{573, "clip keys"}, {161, "first corner"}, {162, "second corner"}});
  }
  void Start() { mstate_result(kMenuClipCube); }
  int LastError() const {
    const std::vector<int> e = Errors();
    return e.empty() ? 0 : e.back();
  }
  // One of the last numbered prompts (a pick adds its own after the
  // command's).
  bool Asked(int32_t n) const {
    const std::vector<int> p = Prompts();
    for (size_t i = p.size() > 8 ? p.size() - 8 : 0; i < p.size(); ++i)
      if (p[i] == n) return true;
    return false;
  }

  // The slot's view as stored (reading it through view_readslot would
  // store the current view first).
  static ViewRecord Slot(int32_t mode) {
    lgl_addr a;
    view_slotaddr(view_slots(), mode, a);
    ViewRecord v;
    EXPECT_TRUE(view_get(v, a));
    return v;
  }
  // A box from two corners picked in plan.
  void PickBox(double x1, double y1, double x2, double y2) {
    FnKey(2);
    Click(x1, y1);
    Click(x2, y2);
  }
  // A line across the window at a height.
  void AddLine(double y, double z) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = P(0, y, z);
    e.line.p2 = P(400, y, z);
    e.color = 1;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  // Ink within a pixel of a drawing point of the plan window, drawn anew
  // (the back buffer: the command's outline stays off it).
  bool Inked(double x, double y) const {
    dwg_regen_all();
    const QImage& image = surface->BackBuffer();
    const uint32_t background = platform::DevicePixel(image, 2, 2);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (platform::DevicePixel(image, static_cast<int32_t>(x) + dx, static_cast<int32_t>(y) + dy) != background)
          return true;
    return false;
  }
};

TEST_F(ClipCubeTest, CornersPickedBackwardsAreStoredInOrder) {
  Start();
  EXPECT_TRUE(Asked(kMsgClipPrompt));
  PickBox(300, 250, 100, 50);
  const ViewRecord v = Slot(kViewPlan);
  EXPECT_POINT_NEAR(Copy(v.clipMin), P(100, 50, 0), 1e-9);
  EXPECT_POINT_NEAR(Copy(v.clipMax), P(300, 250, 1000), 1e-9);
  EXPECT_POINT_NEAR(SvClipCubeMin(), P(100, 50, 0), 1e-9);
  EXPECT_EQ(sink.line(platform::Panel::Error).rfind("bottom ", 0), 0u) << "the Z range is reported";
  EXPECT_TRUE(Asked(kMsgClipCorner1)) << "ready for another box";
  Exit();
  EXPECT_TRUE(Asked(kMsgClipPrompt));
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuClipCube));
}

TEST_F(ClipCubeTest, ABoxWithoutWidthIsRefusedAndNothingStored) {
  Start();
  PickBox(100, 50, 300, 250);
  PickBox(120, 60, 120 + 1e-13, 200);
  EXPECT_EQ(LastError(), kMsgClipFlat);
  const ViewRecord v = Slot(kViewPlan);
  EXPECT_POINT_NEAR(Copy(v.clipMin), P(100, 50, 0), 1e-9);
  EXPECT_POINT_NEAR(Copy(v.clipMax), P(300, 250, 1000), 1e-9);
  // The same for corners that are no numbers.
  double nan = std::numeric_limits<double>::quiet_NaN();
  point lo = P(0, 0), hi = P(nan, 5);
  point drawnLo, drawnHi;
  EXPECT_FALSE(clip_set(lo, hi, drawnLo, false, kViewPlan, drawnHi));
  EXPECT_POINT_NEAR(Copy(Slot(kViewPlan).clipMax), P(300, 250, 1000), 1e-9);
}

TEST_F(ClipCubeTest, F1ClipsTheDrawingAndTheHeightsLimitItUnlessNoHeightIsOn) {
  AddLine(150, 1500);  // above the box
  AddLine(100, 500);   // inside its height
  Start();
  PickBox(100, 50, 300, 250);
  Exit();  // back to the keys
  SetSvClipRedraw(true);
  FnKey(1);
  EXPECT_TRUE(SvClipCubeOn());
  EXPECT_EQ(LastError(), kMsgClipOn);
  EXPECT_TRUE(Inked(200, 100)) << "inside the box";
  EXPECT_FALSE(Inked(50, 100)) << "outside the plan rectangle";
  EXPECT_FALSE(Inked(200, 150)) << "above the top height";
  // Without height limits the plan rectangle clips at any height.
  FnKey(6);
  EXPECT_TRUE(SvViewDisplay());
  EXPECT_EQ(LastError(), kMsgClipNoHeightOn);
  EXPECT_TRUE(Inked(200, 150));
  EXPECT_FALSE(Inked(50, 150));
  // The height keys do nothing then.
  FnKey(4);
  EXPECT_TRUE(Asked(kMsgClipPrompt)) << "the keys are asked for again";
  FnKey(1);
  EXPECT_FALSE(SvClipCubeOn());
  EXPECT_EQ(LastError(), kMsgClipOff);
  EXPECT_TRUE(Inked(50, 150));
}

TEST_F(ClipCubeTest, MovesUseThePlanStepInPlanAndTypedHeightsSetTheRange) {
  Start();
  PickBox(100, 50, 300, 250);
  Exit();
  FnKey(13);  // Shift+F3: +x
  FnKey(16);  // Shift+F6: -y
  FnKey(17);  // Shift+F7: +z
  const ViewRecord v = Slot(kViewPlan);
  EXPECT_POINT_NEAR(Copy(v.clipMin), P(110, 40, 10), 1e-9);
  EXPECT_POINT_NEAR(Copy(v.clipMax), P(310, 240, 1010), 1e-9);
  FnKey(19);  // the step
  TypeInField("1");
  EXPECT_DOUBLE_EQ(SvClipStepPlan(), 384);
  EXPECT_DOUBLE_EQ(SvClipStep3D(), 20);
  FnKey(5);  // the top height
  TypeInField("2");
  EXPECT_NEAR(Copy(Slot(kViewPlan).clipMax).z, 768, 1e-9);
  FnKey(7);
  EXPECT_TRUE(SvClipRedraw());
  EXPECT_EQ(LastError(), kMsgClipRedrawOn);
}

TEST_F(ClipCubeTest, FromAParallelViewThePlanIsPickedAndItsOwnSettingsComeBack) {
  ViewIsometric();
  ASSERT_EQ(SvViewMode(), kViewParallel);
  const ViewRecord planBefore = Slot(kViewPlan);
  Start();
  FnKey(2);
  EXPECT_EQ(SvViewMode(), kViewPlan) << "corners are picked in plan";
  Click(100, 50);
  Click(300, 250);
  Exit();
  EXPECT_EQ(SvViewMode(), kViewParallel);
  const ViewRecord parallel = Slot(kViewParallel);
  EXPECT_POINT_NEAR(Copy(parallel.clipMin), P(100, 50, 0), 1e-9);
  FnKey(13);
  EXPECT_POINT_NEAR(Copy(Slot(kViewParallel).clipMin), P(120, 50, 0), 1e-9) << "the 3D step";
  FnKey(1);
  EXPECT_TRUE(SvClipCubeOn());
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuClipCube));
  EXPECT_EQ(SvViewMode(), kViewParallel);
  const ViewRecord planAfter = Slot(kViewPlan);
  EXPECT_EQ(+planAfter.clipOn, +planBefore.clipOn);
  EXPECT_POINT_NEAR(Copy(planAfter.clipMin), Copy(planBefore.clipMin), 1e-9);
  EXPECT_POINT_NEAR(Copy(planAfter.clipMax), Copy(planBefore.clipMax), 1e-9);
  // The global codes switch it off and on again, outside perspective.
  Key(214);
  EXPECT_FALSE(SvClipCubeOn());
  Key(213);
  EXPECT_TRUE(SvClipCubeOn());
}

TEST_F(ClipCubeTest, AViewNotYetDefinedIsRefused) {
  SetSvViewMode(kViewOblique);
  Start();
  EXPECT_EQ(LastError(), kMsgClipNoView);
  EXPECT_FALSE(StateOnStack(kMenuClipCube));
}

TEST_F(ClipCubeTest, TheOutlineIsTakenOffAsItWasDrawn) {
  const QImage clean = surface->WindowImage().copy();
  clip_outline_draw(P(100, 50), P(300, 250, 10), nullptr, false, true);
  EXPECT_NE(surface->WindowImage(), clean);
  clip_outline_draw(P(100, 50), P(300, 250, 10), nullptr, false, false);
  EXPECT_EQ(surface->WindowImage(), clean);
}

// A damaged view's box: corners out of order are ordered, corners that are
// no numbers leave clipping off.
TEST_F(ClipCubeTest, ADamagedStoredBoxIsOrderedOrSwitchedOff) {
  ViewRecord v = Slot(kViewPlan);
  v.clipOn = 1;
  v.clipMin = P(300, 250, 9);
  v.clipMax = P(100, 50, 1);
  ASSERT_TRUE(view_update(v, false));
  ViewRecord back = Slot(kViewPlan);
  EXPECT_EQ(+back.clipOn, 1);
  EXPECT_POINT_NEAR(Copy(back.clipMin), P(100, 50, 1), 0);
  EXPECT_POINT_NEAR(Copy(back.clipMax), P(300, 250, 9), 0);
  v.clipMin = P(std::numeric_limits<double>::infinity(), 0, 0);
  ASSERT_TRUE(view_update(v, false));
  back = Slot(kViewPlan);
  EXPECT_EQ(+back.clipOn, 0);
}

}  // namespace
}  // namespace krvn::test
