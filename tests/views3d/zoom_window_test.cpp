#include "views3d/zoom_window.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/input_field.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/views.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "views3d/view_projection.h"
#include "views3d/view_steps.h"

namespace krvn::test {
namespace {

// The drawing window of the driver is 400 x 300 pixels; the list holds the
// scales 8, 4, 2, 1 and 0.5 pixels per drawing unit, and the view starts at
// the free scale 1.
class ZoomWindowTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    List({8, 4, 2, 1, 0.5});
    Current(1, 0);
    SetSvViewMode(kViewPlan);
    SetSvFreeZoom(false);
    MessageTexts({{kMsgZoomFirstCorner, "first"}, {kMsgZoomSecondCorner, "second"}});
  }
  void List(const std::vector<double>& scales, int32_t count = -1) {
    for (int32_t i = 0; i < kScaleEntries; ++i) ScaleTable.factors[i] = 0;
    for (size_t i = 0; i < scales.size(); ++i) ScaleTable.factors[i] = scales[i];
    SetSavevarScaleCount(count < 0 ? static_cast<int32_t>(scales.size()) : count);
  }
  void Current(double scale, int32_t index) {
    ScaleTable.currentFactor = scale;
    ScaleTable.currentIndex = index;
    ScaleTable.cornerX = 0;
    ScaleTable.cornerY = 0;
  }
  // The user zooms to the rectangle with menu 512 and leaves it.
  void Zoom(point a, point b) {
    mstate_result(kMenuWindowin);
    Click(a.x, a.y);
    Click(b.x, b.y);
    Exit();
  }
  // The user replaces the input field's text and presses Enter in it.
  void TypeInField(const std::string& text) {
    TheInputField().SetText(text);
    input_field_keypress(kKeyEnter);
  }
  int32_t Index() const { return ScaleTable.currentIndex; }
  double Scale() const { return ScaleTable.currentFactor; }
  double CornerX() const { return ScaleTable.cornerX; }
  double CornerY() const { return ScaleTable.cornerY; }
};

TEST_F(ZoomWindowTest, FreeZoomFillsThePercentageOfTheLimitingDirection) {
  Write_Ini_Integer("General", kIniFreeZoomPercent, 80);
  SetSvFreeZoom(true);
  mstate_result(kMenuWindowin);
  Click(0, 0);
  Click(250, 30);  // the width limits: 250 of 400 pixels
  EXPECT_EQ(Index(), 0);
  EXPECT_NEAR(Scale(), 1.28, 1e-12);
  EXPECT_NEAR(250 * Scale(), 0.8 * 400, 1e-9);
  // Centred on the rectangle.
  EXPECT_NEAR(CornerX() + 200 / Scale(), 125, 1e-9);
  EXPECT_NEAR(CornerY() + 150 / Scale(), 15, 1e-9);
  EXPECT_EQ(Menu(), 3);  // the pick of the next first corner
  EXPECT_EQ(Prompts().back(), kMsgZoomFirstCorner);
}

// The view before the zoom goes on the history, newest first.
TEST_F(ZoomWindowTest, ZoomPushesTheViewItLeaves) {
  Current(2, 3);
  ScaleTable.cornerX = 7;
  Zoom(P(0, 0), P(25, 1));
  ASSERT_EQ(ViewHistoryCount(), 1);
  const ViewHistoryEntry e = ViewHistory().entries[0];
  EXPECT_EQ(Copy(e.index), 3);
  EXPECT_EQ(Copy(e.scale), 2);
  EXPECT_EQ(Copy(e.x), 7);
  EXPECT_EQ(Index(), 1);
}

// Each entry, not only the first: a rectangle the list scale fills exactly
// keeps it, whatever the free zoom and its percentage.
TEST_F(ZoomWindowTest, RectangleMatchingAListScaleKeepsItUnderFreeZoom) {
  Write_Ini_Integer("General", kIniFreeZoomPercent, 80);
  SetSvFreeZoom(true);
  const double scales[] = {8, 4, 2, 1, 0.5};
  for (int32_t i = 1; i <= 5; ++i) {
    Current(1, 0);
    const double e = scales[i - 1];
    Zoom(P(0, 0), P(400 / e, 10));
    EXPECT_EQ(Index(), i) << e;
    EXPECT_DOUBLE_EQ(Scale(), e);
  }
}

TEST_F(ZoomWindowTest, WithoutFreeZoomTheLargestListScaleShowingAllIsTaken) {
  struct Case {
    double width;  // of a low rectangle, at scale 1 its pixels
    int32_t index;
  };
  // 250 px of 400: the fitting scale 1.6 lies between entries 3 (2) and 4 (1).
  for (const Case& c : {Case{250, 4}, Case{100, 2}, Case{10, 1}, Case{4000, 5}, Case{130, 3}}) {
    Current(1, 0);
    Zoom(P(0, 0), P(c.width, 1));
    EXPECT_EQ(Index(), c.index) << c.width;
    EXPECT_DOUBLE_EQ(Scale(), ScaleEntryFactor(c.index));
  }
}

TEST_F(ZoomWindowTest, RectangleOfNoSizeChangesNothing) {
  Current(2, 3);
  Zoom(P(10, 10), P(10, 10));
  EXPECT_EQ(Errors().back(), kMsgZoomDegenerate);
  point p = P(0, 0), q = P(0.2, 0);  // under a pixel both ways, and flat
  ZoomWindow(p, q, false, true);
  const std::vector<int> errors = Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), kMsgZoomDegenerate), 2);
  EXPECT_EQ(Index(), 3);
  EXPECT_EQ(Scale(), 2);
  EXPECT_EQ(CornerX(), 0);
  // Under a pixel in one direction only counts as one pixel.
  Current(1, 0);
  Zoom(P(0, 0), P(200, 0.5));
  EXPECT_EQ(Index(), 3);
  Current(1, 0);
  Zoom(P(0, 0), P(0, 150));
  EXPECT_EQ(Index(), 3);
}

TEST_F(ZoomWindowTest, PerspectiveWithoutZoomingAllowedRefusesTheFirstCorner) {
  SetSvViewMode(kViewPerspective);
  SetSavevarPerspOptions(2);
  Current(2, 3);
  mstate_result(kMenuWindowin);
  Click(0, 0);
  EXPECT_EQ(Errors().back(), kMsgNoZoomInPerspective);
  EXPECT_EQ(Prompts().back(), kMsgZoomFirstCorner);
  point p = P(0, 0), q = P(100, 100);
  ZoomWindow(p, q, false, false);
  EXPECT_EQ(Index(), 3);
  EXPECT_EQ(Scale(), 2);
  SetSavevarPerspOptions(3);
  q = P(20, 20);
  ZoomWindow(p, q, false, false);
  EXPECT_EQ(Scale(), 8);
}

// Message 2175 overrides "Max Zoom" only with a positive number.
TEST_F(ZoomWindowTest, FreeZoomStopsAtTheMaximumZoom) {
  SetSvFreeZoom(true);
  SetScreenPixelSize(1.0);
  Prefs.MaxZoom = 50;
  struct Case {
    std::string text;
    double limit;
  };
  for (const Case& c : {Case{"", 50}, Case{"abc", 50}, Case{"0", 50}, Case{"-5", 50}, Case{"20", 20}}) {
    MessageTexts({{kMsgMaxZoomValue, c.text}});
    Current(1, 0);
    point p = P(0, 0), q = P(2, 2);
    ZoomWindow(p, q, false, true);
    EXPECT_DOUBLE_EQ(Scale(), c.limit) << c.text;
    EXPECT_EQ(Errors().back(), kMsgZoomAtMaximum) << c.text;
  }
}

TEST_F(ZoomWindowTest, DamagedScaleCountNeverReachesPastTheList) {
  List({8, 4}, 40);
  Current(1, 0);
  point p = P(0, 0), q = P(400, 10);
  ZoomWindow(p, q, false, false);
  EXPECT_EQ(Index(), 0);
  EXPECT_DOUBLE_EQ(Scale(), 1);
  SetSavevarScaleCount(-7);
  point p2 = P(0, 0), q2 = P(50, 10);
  ZoomWindow(p2, q2, false, false);
  EXPECT_EQ(Index(), 0);
  EXPECT_DOUBLE_EQ(Scale(), 8);
}

TEST_F(ZoomWindowTest, KeysToggleFreeZoomAndSetItsPercentage) {
  mstate_result(kMenuWindowin);
  FnKey(4);
  EXPECT_TRUE(SvFreeZoom());
  EXPECT_EQ(Errors().back(), kMsgFreeZoomOn);
  FnKey(5);
  TypeInField("60");
  EXPECT_EQ(Read_Ini_Integer("General", kIniFreeZoomPercent, 0), 60);
  EXPECT_EQ(Prompts().back(), kMsgZoomFirstCorner);
  FnKey(5);
  TypeInField("150");
  EXPECT_EQ(Read_Ini_Integer("General", kIniFreeZoomPercent, 0), 60);
  FnKey(4);
  EXPECT_FALSE(SvFreeZoom());
  EXPECT_EQ(Errors().back(), kMsgFreeZoomOff);
  Exit();
  EXPECT_EQ(Depth(), 3) << "only the root and its key wait's pick are left";
  EXPECT_NE(Menu(), kMenuWindowin);
}

TEST_F(ZoomWindowTest, ExitAtTheSecondCornerAsksForTheFirstAgain) {
  mstate_result(kMenuWindowin);
  Click(0, 0);
  EXPECT_EQ(Prompts().back(), kMsgZoomSecondCorner);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgZoomFirstCorner);
  EXPECT_EQ(Scale(), 1);
}

TEST_F(ZoomWindowTest, BoxInAParallelViewIsFittedByItsProjection) {
  ViewRecord v;
  view_init(v);
  point c = P(0, 0, 0);
  view_calcpara(v, c, 0, 0, 0);
  view_apply(v, false);
  point p = P(0, 0, 0), q = P(10, 20, 30);
  ZoomBoxProject(p, q);
  EXPECT_POINT_NEAR(p, P(0, 0, 0), 1e-9);
  EXPECT_POINT_NEAR(q, P(20, 30, 10), 1e-9);
}

// Seen from the front, a line rising 300 units is the drawing's height; in
// plan it would be a line 100 units long. At scale 1 its top end would lie on
// pixel 300, past the window's last row: the list's next scale shows it.
TEST_F(ZoomWindowTest, ZoomToExtentsInAParallelViewFitsTheProjectedBox) {
  EntRecord e;
  ent_init(e, kEntLine3D);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{100, 0, 300};
  AddEntity(e, layer.addr);
  ViewRecord v;
  view_init(v);
  point c = P(0, 0, 0);
  view_calcpara(v, c, 0, 0, 0);
  view_apply(v, false);
  Current(1, 0);
  mstate_result(kMenuWindowin);
  FnKey(2);
  EXPECT_EQ(Index(), 5);
  EXPECT_DOUBLE_EQ(CornerY(), -150.0);
  EXPECT_DOUBLE_EQ(CornerX(), -400.0);
  EXPECT_EQ(Prompts().back(), kMsgZoomFirstCorner);
}

TEST_F(ZoomWindowTest, BoxBehindThePerspectiveEyeCannotBeZoomedTo) {
  ViewRecord v;
  view_init(v);
  point eye = P(0, -1000, 0), centre = P(0, 0, 0), window = P(200, 150, 0);
  view_calcpers(v, eye, centre, std::numbers::pi / 2, window, 0);
  view_apply(v, false);
  SetSavevarPerspOptions(3);
  point p = P(-10, -3000, -10), q = P(10, -2000, 10);
  ZoomBoxProject(p, q);
  EXPECT_POINT_NEAR(p, P(0, 0, 0), 0);
  EXPECT_POINT_NEAR(q, P(0, 0, 0), 0);
  Current(1, 0);
  point a = P(-10, -3000, -10), b = P(10, -2000, 10);
  ZoomWindow(a, b, true, false);
  EXPECT_EQ(Errors().back(), kMsgZoomDegenerate);
  EXPECT_EQ(Scale(), 1);
  // In front of the eye the box's projection is fitted.
  point f = P(-100, 0, -100), g = P(100, 100, 100);
  ZoomBoxProject(f, g);
  EXPECT_LT(f.x, 200);
  EXPECT_GT(g.x, 200);
}

}  // namespace
}  // namespace krvn::test
