#include "exchange/dwg/import_driver.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace krvn::dxf {
namespace {

TEST(ImportDriver, EnlargementTextFallsBackToOne) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c : {Case{"", 1.0}, Case{"  ", 1.0}, Case{"2.5", 2.5}, Case{" 3 ", 3.0}, Case{"0", 1.0},
                        Case{"-2", 1.0}, Case{"abc", 1.0}, Case{"1e999", 1.0}, Case{"0.001", 0.001}}) {
    EXPECT_DOUBLE_EQ(ParseEnlargement(c.text), c.value) << "'" << c.text << "'";
  }
}

// Letters beyond ASCII keep their Windows-1252 capitals; control
// characters become "@".
TEST(ImportDriver, LayerNamesAreUpperCasedWithControlCharactersAsAt) {
  const std::set<std::string> none;
  EXPECT_EQ(ImportLayerName("  walls\t", none), "WALLS");
  EXPECT_EQ(ImportLayerName("t\xe4r\x01", none), "T\xc4R@");
  EXPECT_EQ(ImportLayerName("\x9a\xff\xf7\xdf", none), "\x8a\x9f\xf7\xdf");
  EXPECT_EQ(ImportLayerName(std::string(300, 'a'), none), std::string(255, 'A'));
  EXPECT_TRUE(ImportLayerIsXrefDependent("PLAN|WALLS"));
  EXPECT_EQ(ImportLayerName("plan|" + std::string(88, 'w'), none), "PLAN|" + std::string(88, 'W'));
}

// Two reference layers agreeing in their first 88 characters after "|"
// get distinct names that differ in their last characters.
TEST(ImportDriver, LongReferenceLayerNamesTakeACounter) {
  std::set<std::string> listed;
  const std::string head = "PLAN|" + std::string(88, 'X');
  const std::string first = ImportLayerName("plan|" + std::string(88, 'x') + "-ONE", listed);
  EXPECT_EQ(first, head.substr(0, head.size() - 1) + "0");
  listed.insert(first);
  const std::string second = ImportLayerName("plan|" + std::string(88, 'x') + "-TWO", listed);
  EXPECT_EQ(second, head.substr(0, head.size() - 1) + "1");
  listed.insert(second);
  for (int i = 2; i < 10; ++i) listed.insert(head.substr(0, head.size() - 1) + std::to_string(i));
  // Past 9 the counter takes two characters.
  EXPECT_EQ(ImportLayerName("plan|" + std::string(89, 'x'), listed), head.substr(0, head.size() - 2) + "10");
}

TEST(ImportDriver, UnitTypeFromBaseUnitElseFromTheOpenResult) {
  struct Case {
    int32_t baseUnit, openResult, current, type;
  };
  for (const Case& c : {Case{1, 2, 5, 0}, Case{2, 2, 5, 1}, Case{3, 1, 5, 7}, Case{4, 1, 5, 6}, Case{5, 1, 5, 3},
                        Case{0, 1, 5, 1}, Case{0, 3, 5, 1}, Case{0, 2, 5, 7}, Case{0, 4, 7, 0}, Case{0, 5, 7, 0},
                        Case{0, 9, 8, 8}, Case{6, 2, 5, 7}}) {
    EXPECT_EQ(ImportUnitType(c.baseUnit, c.openResult, c.current), c.type)
        << c.baseUnit << " " << c.openResult << " " << c.current;
  }
  // A metric file proposes the unit it declares; a base unit still rules.
  EXPECT_EQ(ImportUnitType(0, 2, 0, 4), 7);
  EXPECT_EQ(ImportUnitType(0, 2, 0, 5), 6);
  EXPECT_EQ(ImportUnitType(0, 2, 0, 6), 3);
  EXPECT_EQ(ImportUnitType(1, 2, 0, 6), 0);
  // Its numbers arrive in millimetres whatever the answer; others' in the
  // unit answered.
  for (int32_t u : {4, 5, 6}) EXPECT_EQ(ImportValuesUnitType(u, 3), 7) << u;
  EXPECT_EQ(ImportValuesUnitType(0, 3), 3);
  EXPECT_EQ(ImportValuesUnitType(1, 1), 1);
}

// "BASE UNIT" 3 turns an imperial drawing to millimetres and divides its
// dimension rounding by 0.79375; the way back rounds to a whole number.
TEST(ImportDriver, RoundingFollowsTheChangeOfUnitFamily) {
  const int32_t type = ImportUnitType(3, 1, 1);
  EXPECT_EQ(type, 7);
  EXPECT_DOUBLE_EQ(ImportConvertRounding(4.0, 1, type), 4.0 / 0.79375);
  EXPECT_DOUBLE_EQ(ImportConvertRounding(10.0, 7, 0), 8.0);
  EXPECT_DOUBLE_EQ(ImportConvertRounding(10.0, 7, 3), 10.0);
  EXPECT_DOUBLE_EQ(ImportConvertRounding(10.0, 0, 4), 10.0);
}

TEST(ImportDriver, EnlargementInDrawingUnitsByUnitType) {
  EXPECT_DOUBLE_EQ(ImportEnlargementInDrawingUnits(2, 0), 64);
  EXPECT_DOUBLE_EQ(ImportEnlargementInDrawingUnits(1, 1), 384);
  EXPECT_DOUBLE_EQ(ImportEnlargementInDrawingUnits(1, 3), 3200 / 2.54);
  EXPECT_DOUBLE_EQ(ImportEnlargementInDrawingUnits(1, 6), 32 / 2.54);
  EXPECT_DOUBLE_EQ(ImportEnlargementInDrawingUnits(25.4, 7), 32);
  EXPECT_DOUBLE_EQ(ImportEnlargementInDrawingUnits(2, 8), 2);
}

}  // namespace
}  // namespace krvn::dxf
