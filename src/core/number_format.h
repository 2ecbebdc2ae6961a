// Fixed-point number texts as the system's number format writes them: a
// number of decimal places, a limit of significant digits (digits past it
// show as zeros), halves rounded away from zero, and optionally thousands
// grouping. The distance, angle and area formatters write their numbers here.
#pragma once

#include <string>

namespace krvn {

// The "system" decimal separator of the formatters. It is '.' whatever the
// locale, so that files written here read everywhere; tests may change it.
char SystemDecimalSeparator();
void SetSystemDecimalSeparator(char c);

// The "system" thousands separator (',' unless a test changes it). The
// expression reader takes its argument separator from it.
char SystemThousandsSeparator();
void SetSystemThousandsSeparator(char c);

// x with exactly `places` decimals (0..18), rounded at the earlier of the
// places and `precision` significant digits. The system decimal separator;
// with `grouped` the thousands separator between groups of three integer
// digits. A value of more integer digits than the precision is written in
// exponent form (d.dddE+nnn). "NAN", "INF" and "-INF" for non-finite values.
std::string FormatFixedPlaces(double x, int places, int precision = 15, bool grouped = false);

}  // namespace krvn
