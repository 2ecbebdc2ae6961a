// The settings page and its units, angles and password sub-menus through
// the headless driver: keys and typed values change the drawing's settings.

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "edit2d/select_fixture.h"
#include "edit2d/settings_menu.h"

namespace krvn::test {
namespace {

class SettingsMenuTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    MessageTexts({{183, "settings"}, {194, "units"}, {1113, "angles"}});
    mstate_result(kMenuSettings);
  }
  // The page's own prompt among the last message-line writes (the input
  // request writes its own after it).
  bool Showing(int32_t prompt) const {
    const std::vector<int> p = Prompts();
    for (size_t i = p.size(), k = 0; i > 0 && k < 3; --i, ++k)
      if (p[i - 1] == prompt) return true;
    return false;
  }
};

TEST_F(SettingsMenuTest, UnitChangesConvertTheRoundingValueBetweenInchAndMetric) {
  struct Case {
    int32_t from;
    int key;  // the units page's key of the new type
    double before, after;
  };
  // Keys: F1 type 0, F7 type 3, F8 type 6, F9 type 7.
  for (const Case& c : {Case{3, 1, 1.0, 1.0}, Case{3, 1, 2.5, 2.0}, Case{0, 8, 1.0, 1.0 / 0.79375},
                        Case{3, 9, 2.5, 2.5}, Case{1, 1, 3.0, 3.0}, Case{0, 1, 7.0, 7.0}}) {
    SetSavevarUnitSystem(c.from);
    SetSvRoundOffIncrement(c.before);
    FnKey(2);  // units
    ASSERT_TRUE(Showing(194));
    FnKey(c.key);
    EXPECT_NEAR(SvRoundOffIncrement(), c.after, 1e-12) << c.from << " key " << c.key;
    // The type's message is shown, also when the type did not change.
    EXPECT_FALSE(Errors().empty());
    Exit();
    ASSERT_TRUE(Showing(183));
  }
  Exit();
}

TEST_F(SettingsMenuTest, PlacesAreClampedAndFractionFactorsOfferedForFractionUnitsOnly) {
  SetSavevarUnitSystem(3);
  SetSavevarFixedDecimals(false);
  FnKey(2);
  FnKey(14);  // places: not offered while the fixed places switch is off
  EXPECT_TRUE(Showing(194));
  FnKey(13);
  EXPECT_TRUE(SavevarFixedDecimals());
  FnKey(14);
  TypeInField("15");
  EXPECT_EQ(SavevarDecimalPlaces(), 12);
  SetSavevarFractionFactor(1.0);
  FnKey(17);  // S-F7: a factor of 2, for fraction units only
  EXPECT_EQ(SavevarFractionFactor(), 1.0);
  FnKey(1);  // type 0
  FnKey(17);
  EXPECT_EQ(SavevarFractionFactor(), 2.0);
  Exit();
  Exit();
}

TEST_F(SettingsMenuTest, PanStepIsAPercentageWithinItsRange) {
  for (auto [typed, stored] : {std::pair{"20", 0.2}, std::pair{"0", 0.2}, std::pair{"150", 1.0}, std::pair{"35", 0.35}}) {
    FnKey(7);
    TypeInField(typed);
    EXPECT_NEAR(SavevarPanStep(), stored, 1e-12) << typed;
    EXPECT_TRUE(Showing(183));
  }
  Exit();
}

TEST_F(SettingsMenuTest, WideCursorWidthOutsideTwoToNineIsNotTaken) {
  SetSavevarWideCursor(false);
  SetSavevarWideCursorWidth(3);
  FnKey(12);
  TypeInField("1");
  EXPECT_TRUE(SavevarWideCursor());
  EXPECT_EQ(SavevarWideCursorWidth(), 3);
  FnKey(12);  // off: nothing asked
  EXPECT_FALSE(SavevarWideCursor());
  FnKey(12);
  TypeInField("9");
  EXPECT_EQ(SavevarWideCursorWidth(), 9);
  Exit();
}

TEST_F(SettingsMenuTest, ZOffsetRaisesAndLowersTheElevationsAgain) {
  SetSavevarZReadoutRelative(false);
  SetSavevarZBase(5);
  SetSavevarZHeight(20);
  FnKey(15);
  TypeInField("10");
  double ten = 0;
  ASSERT_TRUE(todis("10", ten));
  EXPECT_DOUBLE_EQ(SavevarZBase(), 5 + ten);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 20 + ten);
  FnKey(15);
  EXPECT_FALSE(SavevarZReadoutRelative());
  EXPECT_DOUBLE_EQ(SavevarZBase(), 5);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 20);
  Exit();
}

TEST_F(SettingsMenuTest, LayerZTakesTheLayersValuesOrGivesThemToIt) {
  SetSavevarLayerZ(false);
  SetSavevarZBase(2);
  SetSavevarZHeight(4);
  FnKey(19);  // the layer has no Z attribute yet: it gets the drawing's
  LyrRecord l;
  lyr_fetchcurr(l);
  AtrRecord a;
  ASSERT_TRUE(atr_findin(AddrSpaceFromId(l.space), l.atrfirst, kLyrAtrZ, a));
  EXPECT_DOUBLE_EQ(Copy(a.value.pntVal).x, 2);
  EXPECT_DOUBLE_EQ(Copy(a.value.pntVal).y, 4);
  FnKey(19);  // off
  SetSavevarZBase(7);
  FnKey(19);  // on again: the layer's values come back
  EXPECT_DOUBLE_EQ(SavevarZBase(), 2);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 4);
  Exit();
}

TEST_F(SettingsMenuTest, AngleBaseFromTwoPoints) {
  SetSavevarAngleType(3);
  struct Case {
    point a, b;
    double base;
  };
  for (const Case& c : {Case{{10, 10, 0}, {10, 0, 0}, -std::numbers::pi / 2}, Case{{10, 10, 0}, {0, 10, 0}, std::numbers::pi}}) {
    FnKey(3);
    ASSERT_TRUE(Showing(1113));
    FnKey(11);
    Pick(c.a.x, c.a.y);
    Pick(c.b.x, c.b.y);
    EXPECT_NEAR(SavevarBaseAngle(), c.base, 1e-9);
    Exit();
  }
  // Bearings: the clockwise key is neither labelled nor active.
  FnKey(3);
  SetSavevarAnglesClockwise(false);
  FnKey(2);
  EXPECT_EQ(SavevarAngleType(), 1);
  FnKey(10);
  EXPECT_FALSE(SavevarAnglesClockwise());
  FnKey(1);
  FnKey(10);
  EXPECT_TRUE(SavevarAnglesClockwise());
  Exit();
  Exit();
}

TEST_F(SettingsMenuTest, TheFixedOriginPageAndTheExitKey) {
  const int32_t depth = Depth();
  FnKey(16);  // fixed origin on: the origin page
  EXPECT_TRUE(SavevarFixedRefOn());
  Pick(3, 4);
  EXPECT_DOUBLE_EQ(Copy(SavevarFixedRefPoint()).x, 3);
  EXPECT_TRUE(Showing(183));
  FnKey(16);
  EXPECT_FALSE(SavevarFixedRefOn());
  EXPECT_DOUBLE_EQ(Copy(SavevarFixedRefPoint()).x, 0);
  Exit();
  EXPECT_LT(Depth(), depth);
}

}  // namespace
}  // namespace krvn::test
