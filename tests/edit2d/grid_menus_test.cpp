// The grid menu through the headless driver: the current layer's grid
// settings changed by its keys and typed values.

#include <gtest/gtest.h>

#include <numbers>

#include "commands/input_field.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/layers.h"
#include "edit2d/grid_menus.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

class GridMenuTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarAnglesClockwise(false);
    mstate_result(kMenuGrids);
  }
  LyrRecord Layer() {
    LyrRecord l;
    lyr_fetchcurr(l);
    return l;
  }
};

TEST_F(GridMenuTest, GridAnglesAreBroughtIntoAQuarterTurn) {
  struct Case {
    const char* typed;
    double stored;
  };
  for (const Case& c : {Case{"100", 10 * kDeg}, Case{"-30", 60 * kDeg}, Case{"45", 45 * kDeg},
                        Case{"180", 90 * kDeg}}) {
    FnKey(11);  // Shift+F1: the grid angle
    TypeInField(c.typed);
    EXPECT_NEAR(Copy(Layer().sreal), c.stored, 1e-9) << c.typed;
  }
  EXPECT_DOUBLE_EQ(GridAngleNorm(-1e300), GridAngleNorm(-1e300));  // ends
  Exit();
}

TEST_F(GridMenuTest, DivisionsAboveTheLimitAreRefusedAndSetTo36) {
  struct Case {
    const char* typed;
    int32_t stored;
    bool refused;
  };
  for (const Case& c : {Case{"721", 36, true}, Case{"0", 4, false}, Case{"720", 720, false}, Case{"8", 8, false}}) {
    FnKey(10);
    TypeInField(c.typed);
    EXPECT_EQ(Copy(Layer().sint), c.stored) << c.typed;
    const bool refused = !Errors().empty() && Errors().back() == kMsgGridDivisionsTooMany;
    EXPECT_EQ(refused, c.refused) << c.typed;
  }
  Exit();
}

TEST_F(GridMenuTest, SpacingsComeFromTheDistanceListOrAreTypedSquare) {
  ValueList2.count = 2;
  ValueList2.values[0] = 12;
  ValueList2.values[1] = 24;
  FnKey(5);  // spacings
  FnKey(2);  // grid 1
  FnKey(2);  // the second preset
  point s = Layer().settingC;
  EXPECT_DOUBLE_EQ(s.x, 24);
  EXPECT_DOUBLE_EQ(s.y, 24);
  FnKey(3);  // a preset beyond the list does nothing
  EXPECT_DOUBLE_EQ(Copy(Layer().settingC).x, 24);
  FnKey(19);  // typed
  TypeInField("6");
  TypeInField(TheInputField().Text());  // Enter on the y shown: the x just typed
  double six = 0;
  ASSERT_TRUE(todis("6", six));
  s = Copy(Layer().settingC);
  EXPECT_DOUBLE_EQ(s.x, six);
  EXPECT_DOUBLE_EQ(s.y, six);
  Exit();
  Exit();
  Exit();
}

TEST_F(GridMenuTest, SwitchesFlipOnTheCurrentLayer) {
  const uint8_t snap = Layer().sflag1;
  const uint8_t grid1 = Layer().sflag2;
  FnKey(1);
  FnKey(2);
  EXPECT_NE(Layer().sflag1, snap);
  EXPECT_NE(Layer().sflag2, grid1);
  Exit();
}

// The geometry menu enters each construction command by its key and shows
// its page again when the command returns; other keys do nothing.
TEST_F(SelectTest, GeometryMenuKeysEnterTheirCommandsAndComeBack) {
  for (const auto& [key, menu] : {std::pair{1, 553}, std::pair{2, 554}, std::pair{3, 551}, std::pair{4, 569}}) {
    ScriptWaiting(menu);
    const int32_t before = Depth();
    mstate_result(kMenuGeom);
    const int32_t page = Depth();
    ASSERT_GT(page, before) << "the page waits for a key";
    FnKey(7);
    EXPECT_EQ(Depth(), page) << "a key without a command";
    FnKey(key);
    EXPECT_EQ(Menu(), menu);
    Exit();  // the command ends
    EXPECT_EQ(Depth(), page) << "back on the page after " << menu;
    Exit();
    EXPECT_EQ(Depth(), before);
  }
}

}  // namespace
}  // namespace krvn::test
