#include "core/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/global_state.h"

namespace krvn {

namespace {

char decimalSeparator = '.';
char thousandsSeparator = ',';

void ResetNumberFormat() {
  decimalSeparator = '.';
  thousandsSeparator = ',';
}
KRVN_GLOBAL_RESET(&ResetNumberFormat);

// Adds one to a string of decimal digits; true when it carried out of the
// first digit (the string then is all zeros).
bool IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

char SystemDecimalSeparator() { return decimalSeparator; }
void SetSystemDecimalSeparator(char c) { decimalSeparator = c; }
char SystemThousandsSeparator() { return thousandsSeparator; }
void SetSystemThousandsSeparator(char c) { thousandsSeparator = c; }

std::string FormatFixedPlaces(double x, int places, int precision, bool grouped) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  places = std::clamp(places, 0, 18);
  precision = std::clamp(precision, 1, 17);
  const bool negative = std::signbit(x);
  const double ax = std::fabs(x);

  // Seventeen significant digits tell every double apart; the rounding below
  // starts from them, as the system format starts from its own expansion.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, 16);
  const std::string sci(buf, r.ptr);
  const size_t epos = sci.find('e');
  int e = std::atoi(sci.c_str() + epos + 1);
  std::string digits = sci.substr(0, 1) + sci.substr(2, epos - 2);  // 17 digits, value 0.d x 10^(e+1)
  if (ax == 0.0) e = 0;

  const char sep = SystemDecimalSeparator();
  if (ax != 0.0 && e >= precision) {
    // Too many integer digits for the precision: exponent form.
    std::string d = digits.substr(0, static_cast<size_t>(precision));
    if (digits[static_cast<size_t>(precision)] >= '5' && IncrementDigits(d)) {
      d.insert(0, 1, '1');
      d.pop_back();
      ++e;
    }
    std::string ex = std::to_string(e);
    if (ex.size() < 3) ex.insert(0, 3 - ex.size(), '0');
    std::string out = d.substr(0, 1) + sep + d.substr(1) + "E+" + ex;
    if (negative) out.insert(0, 1, '-');
    return out;
  }

  // Digits kept: those before the decimal position `places` and within the
  // precision; the first digit dropped decides the rounding (halves up).
  const int intDigits = e + 1;  // may be 0 or negative for values below 1
  int keep = std::min(intDigits + places, precision);
  std::string kept;
  if (ax == 0.0 || keep < 0) {
    kept.clear();
    keep = std::max(keep, 0);
  } else {
    kept = digits.substr(0, static_cast<size_t>(keep));
    const char next = static_cast<size_t>(keep) < digits.size() ? digits[static_cast<size_t>(keep)] : '0';
    if (next >= '5') {
      if (kept.empty() || IncrementDigits(kept)) {
        kept.insert(0, 1, '1');
        if (keep > 0) kept.pop_back();
        // The value grew by one digit in front.
        ++e;
        if (static_cast<int>(kept.size()) < std::min(e + 1 + places, precision))
          kept.push_back('0');
      }
    }
  }
  // Lay the kept digits out at their decimal positions: digit i stands for
  // 10^(e - i).
  const int top = std::max(e, 0);
  std::string intPart, fracPart(static_cast<size_t>(places), '0');
  for (int p = top; p >= 0; --p) {
    const int i = e - p;
    intPart += (i >= 0 && i < static_cast<int>(kept.size())) ? kept[static_cast<size_t>(i)] : '0';
  }
  for (int k = 1; k <= places; ++k) {
    const int i = e + k;
    if (i >= 0 && i < static_cast<int>(kept.size())) fracPart[static_cast<size_t>(k - 1)] = kept[static_cast<size_t>(i)];
  }
  // No leading zeros but one.
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  if (grouped) {
    const char ts = SystemThousandsSeparator();
    for (int pos = static_cast<int>(intPart.size()) - 3; pos > 0; pos -= 3)
      intPart.insert(static_cast<size_t>(pos), 1, ts);
  }
  std::string out = intPart;
  if (places > 0) out += sep + fracPart;
  const bool allZero = out.find_first_of("123456789") == std::string::npos;
  if (negative && !allZero) out.insert(0, 1, '-');
  return out;
}

}  // namespace krvn
