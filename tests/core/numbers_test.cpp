#include "core/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>

#include "core/global_state.h"
#include "core/number_format.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class NumbersTest : public test::KrvnTest {};

struct RealText {
  double x;
  const char* text;
};

TEST_F(NumbersTest, CvrllstSevenSignificantDigits) {
  const RealText cases[] = {
      {0.0, "0.0"},          {1e-31, "0.0"},         {-1e-31, "0.0"},
      {-0.5, "-0.5"},        {0.5, "0.5"},           {0.005, "0.005"},
      {0.1, "0.1"},          {0.0999999999, "0.1"},  {0.123456789, "0.1234568"},
      {1000000.0, "1.e6"},   {999999.96, "1.e6"},    {9.99999996, "10.0"},
      {12.5, "12.5"},        {10.0, "10.0"},         {123456.0, "123456.0"},
      {2.0, "2.0"},          {1.5, "1.50"},          {3.14159, "3.141590"},
      {1234567.0, "1.234567e6"}, {0.0001, "1.e-4"}, {-0.00025, "-2.5e-4"},
      {1e300, "1.e300"},
  };
  for (const auto& c : cases) EXPECT_EQ(cvrllst(c.x), c.text) << c.x;
}

TEST_F(NumbersTest, CvrllstUsesSystemSeparatorExceptForZero) {
  SetSystemDecimalSeparator(',');
  EXPECT_EQ(cvrllst(2.0), "2,0");
  EXPECT_EQ(cvrllst(0.005), "0,005");
  EXPECT_EQ(cvrllst(1234567.0), "1,234567e6");
  EXPECT_EQ(cvrllst(0.0), "0.0");
}

TEST_F(NumbersTest, CvrllstCutsAtWidthAndNamesNonFinite) {
  std::string s;
  cvrllst(3.14159, s, 3);
  EXPECT_EQ(s, "3.1");
  EXPECT_EQ(cvrllst(std::nan("")), "NAN");
  EXPECT_EQ(cvrllst(-INFINITY), "-INF");
}

TEST_F(NumbersTest, IntegersAsText) {
  EXPECT_EQ(cvintst(0), "0");
  EXPECT_EQ(cvintst(-12), "-12");
  EXPECT_EQ(cvintst(INT32_MIN), "-2147483648");
  std::string s;
  cvlntst(-12345, s, 3);  // the leading characters survive a narrow width
  EXPECT_EQ(s, "-12");
  cvintst(987654, s, 2);
  EXPECT_EQ(s, "98");
}

TEST_F(NumbersTest, StrtorlStateMachine) {
  struct Case {
    const char* text;
    bool fails;
    double value;
  };
  const Case cases[] = {
      {"", true, 0},        {"-", true, 0},      {"+", true, 0},       {"1E", true, 0},
      {"1E-", true, 0},     {".", false, 0},     {"1.", false, 1},     {" 1", true, 0},
      {"1 ", true, 0},      {"1,5", false, 1.5}, {"1.5", false, 1.5},  {"-2.5e2", false, -250},
      {"1e3", false, 1000}, {"+.5", false, 0.5}, {"1E+2", false, 100}, {"1.2.3", true, 0},
      {"1,5E-1", false, 0.15}, {"-", true, 0}, {"abc", true, 0},     {"1e400", true, 0},
      {"0e99999", false, 0},
  };
  for (const auto& c : cases) {
    double v = 99;
    EXPECT_EQ(strtorl(c.text, v), c.fails) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST_F(NumbersTest, StrtointBasesAndFailures) {
  struct Case {
    const char* text;
    bool fails;
    int32_t value;
  };
  const Case cases[] = {
      {"#1F", false, 31}, {"#1f", true, 0},   {"%17", false, 15}, {"b101", false, 5},
      {"x12", false, 12}, {"19", false, 19},  {"-", false, 0},    {"", true, 0},
      {"-42", false, -42}, {"+7", false, 7},  {"%8", true, 0},    {"b2", true, 0},
      {"12a", true, 0},   {"1 2", true, 0},   {"4294967295", false, -1},  // no overflow test
      {"-#10", true, 0},
  };
  for (const auto& c : cases) {
    int32_t v = 99;
    EXPECT_EQ(strtoint(c.text, v), c.fails) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST_F(NumbersTest, CvstrlldefRetriesWithCommaAndFallsBack) {
  SetSystemDecimalSeparator(',');
  EXPECT_DOUBLE_EQ(cvstrlldef("2.5", -1), 2.5);  // through the retry
  EXPECT_DOUBLE_EQ(cvstrlldef("2,5", -1), 2.5);
  EXPECT_DOUBLE_EQ(cvstrlldef("1.5e2", -1), 150);
  EXPECT_DOUBLE_EQ(cvstrlldef("abc", -1), -1);
  EXPECT_DOUBLE_EQ(cvstrlldef("1.2.3", -1), -1);

  SetSystemDecimalSeparator('.');
  EXPECT_DOUBLE_EQ(cvstrlldef("2.5", -1), 2.5);
  EXPECT_DOUBLE_EQ(cvstrlldef("2,5", -1), -1);  // no "." to swap
  EXPECT_DOUBLE_EQ(cvstrlldef(" -1E3 ", -1), -1000);
  EXPECT_DOUBLE_EQ(cvstrlldef(".5", -1), 0.5);
  EXPECT_DOUBLE_EQ(cvstrlldef("5.", -1), 5);
  for (const char* bad : {"", " ", "2.5x", "1e", "+", "0x10", "inf", "nan", "1 000", "1e400"})
    EXPECT_DOUBLE_EQ(cvstrlldef(bad, -7), -7) << '"' << bad << '"';
}

TEST_F(NumbersTest, CvstintdefSystemConversion) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"12", 12},    {" -7 ", -7},   {"+3", 3},          {"$1F", 31},      {"0x10", 16},
      {"$FFFFFFFF", -1}, {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
      {"2147483648", -99}, {"12.0", -99}, {"", -99}, {"abc", -99}, {"1 2", -99}, {"$", -99},
  };
  for (const auto& c : cases) EXPECT_EQ(cvstintdef(c.text, -99), c.value) << '"' << c.text << '"';
}

TEST_F(NumbersTest, RoundNHalvesAwayFromZero) {
  struct Case {
    int32_t n;
    double x;
    double result;
  };
  const Case cases[] = {
      {-2, 1250, 1300}, {-2, -1250, -1300}, {1, 0.25, 0.3},  {0, 2.5, 3},     {0, -2.5, -3},
      {0, 2.4, 2},      {0, -2.4, -2},      {2, 1.234, 1.23}, {-12, 4.9e12, 5e12}, {12, 0.5, 0.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundN(c.n, c.x), c.result) << c.n << " " << c.x;
  try {
    RoundN(13, 1.0);
    FAIL() << "no range error";
  } catch (const std::range_error& e) {
    EXPECT_STREQ(e.what(), "RoundN: Value must be in -12..12");
  }
  EXPECT_THROW(RoundN(-13, 1.0), std::range_error);
}

TEST_F(NumbersTest, CvdecstFreeAndFixedDecimals) {
  std::string s;
  struct Case {
    bool fixed;
    double x;
    const char* text;
  };
  const Case cases[] = {
      {false, 2.5, "2.50"},
      {false, 2.0, "2"},
      {false, 0.0, "0"},
      {false, -2.5, "-2.50"},
      {false, 1.0 / 3.0, "0.333333333333"},
      {false, 1234567.123456789, "1234567.12345679"},  // 15 significant digits
      {false, -1e-20, "0"},
      {true, 2.0, "2.000"},
      {true, 2.5, "2.5"},
      {true, 2.123456, "2.123"},
  };
  for (const auto& c : cases) {
    cvdecst(s, 81, c.fixed, c.x);
    EXPECT_EQ(s, c.text) << c.fixed << " " << c.x;
  }

  // Fixed asked but the drawing does not fix decimals: twelve places, then
  // the drawing's number of places restores a bare separator.
  CurrentDecimalSettings().fixedDecimals = false;
  cvdecst(s, 81, true, 2.0);
  EXPECT_EQ(s, "2.000");
  cvdecst(s, 81, true, 2.25);
  EXPECT_EQ(s, "2.25");

  SetSystemDecimalSeparator(',');
  cvdecst(s, 81, false, 2.5);
  EXPECT_EQ(s, "2,50");
}

TEST_F(NumbersTest, CvdecstRoundsHalvesAwayFromZero) {
  // The rule of the display formatters, so that a value edits as it shows.
  CurrentDecimalSettings().places = 2;
  const struct {
    double x;
    const char* text;
  } cases[] = {{0.125, "0.13"}, {-0.125, "-0.13"}, {2.5, "2.5"}, {0.375, "0.38"}, {0.005, "0.01"}};
  std::string s;
  for (const auto& c : cases) {
    cvdecst(s, 81, true, c.x);
    EXPECT_EQ(s, c.text) << c.x;
  }
  CurrentDecimalSettings().places = 0;
  cvdecst(s, 81, true, 2.5);
  EXPECT_EQ(s, "3");
}

TEST_F(NumbersTest, CvdecstKeepsZerosOfWholeNumbers) {
  // With no decimal places the text has no separator: its zeros are digits
  // of the value and stay.
  CurrentDecimalSettings().places = 0;
  std::string s;
  cvdecst(s, 81, true, 10.0);
  EXPECT_EQ(s, "10");
  cvdecst(s, 81, true, 1500.4);
  EXPECT_EQ(s, "1500");
  cvdecst(s, 81, true, 0.0);
  EXPECT_EQ(s, "0");
}

TEST_F(NumbersTest, DecimalSettingsAndSeparatorReset) {
  SetSystemDecimalSeparator(',');
  CurrentDecimalSettings().places = 5;
  ResetGlobalState();
  EXPECT_EQ(SystemDecimalSeparator(), '.');
  EXPECT_TRUE(CurrentDecimalSettings().fixedDecimals);
  EXPECT_EQ(Copy(CurrentDecimalSettings().places), 3);
}

TEST_F(NumbersTest, FormatGeneral15) {
  EXPECT_EQ(FormatGeneral15(0.1), "0.1");
  EXPECT_EQ(FormatGeneral15(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(FormatGeneral15(1e20), "1e+20");
  EXPECT_EQ(FormatGeneral15(-384.0), "-384");
  SetSystemDecimalSeparator(',');
  EXPECT_EQ(FormatGeneral15(0.1), "0,1");
}

}  // namespace
}  // namespace krvn
