// The common steps of the 3D creation commands, the 3D line and marker,
// the 3D edit and settings menus and the deferred shading states.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "commands/dialog_commands.h"
#include "commands/menu_entries.h"
#include "commands/root_menu.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/views.h"
#include "shading/quick_shade.h"
#include "support/geometry_expect.h"
#include "views3d/line_marker.h"
#include "views3d/model_menus.h"
#include "views3d/polygon_commands.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

using ModellingMenusTest = ModellingTest;

TEST_F(ModellingMenusTest, DivisionCountsStayBetweenTheMinimumAnd128) {
  SetSvSegMin(6);
  struct Case {
    int32_t in, out;
  } cases[] = {{2, 6}, {6, 6}, {36, 36}, {128, 128}, {500, 128}, {-5, 6}};
  for (const Case& c : cases) EXPECT_EQ(ClampDivisions(c.in), c.out) << c.in;
  // A damaged minimum above the maximum still gives a usable count.
  SetSvSegMin(1000);
  EXPECT_EQ(ClampDivisions(3), 128);
  SetSvSegMin(-4);
  EXPECT_EQ(ClampDivisions(0), 1);
}

TEST_F(ModellingMenusTest, AZModeOutOfRangeIsBaseZForCurvesAndHeightZForPolygons) {
  SetSavevarZBase(1);
  SetSavevarZHeight(9);
  EXPECT_EQ(ZModeValue(1), 10);
  EXPECT_EQ(PolyZModeValue(2), 20);
  EXPECT_EQ(ZModeValue(3), 9);
  EXPECT_EQ(ZModeValue(7), 1);
  EXPECT_EQ(PolyZModeValue(7), 9);
  EXPECT_EQ(PolyZModeValue(-1), 9);
}

TEST_F(ModellingMenusTest, ASingularViewingMatrixKeepsThePreviousInverse) {
  const mat4 saved = CurViewMat;
  SetSvViewMode(1);
  setident(CurViewMat);
  settran(CurViewMat, 10, 20, 30);
  EXPECT_POINT_NEAR(ViewToModel(point{10, 20, 30}), (point{0, 0, 0}), 1e-9);
  std::memset(&CurViewMat, 0, sizeof CurViewMat);
  EXPECT_POINT_NEAR(ViewToModel(point{10, 20, 30}), (point{0, 0, 0}), 1e-9);
  SetSvViewMode(0);
  EXPECT_POINT_NEAR(ViewToModel(point{10, 20, 30}), (point{10, 20, 30}), 0);
  CurViewMat = saved;
}

TEST_F(ModellingMenusTest, TheCurveParameterHasBytesOfItsOwn) {
  SetSvCurveTension(0.5);
  SetSvCurveParam(7);
  EXPECT_EQ(SvCurveTension(), 0.5);
  SetSvCurveTension(-3.25);
  EXPECT_EQ(SvCurveParam(), 7);
}

TEST_F(ModellingMenusTest, Line3DModeFourIsVerticalEvenOnOnePlanPoint) {
  SetSavevarZBase(5);
  SetSavevarZHeight(80);
  OpenCreatePage();
  FnKey(1);  // page 2 F1: the 3D line
  FnKey(5);  // mode 4
  EXPECT_EQ(SvLineZMode(), 4);
  const std::string before = Model();
  Clicks({{30, 40, 0}, {30, 40, 0}});
  std::vector<EntRecord> lines = OfKind(kEntLine3D);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_POINT_NEAR(Copy(lines[0].line.p1), (point{30, 40, 5}), 1e-12);
  EXPECT_POINT_NEAR(Copy(lines[0].line.p2), (point{30, 40, 80}), 1e-12);
  ExpectModelUndoRedo(before, Model());
  // Chained: the second point starts the next line; the exit key breaks it.
  FnKey(1);
  FnKey(8);
  EXPECT_TRUE(SvChainLines());
  Clicks({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  lines = OfKind(kEntLine3D);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_POINT_NEAR(Copy(lines[2].line.p1), (point{10, 0, 5}), 1e-12);
  Exit();
  Exit();
  EXPECT_EQ(SvEntry3DActive(), 0);
}

TEST_F(ModellingMenusTest, MarkersTakeBaseOrHeightZ) {
  SetSavevarZBase(5);
  SetSavevarZHeight(80);
  OpenCreatePage();
  FnKey(17);  // S7: the marker
  Click(10, 10);
  FnKey(2);
  Click(20, 20);
  const std::vector<EntRecord> m = OfKind(kEntPoint);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_POINT_NEAR(Copy(m[0].marker.p1), (point{10, 10, 5}), 1e-12);
  EXPECT_POINT_NEAR(Copy(m[1].marker.p1), (point{20, 20, 80}), 1e-12);
}

TEST_F(ModellingMenusTest, TheEditMenusMoveIsTwoDInPlanAndThreeDInAParallelView) {
  ScriptWaiting(500);
  ScriptWaiting(1027);
  OpenEdit3D();
  EXPECT_EQ(SvViewMarkerShown(), false);
  FnKey(1);
  EXPECT_TRUE(StateOnStack(500));
  EXPECT_FALSE(StateOnStack(1027));
  Exit();
  EXPECT_NE(Menu(), 500);
  Exit();  // page 2
  Exit();  // page 1 again
  SetSvViewMode(1);
  FnKey(1);
  EXPECT_TRUE(StateOnStack(1027));
  SetSvViewMode(0);
}

TEST_F(ModellingMenusTest, TheEditMenuClearsTheEditSettingsOnEntry) {
  for (size_t at : kSvEdit3DResets) Sv.Set<uint8_t>(at, 1);
  OpenEdit3D();
  EXPECT_TRUE(Edit3DMenuActive());
  for (size_t at : kSvEdit3DResets) EXPECT_EQ(Sv.Get<uint8_t>(at), 0) << at;
  FnKey(18);  // S8 leaves
  EXPECT_FALSE(Edit3DMenuActive());
}

TEST_F(ModellingMenusTest, TheSettingsMenuClampsDivisionsAndTogglesSwitches) {
  OpenEdit3D();
  FnKey(13);  // S3: the 3D settings menu
  FnKey(13);  // S3: divisions 1
  TypeInField("500");
  EXPECT_EQ(SvSegCount(), 128);
  FnKey(14);
  TypeInField("1");
  EXPECT_EQ(SvSegCount2(), 3);
  const bool slabs = SvVertexMarkers();
  FnKey(10);
  EXPECT_NE(SvVertexMarkers(), slabs);
  FnKey(16);  // height Z
  TypeInField("123");
  double typed = 0;
  ASSERT_TRUE(todis("123", typed));
  EXPECT_DOUBLE_EQ(SavevarZHeight(), typed);
  FnKey(2);
  EXPECT_NE(SvSwitch15(), 0);
}

TEST_F(ModellingMenusTest, TheDeferredShadeStateAnswersAtOnceThenStartsTheShader) {
  SetQsStatus(kQsStartFailed);
  // The caller's block: the request and the busy byte that follows it.
  struct {
    Sub1074Request request;
    uint8_t busy;
  } block{};
  static_assert(offsetof(decltype(block), busy) == sizeof(Sub1074Request));
  block.busy = 1;
  Script(1062, 4, [&](uint8_t action, void*, void*) -> int32_t {
    if (action != 0) return 0;
    int32_t next = 0;
    ModeRecord mode;
    mode_init(mode);
    menuSub1074(NilAddr(), mode, 1, 2, 0, 0, &block.request, &next);
    return next;
  });
  // The shading states have no key of their own: other subsystems enter
  // them, as this caller does.
  mstate_result(1062);
  // The shader's driver opens and takes a frame of the drawing rectangle.
  EXPECT_EQ(QsStatus(), kQsStarted);
  EXPECT_NE(Menu(), kMenuShadeView);
  EXPECT_EQ(block.busy, 0) << "the caller's busy byte is cleared";
}

// The Create menu's polygon, mesh and slab items and Tools > 3D settings
// give global keys that walk the 3D edit menu's keys to their commands.
TEST_F(ModellingMenusTest, TheGlobalKeysOfTheSurfaceItemsReachTheirCommands) {
  ScriptWaiting(1105);
  ScriptWaiting(1120);
  const struct {
    int32_t code;
    int32_t menu;
  } cases[] = {{7076, 1120}, {7077, 1105}, {7071, kMenuPolyVert}, {7083, kMenuPolyVert}, {7103, kMenuSettings3D}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Key(c.code);
    EXPECT_TRUE(StateOnStack(c.menu));
    if (c.code == 7103) {
      EXPECT_TRUE(StateOnStack(kMenuEdit3D)) << "S3 of the edit menu's first page";
    }
    Ready();
  }
}

// Menus 1008 and 1063 clear the flag the root clears, each time they run.
TEST_F(ModellingMenusTest, TheEntityAndEditMenusClearTheRootsSharedFlagOnEveryPass) {
  root_shared_flag = 1;
  OpenEdit3D();
  EXPECT_EQ(root_shared_flag, 0);
  root_shared_flag = 1;
  FnKey(20);  // page 2
  EXPECT_EQ(root_shared_flag, 0);
  Ready();
  root_shared_flag = 1;
  menu_cmd_run(107);  // the 3D entity menu, as a toolbar button starts it
  EXPECT_TRUE(StateOnStack(kMenuEntity3D));
  EXPECT_EQ(root_shared_flag, 0);
  root_shared_flag = 1;
  FnKey(5);  // no command: the page again
  EXPECT_EQ(root_shared_flag, 0);
}

// While a key string plays back that has not switched to 3D, the 3D edit
// menu's editing keys take the 3D commands even in plan, as the root menu
// takes the plan ones; once it has switched, the view decides.
TEST_F(ModellingMenusTest, AKeyStringPlayingBackTakesTheEditMenusThreeDCommands) {
  ScriptWaiting(500);
  ScriptWaiting(1027);
  const struct {
    bool playing, switched;
    int32_t menu;
  } cases[] = {{false, false, 500}, {true, false, 1027}, {true, true, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.playing << c.switched);
    OpenEdit3D();
    SetKeyStringPlayback(c.playing, c.switched);
    FnKey(1);
    EXPECT_TRUE(StateOnStack(c.menu));
    SetKeyStringPlayback(false, false);
    Ready();
  }
}

// The 3D entity menu enters each creation command and shows its page again
// when the command ends.
TEST_F(ModellingMenusTest, TheEntityMenuShowsItsPageAgainAfterACommand) {
  menu_cmd_run(107);
  ASSERT_TRUE(StateOnStack(kMenuEntity3D));
  FnKey(17);  // S7: the marker
  EXPECT_TRUE(StateOnStack(kMenuMarker3D));
  Click(10, 10);
  EXPECT_EQ(OfKind(kEntPoint).size(), 1u);
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuMarker3D));
  EXPECT_TRUE(StateOnStack(kMenuEntity3D));
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuEntity3D));
}

}  // namespace
}  // namespace krvn::test
