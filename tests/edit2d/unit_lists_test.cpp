// The presets that follow the family of units, through the units page of
// the headless driver: the shipped default lists of the defaults folder,
// changed from feet and inches to metres and back, and a list the user made
// the drawing's own kept.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/drawing_init.h"
#include "edit2d/select_fixture.h"
#include "edit2d/settings_menu.h"
#include "edit2d/unit_lists.h"

namespace krvn::test {
namespace {

constexpr double kMm = 1 / 0.79375;  // drawing units

class UnitListsTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    writeDrawingDefaults();
    for (const char* name : {"KRVNWINM.SCL", "KRVNWINM.DIS"}) {
      std::ifstream in(fixturePath(std::string("../../support/Support Files/Program Defaults/") + name),
                       std::ios::binary);
      writeFile(std::string("Support Files/Program Defaults/") + name,
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    MessageTexts({{kMsgScaleListFile, "KRVNWIN.SCL"},
                  {kMsgValueList2File, "KRVNWIN.DIS"},
                  {kMsgMetricScaleListFile, "KRVNWINM.SCL"},
                  {kMsgMetricDistanceListFile, "KRVNWINM.DIS"}});
    // The lists of a new drawing.
    ASSERT_TRUE(LoadScaleList(Savevar, ScaleTable, kMsgScaleListFile));
    ASSERT_TRUE(LoadValueList2(ValueList2));
    SetSavevarUnitSystem(0);
    SetSavevarPlotScaleIndex(Index("1/4\"=1'"));
    ASSERT_NE(SavevarPlotScaleIndex(), 0);
  }
  // The units page's key for a unit type, then the page left.
  void ChooseUnits(int fnKey) {
    mstate_result(kMenuUnits);
    FnKey(fnKey);
    Exit();
  }
  static int32_t Index(const std::string& name) {
    for (int32_t i = 1; i <= SavevarScaleCount(); ++i)
      if (ScaleEntryName(i).substr(0, name.size()) == name && ScaleEntryName(i).find_first_not_of(' ', name.size()) == std::string::npos)
        return i;
    return 0;
  }
  static std::string Names() {
    std::string s;
    for (int32_t i = 1; i <= SavevarScaleCount(); ++i) {
      std::string n = ScaleEntryName(i);
      while (!n.empty() && n.back() == ' ') n.pop_back();
      s += n + ";";
    }
    return s;
  }
};

TEST_F(UnitListsTest, MetresTakeTheMetricScalesAndDistancesAndFeetGiveThemBack) {
  const std::string imperial = Names();
  const ValueListRecord distances = ValueList2;
  ChooseUnits(7);  // metres
  ASSERT_EQ(SavevarUnitSystem(), 3);
  EXPECT_EQ(Names(), "1:1;1:5;1:10;1:20;1:50;1:100;1:200;1:500;1:1000;");
  for (int32_t n : {1, 50, 1000}) {
    SCOPED_TRACE(n);
    const int32_t i = Index("1:" + std::to_string(n));
    ASSERT_NE(i, 0);
    EXPECT_NEAR(ScaleEntryPaperFactor(i), 32.0 * n, 1e-9 * n) << "32 / the paper length per drawing length";
  }
  EXPECT_EQ(SavevarPlotScaleIndex(), Index("1:50")) << "the plot scale nearest to 1/4\"=1' (1:48)";
  ASSERT_GE(ValueList2.count, 3);
  EXPECT_NEAR(ValueList2.values[0], 10 * kMm, 1e-9);
  EXPECT_NEAR(ValueList2.values[ValueList2.count - 1], 10000 * kMm, 1e-6);

  ChooseUnits(8);  // centimetres: metric as well, nothing changes
  EXPECT_EQ(Names(), "1:1;1:5;1:10;1:20;1:50;1:100;1:200;1:500;1:1000;");
  ChooseUnits(1);  // feet and inches
  EXPECT_EQ(Names(), imperial);
  EXPECT_EQ(SavevarPlotScaleIndex(), Index("1/4\"=1'"));
  ASSERT_EQ(ValueList2.count, distances.count);
  for (int32_t i = 0; i < distances.count; ++i) EXPECT_DOUBLE_EQ(ValueList2.values[i], distances.values[i]);
}

TEST_F(UnitListsTest, ListsTheUserChangedStayAsTheUserMadeThem) {
  ValueList2.values[0] = 3 * kMm;
  const int32_t n = SavevarScaleCount() + 0;
  std::memcpy(ScaleTable.names[0], "Mine        ", kScaleNameWidth);
  ChooseUnits(7);
  EXPECT_EQ(ScaleEntryName(1).substr(0, 4), "Mine");
  EXPECT_EQ(SavevarScaleCount(), n);
  EXPECT_DOUBLE_EQ(ValueList2.values[0], 3 * kMm);
}

}  // namespace
}  // namespace krvn::test
