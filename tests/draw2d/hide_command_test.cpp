// The hide command as the user reaches it: the global key enters menu 1033
// in an isometric view of a box; F1 runs hidden-line removal and hands the
// visible edges to the result-layer menu; the key step's toggles, the tile
// requests and the settings menu 1092 change the drawing's settings.
#include "draw2d/hide_command.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_state.h"
#include "core/drawing_state.h"
#include "core/hide_command_settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/undo_buffer.h"
#include "display/view_window.h"
#include "fixtures/layer_lines.h"
#include "geometry/matrix.h"
#include "processing3d/hidden_line/hide_run.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/tessellation/tess_contract.h"
#include "database/symbol_table.h"
#include "views3d/flatten_view.h"
#include "views3d/saved_views.h"
#include "views3d/view_command_fixture.h"

namespace krvn::test {
namespace {

constexpr int32_t kHideCodeIsometric = 392;
constexpr int32_t kHideCodeMenu = 6050;

class HideCommandTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-500, -400, 500, 400);
    view_setup();
    SvApplyDefaults(Sv, Savevar);
    RegisterHiddenLineExports();
  }
  void TearDown() override {
    HideUseClipCube = 0;
    SilhouetteEdges = 0;
    ViewCommandTest::TearDown();
  }
  // A 192 x 192 x 96 box standing on the plan's origin (not a cube: in an
  // isometric view a cube's near and far corners fall on one point).
  void Box() {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    const point v[4] = {{-96, -96, 0}, {96, -96, 0}, {96, 96, 0}, {-96, 96, 0}};
    p.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.isslab = 1;
    p.top = point{-96, -96, 96};
    e.poly = p;
    e.kind = kEntSlab;
    AddEntity(e, layer.addr);
  }
  void EnterInIsometric() {
    Key(kHideCodeIsometric);
    ASSERT_NE(SvViewMode(), kViewPlan);
    Key(kHideCodeMenu);
    ASSERT_TRUE(InKeyStep()) << "the key step waits";
  }
  static bool InKeyStep() {
    return StateOnStack(kMenuHideCommand) && !StateOnStack(kMenuFlattenView) && !StateOnStack(kMenuHideSettings);
  }
  static bool InSettings() { return StateOnStack(kMenuHideSettings) && !StateOnStack(595); }
  static int Touching(const std::vector<EntRecord>& lines, point at) {
    int n = 0;
    for (const EntRecord& e : lines) {
      const point a = e.line.p1, b = e.line.p2;
      for (point q : {a, b})
        if (std::hypot(q.x - at.x, q.y - at.y) < 1e-3) ++n;
    }
    return n;
  }
};

TEST_F(HideCommandTest, F1LeavesTheVisibleEdgesOnANewLayerThatUndoTakesAwayInOneStep) {
  Box();
  const int32_t layers = numlayer();
  const double tol = SvHideTolerance();
  EnterInIsometric();
  const std::string before = LayersAsText();
  UndoSetStopPoint(undo.get());
  FnKey(1);
  ASSERT_TRUE(StateOnStack(kMenuFlattenView)) << "the result layer is handed on";
  EXPECT_FALSE(SvHideRunning());
  FnKey(2);  // into a new layer
  Type("");  // the proposed name kept
  FnKey(5);  // shown
  ASSERT_TRUE(InKeyStep()) << "back in the key step";
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuHideCommand));
  UndoSetStopPoint(undo.get());
  EXPECT_EQ(SvHideTolerance(), tol);
  ASSERT_EQ(numlayer(), layers + 1);
  const std::vector<EntRecord> lines = EntitiesOnLayer(LastLayerMade());
  ASSERT_GE(lines.size(), 9u);
  for (const EntRecord& e : lines) {
    EXPECT_EQ(+e.kind, kEntLine);
    const point p = e.line.p1, q = e.line.p2;
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(q.z, 0.0);
  }
  // Two corners fall inside the outline: the near one joins three visible
  // edges, the far one only hidden ones.
  std::vector<int> inner;
  for (point c : {point{-96, -96, 0}, point{96, -96, 0}, point{96, 96, 0}, point{-96, 96, 0}, point{-96, -96, 96},
                  point{96, -96, 96}, point{96, 96, 96}, point{-96, 96, 96}})
    inner.push_back(Touching(lines, SeenInCurrentView(c)));
  EXPECT_EQ(std::count(inner.begin(), inner.end(), 0), 1) << "exactly one corner is out of sight";
  const std::string after = LayersAsText();
  undo->UndoStep();
  EXPECT_EQ(LayersAsText(), before);
  EXPECT_EQ(numlayer(), layers);
  undo->RedoStep();
  EXPECT_EQ(LayersAsText(), after);
}

TEST_F(HideCommandTest, WithKeepOffTheRunLeavesNoLayerAndTheToleranceAsItWas) {
  Box();
  const int32_t layers = numlayer();
  SetSvHideTolerance(2e-5);
  EnterInIsometric();
  FnKey(3);
  ASSERT_FALSE(SvHideNewLayer());
  FnKey(1);
  EXPECT_TRUE(InKeyStep()) << "nothing to hand on";
  EXPECT_EQ(numlayer(), layers);
  EXPECT_EQ(lbl_key_code(3), -6) << "the keep toggle is labelled";
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuHideCommand));
  EXPECT_EQ(SvHideTolerance(), 2e-5);
}

TEST_F(HideCommandTest, ScopeTwoWithoutASelectionSetRefusesToStart) {
  Box();
  const int32_t layers = numlayer();
  SetSavevarSelSetBits(0);
  EnterInIsometric();
  FnKey(16);
  EXPECT_EQ(SvHideScope(), 2);
  FnKey(1);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgHideScopeNoSet);
  EXPECT_TRUE(InKeyStep());
  EXPECT_EQ(numlayer(), layers);
}

// Tiles need clipping: turning them on turns it on, and turning them off
// gives back what the user had.
TEST_F(HideCommandTest, TilesTurnClippingOnAndGiveItBack) {
  for (bool clipFirst : {false, true}) {
    SCOPED_TRACE(clipFirst);
    SetSvHideTiles(false);
    SetSvHideClipToView(clipFirst);
    EnterInIsometric();
    FnKey(5);
    EXPECT_TRUE(SvHideTiles());
    EXPECT_TRUE(SvHideClipToView());
    EXPECT_TRUE(InKeyStep());
    FnKey(5);
    EXPECT_FALSE(SvHideTiles());
    EXPECT_EQ(SvHideClipToView(), clipFirst);
    FnKey(20);
  }
}

// Counts and options an older drawing or a macro left out of range.
TEST_F(HideCommandTest, OutOfRangeSettingsArePulledBackWhenTheKeyStepShows) {
  SetSvHideTilesX(0);
  SetSvHideTilesY(250);
  SetSvHideOptions(9);
  SetSvHideScope(-3);
  EnterInIsometric();
  EXPECT_EQ(SvHideTilesX(), 4);
  EXPECT_EQ(SvHideTilesY(), 100);
  EXPECT_EQ(SvHideOptions(), 0);
  EXPECT_EQ(SvHideScope(), 0);
  FnKey(5);
  FnKey(6);
  TypeInField("0");
  EXPECT_EQ(SvHideTilesX(), 1) << "a typed 0 stores 1";
  FnKey(7);
  TypeInField("300");
  EXPECT_EQ(SvHideTilesY(), 100);
  EXPECT_TRUE(InKeyStep());
}

TEST_F(HideCommandTest, PerspectiveViewTurnsTheClipCubeOff) {
  HideUseClipCube = 1;
  SetSvViewMode(3);
  Key(kHideCodeMenu);
  ASSERT_TRUE(InKeyStep());
  EXPECT_EQ(HideUseClipCube, 0);
  EXPECT_EQ(lbl_key_code(10), 0) << "no clip cube key";
  FnKey(10);
  EXPECT_EQ(HideUseClipCube, 0) << "F10 does nothing in perspective";
}

// Shift+F7: a view's picture by its typed name (any case, padded to eight),
// then every view's with Shift+F8; the key step comes back.
TEST_F(HideCommandTest, ViewPicturesAreMadeForANamedViewAndThenForAll) {
  Box();
  ASSERT_TRUE(AddNamedView("Boxes"));
  ASSERT_TRUE(AddNamedView("Other"));
  EnterInIsometric();
  FnKey(17);
  TypeInField("boxes");
  SymRec s;
  EXPECT_TRUE(FindSymbolByName(ActiveAddrSpace(), "Boxes", s));
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), "Other", s));
  EXPECT_TRUE(InKeyStep()) << "the list is shown again";
  FnKey(18);
  EXPECT_TRUE(FindSymbolByName(ActiveAddrSpace(), "Other", s));
  EXPECT_TRUE(InKeyStep());
  EXPECT_EQ(lbl_key_code(1), 125) << "the key step's labels";
  FnKey(20);
  EXPECT_FALSE(StateOnStack(kMenuHideCommand));
}

class HideSettingsTest : public HideCommandTest {
 protected:
  void EnterSettings() {
    EnterInIsometric();
    FnKey(18);
    ASSERT_TRUE(StateOnStack(kMenuHideSettings));
  }
};

TEST_F(HideSettingsTest, ShowHiddenAndAlternativeTessellationExcludeEachOther) {
  SetSvHideShowHidden(true);
  SetCullBackFaces(true);
  EnterSettings();
  EXPECT_FALSE(CullBackFaces());
  EXPECT_TRUE(SvHideShowHidden());
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), -kMsgHideAltTessOff);
  FnKey(5);
  EXPECT_TRUE(CullBackFaces());
  EXPECT_FALSE(SvHideShowHidden());
  EXPECT_EQ(Errors().back(), -kMsgHideShowHiddenOff);
  FnKey(4);
  EXPECT_TRUE(SvHideShowHidden());
  EXPECT_FALSE(CullBackFaces());
  FnKey(20);
  EXPECT_TRUE(InKeyStep());
}

TEST_F(HideSettingsTest, OptionBitsToggleOnTheirKeys) {
  SetSvHideOptions(7);
  EnterSettings();
  struct Case {
    int key;
    int32_t bit;
  };
  for (Case c : {Case{1, kHideJoinSeams}, Case{2, kHideMergeLines}, Case{3, kHideIgnoreColour}}) {
    FnKey(c.key);
    EXPECT_EQ(SvHideOptions() & c.bit, 0) << c.key;
    FnKey(c.key);
    EXPECT_EQ(SvHideOptions() & c.bit, c.bit) << c.key;
  }
}

TEST_F(HideSettingsTest, FacetsArePulledIntoTheirRange) {
  SetSvSegMin(8);
  EnterSettings();
  for (auto [typed, stored] : {std::pair{"500", 128}, std::pair{"3", 8}, std::pair{"48", 48}}) {
    FnKey(18);
    TypeInField(typed);
    EXPECT_EQ(SvFacets(), stored) << typed;
    EXPECT_TRUE(InSettings());
  }
}

TEST_F(HideSettingsTest, LeavingTheLineTypeListWithTheExitKeyKeepsTheLineType) {
  SetSvHiddenLineType(3);
  EnterSettings();
  FnKey(7);
  ASSERT_TRUE(StateOnStack(595)) << "the list is shown";
  Exit();
  EXPECT_TRUE(InSettings());
  EXPECT_EQ(SvHiddenLineType(), 3);
}

}  // namespace
}  // namespace krvn::test
