#include "core/distances.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/drawing_state.h"
#include "core/expressions.h"
#include "core/metric_lengths.h"
#include "core/preferences.h"
#include "formatter_fixture.h"

namespace krvn {
namespace {

class DistancesTest : public test::FormatterTest {};

constexpr double kMm = 1.0 / 0.79375;  // drawing units per millimetre

struct DisplayCase {
  int32_t unit;
  double distance;
  bool roundOffFlag;  // cvdisst_r instead of cvdisst
  const char* text;
};

TEST_F(DistancesTest, DisplayTextsWithNewDrawingDefaults) {
  const DisplayCase cases[] = {
      {0, 2032, false, "5'-3 1/2\""},
      {0, 12, false, "0 3/8\""},
      {0, -2032, false, "5'-3 1/2\""},  // the magnitude only
      {0, 16, true, " 1/2\""},
      {0, 0, true, "\""},
      {0, 0, false, "0\""},
      {0, 1920, true, "5'-0\""},
      {1, 1936, false, "5'-0.50\""},
      {1, 1920, false, "5'"},
      {1, 0, false, ""},
      {1, 1921, false, "5'-0.03\""},
      {2, 384, false, "1.000'"},
      {3, 384, false, "0.305 m"},
      {4, 2032, false, "63 1/2\""},
      {5, 16, false, ".500\""},
      {6, 100 * kMm, false, "10.000 cm"},
      {7, 32, false, "25.400 mm"},
      {8, 5 * kMm, false, "5.000 mm"},
      {8, 50 * kMm, false, "5.000 cm"},
      {8, 1500 * kMm, false, "1.500 m"},
      {9, 1235 * kMm, false, "1.235 m"},
      {9, 85 * kMm, false, ".085 m"},  // three fixed places: no "0" before the separator
      {10, 1234567 * kMm, false, "1 234 567"},
      {10, 85 * kMm, false, "85"},
      {10, 0, false, "0"},
      {0, 1e20, false, "1.e20'"},
      {11, 384, false, ""},
  };
  for (const auto& c : cases) {
    SetSavevarUnitSystem(c.unit);
    std::string s;
    if (c.roundOffFlag) cvdisst_r(s, 255, c.distance);
    else cvdisst(c.distance, s, 255);
    EXPECT_EQ(s, c.text) << "unit " << c.unit << " distance " << c.distance;
  }
  SetSavevarUnitSystem(0);
  EXPECT_EQ(cvdisst(1e40), "*** too large ***");
  EXPECT_EQ(cvdisst(INFINITY), "*** too large ***");
  SetSavevarUnitSystem(2);
  SetSavevarFixedDecimals(false);
  EXPECT_EQ(cvdisst(384e30), "1.00000000000000E+030'");  // exponent zeros are kept
}

TEST_F(DistancesTest, ValuesBeyondAnyDrawingEndQuietly) {
  for (int32_t unit = 0; unit <= 10; ++unit) {
    SetSavevarUnitSystem(unit);
    for (double v : {std::nan(""), HUGE_VAL, -1e300, 1e300}) {
      std::string s;
      cvdisst(v, s, 255);
      cvdisst_r(s, 255, v);
      tostr(v, s, 255, false);
      EXPECT_LE(s.size(), 255u);
    }
  }
}

TEST_F(DistancesTest, DisplayOptions) {
  // Sixteenths: one unit rounds to nothing (half to even), three to 1/8.
  SetSavevarFractionFactor(0.5);
  EXPECT_EQ(cvdisst(1), "0\"");
  EXPECT_EQ(cvdisst(3), "0 1/8\"");
  // A fraction factor of zero (settings never set) shows 32nds instead of
  // dividing by zero.
  SetSavevarFractionFactor(0.0);
  EXPECT_EQ(cvdisst(2032), "5'-3 1/2\"");
  SetSavevarFractionFactor(1.0);

  SetSavevarNoUnitMarks(true);
  EXPECT_EQ(cvdisst(2032), "5-3 1/2");
  SetSavevarUnitSystem(3);
  EXPECT_EQ(cvdisst(384), "0.305");
  SetSavevarNoUnitMarks(false);

  Prefs.MetersShowLeadingZero = false;
  EXPECT_EQ(cvdisst(384), ".305 m");
  SetSavevarFixedDecimals(false);
  EXPECT_EQ(cvdisst(2000 * kMm), "2.00 m");

  SetSavevarUnitSystem(8);
  EXPECT_EQ(cvdisst(1500 * kMm), "1.50 m");
  SetSavevarUnitSystem(9);
  EXPECT_EQ(cvdisst(1200 * kMm), "1.20 m");
  EXPECT_EQ(cvdisst(1000 * kMm), "1.00 m");
  EXPECT_EQ(cvdisst(85 * kMm), "0.085 m");

  SetSavevarFixedDecimals(true);
  struct { int32_t places; double mm; const char* text; } fixed9[] = {
      {3, 85, ".085 m"}, {2, 85, ".09 m"}, {2, 1235, "1.24 m"}, {0, 1235, "1 m"}, {0, 1500, "2 m"}, {1, 4, "0 m"},
  };
  for (const auto& c : fixed9) {
    SetSavevarDecimalPlaces(c.places);
    EXPECT_EQ(cvdisst(c.mm * kMm), c.text) << c.places << " " << c.mm;
  }

  SetSavevarUnitSystem(10);
  SetSavevarThousandsComma(true);
  EXPECT_EQ(cvdisst(1234567 * kMm), "1,234,567");
}

TEST_F(DistancesTest, RoundOffAndStackedFractions) {
  SetSvRoundOff(true);
  SetSvRoundOffIncrement(8.0);  // quarter inches
  std::string s;
  cvdisst_r(s, 255, 2037);
  EXPECT_EQ(s, "5'-3 3/4\"");
  EXPECT_EQ(cvdisst(2037), "5'-3 21/32\"");  // cvdisst rounds off only grouped millimetres

  std::string num, den;
  SetSavevarStackedFractions(true);
  cvdisstx(s, 255, num, 2032, 8, den, 8, 0);
  EXPECT_EQ(s, "5'-3");
  EXPECT_EQ(num, "1");
  EXPECT_EQ(den, "2");
  cvdisst_r(s, 255, 2032);  // the stacked fraction is dropped
  EXPECT_EQ(s, "5'-3");

  // The dimension form of metres with the millimetre digit apart; 109 is
  // unit 9 given as 100 + 9.
  SetSvRoundOff(false);
  cvdisstx(s, 255, num, 1235 * kMm, 8, den, 8, 109);
  EXPECT_EQ(s, "1.23");
  EXPECT_EQ(num, "5");
  cvdisstx(s, 255, num, 235 * kMm, 8, den, 8, 9);
  EXPECT_EQ(s, "23");
  EXPECT_EQ(num, "5");
  cvdisstx(s, 255, num, 1230 * kMm, 8, den, 8, 9);
  EXPECT_EQ(num, "");
}

TEST_F(DistancesTest, RoundToIncrement) {
  struct { double inc, value; int32_t mode; double result; } cases[] = {
      {8, 10, 1, 8},   {8, 13, 1, 16},  {8, 9, 0, 16},   {8, 16, 0, 16}, {8, 15, 2, 8},
      {8, 15, 7, 0},   // unknown mode
      {0.5, 10.3, 1, 10.5},  // increments below one unit keep their fraction
      {0.25, 10.3, 2, 10.25},
      {0, 10.3, 1, 10.3},     // no increment: no rounding, no division by zero
      {0.0001, 10.3, 0, 10.3},
      {8, 1e30, 1, 1e30},     // too large to count in increments
  };
  for (const auto& c : cases) {
    SetSvRoundOffMode(c.mode);
    EXPECT_DOUBLE_EQ(RoundToIncrement(c.inc, c.value), c.result) << c.inc << " " << c.value << " " << c.mode;
  }
}

TEST_F(DistancesTest, EditableTexts) {
  struct { int32_t unit; double distance; const char* text; } cases[] = {
      {0, 2032, "5.3.1/2"}, {0, -1920, "-5.0"}, {0, 12, "0.0.3/8"}, {1, 1936, "5.0.50"}, {1, 1920, "5.0"},
      {2, 576, "1.50"}, {4, 2032, "63.1/2"}, {5, 16, "0.50"}, {8, 1234 * kMm, "1.23.4"}, {8, 1005 * kMm, "1.0.5"},
      {9, 1200 * kMm, "1.20"}, {9, 1000 * kMm, "1.00"}, {10, 1234.5 * kMm, "1234.50"}, {10, 1234 * kMm, "1234"},
      {0, 1e10, ""},
  };
  for (const auto& c : cases) {
    SetSavevarUnitSystem(c.unit);
    EXPECT_EQ(tostr(c.distance), c.text) << "unit " << c.unit << " distance " << c.distance;
  }
}

TEST_F(DistancesTest, DisplayAndEditableTextsRoundAlike) {
  // A value exactly halfway between two shown values shows and edits the
  // same way: halves away from zero.
  SetSavevarDecimalPlaces(2);
  struct { int32_t unit; double distance; const char* shown; const char* edited; } cases[] = {
      {5, 4, ".13\"", "0.13"}, {2, 48, ".13'", "0.13"}, {5, -4, ".13\"", "-0.13"}, {5, 12, ".38\"", "0.38"},
  };
  for (const auto& c : cases) {
    SetSavevarUnitSystem(c.unit);
    EXPECT_EQ(cvdisst(c.distance), c.shown) << c.unit << " " << c.distance;
    EXPECT_EQ(tostr(c.distance, true), c.edited) << c.unit << " " << c.distance;
  }
}

TEST_F(DistancesTest, TypedDistances) {
  struct { int32_t unit; const char* text; bool ok; double value; } cases[] = {
      {0, "5.3.1/2", true, 2032}, {0, "5.3.16", true, 2032}, {0, "-5", true, -1920}, {0, "5a", false, 1920},
      {0, "", true, 0},           {0, "5 3 1/2  ", true, 2032},  {1, "5.3.25", true, 2024},
      {2, "1.5", true, 576},      {4, "3.1/4", true, 104},       {5, "0.5", true, 16},
      {3, "1", true, 1000 * kMm}, {6, "2.5", true, 25 * kMm},    {7, "25.4", true, 32},
      {8, "1.23.4", true, 1234 * kMm}, {10, "1 234", true, 1234 * kMm}, {11, "5", true, 0},
  };
  for (const auto& c : cases) {
    SetSavevarUnitSystem(c.unit);
    double v = -1;
    EXPECT_EQ(todis(c.text, v), c.ok) << "unit " << c.unit << " '" << c.text << "'";
    EXPECT_NEAR(v, c.value, 1e-9) << "unit " << c.unit << " '" << c.text << "'";
  }
}

// A metric length typed with its unit after it counts in that unit, in
// every metric unit system; a feet-inch drawing, another unit or a text
// that is more than one number takes nothing.
TEST_F(DistancesTest, MetricLengthsTypedWithTheirUnit) {
  struct { int32_t unit; const char* text; bool ok; double value; } cases[] = {
      {3, "0.3 m", true, 300 * kMm},   {3, "0.3m", true, 300 * kMm},    {3, "300 mm", true, 300 * kMm},
      {3, "30 CM", true, 300 * kMm},   {3, "-1.5 m ", true, -1500 * kMm}, {7, "0.3 m", true, 300 * kMm},
      {7, "25 mm", true, 25 * kMm},    {6, ".5 m", true, 500 * kMm},    {8, "2 m", true, 2000 * kMm},
      {10, "12 mm", true, 12 * kMm},   {0, "0.3 m", false, -1},         {5, "3 mm", false, -1},
      {3, "m", false, -1},             {3, "0.3 km", false, -1},        {3, "0.3 m2", false, -1},
      {3, "1.2.3 m", false, -1},       {3, "1e3 m", false, -1},         {3, "3 4 m", false, -1},
      {3, "0.3", false, -1},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(todis_metric_marked(c.text, c.unit, v), c.ok) << "unit " << c.unit << " '" << c.text << "'";
    EXPECT_NEAR(v, c.value, 1e-9) << "unit " << c.unit << " '" << c.text << "'";
  }
}

// Lengths typed as the display writes them, with the feet and inch marks:
// the marks give the unit in every unit system.
TEST_F(DistancesTest, TypedDistancesWithFeetAndInchMarks) {
  struct { int32_t unit; const char* text; bool ok; double value; } cases[] = {
      {0, "9'", true, 3456},         {0, "9'-0\"", true, 3456},    {0, "1'", true, 384},
      {0, "5'-3 1/2\"", true, 2032}, {0, "5' 3\"", true, 2016},    {0, "3 1/2\"", true, 112},
      {0, "1/2\"", true, 16},        {0, "-1'-6\"", true, -576},   {1, "5'-0.50\"", true, 1936},
      {2, "2.5'", true, 960},        {5, ".5\"", true, 16},        {5, "0.5\"", true, 16},
      {7, "1'", true, 384},          {0, "9'x", false, 0},          {0, "3\" 4", false, 0},
      {0, "'", false, 0},            {0, "1/0\"", false, 0},
  };
  for (const auto& c : cases) {
    SetSavevarUnitSystem(c.unit);
    double v = -1;
    EXPECT_EQ(todis(c.text, v), c.ok) << "unit " << c.unit << " '" << c.text << "'";
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-9) << "unit " << c.unit << " '" << c.text << "'";
    }
  }
}

TEST_F(DistancesTest, DisplayTextReadsBackInFeetAndInchUnits) {
  const double values[] = {3456, 2032, -1936, 12, 384};
  for (int32_t unit : {0, 1, 2, 4, 5}) {
    SetSavevarUnitSystem(unit);
    for (double v : values) {
      double back = 0;
      std::string text = cvdisst(v);
      if (v < 0) text.insert(0, 1, '-');
      ASSERT_TRUE(todis(text, back)) << "unit " << unit << " '" << text << "'";
      EXPECT_NEAR(back, v, 0.5) << "unit " << unit << " '" << text << "'";
    }
  }
}

TEST_F(DistancesTest, EditableTextReadsBackInEveryUnit) {
  const double values[] = {2032, -1936, 12.75, 123456.5, 0};
  for (int32_t unit = 0; unit <= 10; ++unit) {
    SetSavevarUnitSystem(unit);
    // Fractions are kept to 1/32 inch, millimetres to whole ones in 8 and 9
    // and to thousandths in 10.
    const double tol = unit == 0 || unit == 1 || unit == 4 ? 0.5
                       : unit == 8 || unit == 9           ? 0.5 * kMm
                       : unit == 10                       ? 0.0005 * kMm
                                                          : 1e-6;
    for (double v : values) {
      double back = 0;
      const std::string text = tostr(v);
      ASSERT_TRUE(todis(text, back)) << "unit " << unit << " '" << text << "'";
      EXPECT_NEAR(back, v, tol) << "unit " << unit << " '" << text << "'";
    }
  }
}

TEST_F(DistancesTest, ExpressionsOrPlainDistances) {
  SetSavevarUnitSystem(2);
  std::string t = "=5'6";
  double v = 0;
  bool expr = false;
  EXPECT_TRUE(Str2ParserDis(t, v, expr));
  EXPECT_TRUE(expr);
  EXPECT_DOUBLE_EQ(v, 5.5 * 384);

  SetSavevarUnitSystem(0);
  t = "=2*(3+4)";
  EXPECT_TRUE(Str2ParserDis(t, v, expr));
  EXPECT_DOUBLE_EQ(v, 14 * 384);
  t = "5.3.1/2";
  EXPECT_TRUE(Str2ParserDis(t, v, expr));
  EXPECT_FALSE(expr);
  EXPECT_DOUBLE_EQ(v, 2032);
  t = "=(1";
  EXPECT_FALSE(Str2ParserDis(t, v, expr));
  EXPECT_TRUE(expr);
  EXPECT_EQ(t, "=(1$");
  EXPECT_EQ(errorNumbers(), std::vector<int>{2148});
}

TEST_F(DistancesTest, MinimumThreePlacesOnPaper) {
  SetSavevarUnitSystem(2);
  SetSavevarDecimalPlaces(1);
  std::string s;
  cvdisst_min3(s, 384);
  EXPECT_EQ(s, "1.000'");
  EXPECT_EQ(SavevarDecimalPlaces(), 1);
}

}  // namespace
}  // namespace krvn
