#include "views3d/oblique_setup.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/views.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "views3d/view_command_fixture.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

// The driver's plan window with a line from (100, 100) to (300, 200); no
// oblique view yet, Z range 0 to 100.
class ObliqueSetUpTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    SetSavevarZBase(0);
    SetSavevarZHeight(100);
    setMessageTexts("KrvnWin3.Msg", {{78, "oblique keys"},
                                     {79, "angle"},
                                     {80, "factor"},
                                     {246, "line start"},
                                     {248, "line end"},
                                     {436, "view name"}});
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = P(100, 100, 0);
    e.line.p2 = P(300, 200, 0);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    windowCentre_ = P((view_window.min.x + view_window.max.x) / 2, (view_window.min.y + view_window.max.y) / 2);
  }
  void Start() { mstate_result(kMenuObliqueSetUp); }
  int LastError() const {
    const std::vector<int> e = Errors();
    return e.empty() ? 0 : e.back();
  }
  static point Shown(point p) {
    point q;
    const mat4 m = CurMat;
    pnt_xform(p, q, m);
    return q;
  }
  static point Centre() {
    point lo, hi, c;
    dwg_extents(lo, hi, c, false);
    return c;
  }
  // One of the last numbered prompts (a pick adds its own after the
  // command's).
  bool Asked(int32_t n) const {
    const std::vector<int> p = Prompts();
    for (size_t i = p.size() > 8 ? p.size() - 8 : 0; i < p.size(); ++i)
      if (p[i] == n) return true;
    return false;
  }
  point windowCentre_{};
};

TEST_F(ObliqueSetUpTest, ANewDrawingShowsTheWholeDrawingObliqueAtOnce) {
  ASSERT_TRUE(SvViewModeFlag(kViewOblique));
  Start();
  EXPECT_EQ(SvViewMode(), kViewOblique);
  EXPECT_FALSE(SvViewModeFlag(kViewOblique));
  EXPECT_EQ(oblique_mode(), 0);
  EXPECT_NEAR(oblique_angle(), kPi / 6, 1e-12);
  EXPECT_DOUBLE_EQ(oblique_factor(), 1.0);
  const point c = Centre();
  const point w = windowCentre_;
  // The extents' centre lands on the window's centre; the plan turns by 30
  // degrees about it; heights go straight up the screen.
  EXPECT_POINT_NEAR(Shown(c), w, 1e-9);
  const point east = Shown(P(c.x + 10, c.y, c.z));
  EXPECT_NEAR(east.x - w.x, 10 * std::cos(kPi / 6), 1e-9);
  EXPECT_NEAR(east.y - w.y, 10 * std::sin(kPi / 6), 1e-9);
  const point up = Shown(P(c.x, c.y, c.z + 10));
  EXPECT_NEAR(up.x - w.x, 0, 1e-9);
  EXPECT_NEAR(up.y - w.y, 10, 1e-9);
  EXPECT_TRUE(Asked(kMsgObliqueKeys));
  // With a view already, entering does not build it anew.
  Exit();
  SetSvObliqueAngle(kPi / 4);
  Start();
  const point again = Shown(P(c.x + 10, c.y, c.z));
  EXPECT_NEAR(again.x - w.x, 10 * std::cos(kPi / 6), 1e-9);
}

TEST_F(ObliqueSetUpTest, ALineGivesAViewAlongItAndALineOfNoLengthIsRefused) {
  Start();
  FnKey(2);
  EXPECT_TRUE(Asked(kMsgObliqueLineStart));
  Click(100, 100);
  EXPECT_TRUE(Asked(kMsgObliqueLineEnd));
  Click(100, 100);
  EXPECT_EQ(LastError(), kMsgObliqueNoLine);
  EXPECT_TRUE(Asked(kMsgObliqueLineEnd));
  const point w = P((view_window.min.x + view_window.max.x) / 2, (view_window.min.y + view_window.max.y) / 2);
  Click(200, 100);  // looking east from (100, 100)
  EXPECT_EQ(oblique_mode(), 1);
  EXPECT_EQ(SvViewMode(), kViewOblique);
  // The point above the line start at mid height lands on the window
  // centre, heights are upright and depth recedes at 120 degrees.
  EXPECT_POINT_NEAR(Shown(P(100, 100, 50)), w, 1e-9);
  const point high = Shown(P(100, 100, 80));
  EXPECT_NEAR(high.x - w.x, 0, 1e-9);
  EXPECT_NEAR(high.y - w.y, 30, 1e-9);
  const point deep = Shown(P(110, 100, 50));
  EXPECT_NEAR(deep.x - w.x, 10 * std::cos(2 * kPi / 3), 1e-9);
  EXPECT_NEAR(deep.y - w.y, 10 * std::sin(2 * kPi / 3), 1e-9);
  // Right of the line (south) is to the right on the screen.
  EXPECT_GT(Shown(P(100, 90, 50)).x, w.x);
  EXPECT_TRUE(Asked(kMsgObliqueKeys));
  // F1 back to the whole drawing.
  FnKey(1);
  EXPECT_EQ(oblique_mode(), 0);
  EXPECT_POINT_NEAR(Shown(Centre()), windowCentre_, 1e-9);
}

TEST_F(ObliqueSetUpTest, AFactorOfZeroIsOneThroughF7AndStaysZeroInTheLineSteps) {
  Start();
  FnKey(7);
  EXPECT_TRUE(Asked(kMsgObliqueFactor));
  TypeInField("0.5");
  EXPECT_DOUBLE_EQ(SvObliqueFactor(), 0.5);
  const point c = Centre();
  EXPECT_NEAR(Shown(P(c.x, c.y, c.z + 10)).y - windowCentre_.y, 5, 1e-9) << "the view is rebuilt";
  FnKey(7);
  TypeInField("0");
  EXPECT_DOUBLE_EQ(SvObliqueFactor(), 1.0);
  FnKey(6);
  TypeInField("45");
  EXPECT_NEAR(SvObliqueAngle(), kPi / 4, 1e-12);
  FnKey(2);
  FnKey(15);  // Shift+F5 in the line steps
  TypeInField("0");
  EXPECT_DOUBLE_EQ(SvObliqueFactor(), 0.0);
  EXPECT_TRUE(Asked(kMsgObliqueLineStart));
}

TEST_F(ObliqueSetUpTest, AStoredModeOtherThanZeroOrOneIsTheWholeDrawing) {
  SetSvObliqueModeStored(7);
  EXPECT_EQ(oblique_mode(), 0);
  oblique_build(7, P(0, 0), P(0, 0), kPi / 6, 1.0);
  EXPECT_EQ(SvViewMode(), kViewOblique);
  EXPECT_POINT_NEAR(Shown(Centre()), windowCentre_, 1e-9) << "the whole-drawing matrix";
}

TEST_F(ObliqueSetUpTest, TheViewIsSavedUnderANameOfEightCharacters) {
  Start();
  FnKey(18);
  EXPECT_TRUE(Asked(kMsgObliqueViewName));
  TypeInField("OBLIQUEVIEW");
  ViewRecord v;
  ASSERT_TRUE(view_findbyname("OBLIQUEV", v));
  EXPECT_EQ(+v.mode, kViewOblique);
  EXPECT_FALSE(view_findbyname("OBLIQUEVIEW", v));
  EXPECT_TRUE(Asked(kMsgObliqueKeys));
  FnKey(19);
  EXPECT_TRUE(StateOnStack(512)) << "the window-in zoom";
}

}  // namespace
}  // namespace krvn::test
