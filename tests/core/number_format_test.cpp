#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/numbers.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class NumberFormatTest : public test::KrvnTest {};

TEST_F(NumberFormatTest, FixedPlaces) {
  struct { double x; int places; int precision; bool grouped; const char* text; } cases[] = {
      {9.996, 2, 15, false, "10.00"},       // the carry adds a digit in front
      {0.0625, 3, 15, false, "0.063"},      // halves away from zero
      {-0.0625, 3, 15, false, "-0.063"},
      {0.006, 2, 15, false, "0.01"},
      {0.004, 1, 15, false, "0.0"},
      {-0.004, 2, 15, false, "0.00"},       // no sign on a zero
      {0.305, 3, 15, false, "0.305"},
      {2.0, 0, 15, false, "2"},
      {999.5, 0, 15, false, "1000"},
      {1234567.891, 2, 15, true, "1,234,567.89"},
      {999999.999, 2, 15, true, "1,000,000.00"},
      {123456789.123456789, 12, 15, false, "123456789.123457000000"},
      {0.1234567890123456, 12, 13, false, "0.123456789012"},
      {1e20, 2, 15, false, "1.00000000000000E+020"},
      {0.0, 3, 15, false, "0.000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFixedPlaces(c.x, c.places, c.precision, c.grouped), c.text) << c.x << " " << c.places;
  EXPECT_EQ(FormatFixedPlaces(std::nan(""), 2), "NAN");
  EXPECT_EQ(FormatFixedPlaces(-INFINITY, 2), "-INF");
}

TEST_F(NumberFormatTest, SystemSeparators) {
  SetSystemDecimalSeparator(',');
  SetSystemThousandsSeparator('.');
  EXPECT_EQ(FormatFixedPlaces(1234.5, 2, 15, true), "1.234,50");
}

}  // namespace
}  // namespace krvn
