#include "core/numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/short_strings.h"

namespace krvn {

namespace {

// The decimal settings live in the drawing settings, which the drawing
// state's reset clears before this one runs; numbers keep three fixed places
// until a drawing sets its own, from program start on as after a reset.
void ResetNumbers() {
  SetSavevarFixedDecimals(true);
  SetSavevarDecimalPlaces(3);
}
KRVN_GLOBAL_RESET(&ResetNumbers);
// The settings records are zero before any dynamic initialisation runs.
const bool kSeeded = (ResetNumbers(), true);

void SwapSeparator(std::string& s) {
  const char sep = SystemDecimalSeparator();
  if (sep == '.') return;
  for (char& c : s)
    if (c == '.') c = sep;
}

// 10^k as a double; exact for the small exponents that matter here.
double Pow10(int k) { return std::pow(10.0, static_cast<double>(k)); }

std::string NonFiniteText(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

bool IsBlank(char c) { return c == ' '; }

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Text to real under the rules of the platform's conversion: optional sign,
// digits with an optional decimal separator, an optional exponent, blanks
// around it ignored. No thousands separators, no hexadecimal, no "INF".
bool SystemTextToFloat(std::string_view text, char separator, double& value) {
  const std::string_view s = TrimSpaces(text);
  size_t i = 0;
  std::string canon;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') canon += '-';
    ++i;
  }
  std::string intDigits, fracDigits, expDigits;
  while (i < s.size() && IsDigit(s[i])) intDigits += s[i++];
  if (i < s.size() && s[i] == separator) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) fracDigits += s[i++];
  }
  if (intDigits.empty() && fracDigits.empty()) return false;
  bool expNegative = false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
    while (i < s.size() && IsDigit(s[i])) expDigits += s[i++];
    if (expDigits.empty()) return false;
  }
  if (i != s.size()) return false;

  canon += intDigits.empty() ? "0" : intDigits;
  canon += '.';
  canon += fracDigits.empty() ? "0" : fracDigits;
  if (!expDigits.empty()) {
    canon += expNegative ? "e-" : "e";
    canon += expDigits;
  }
  // The C library's conversion under the "C" locale: the program's own
  // locale may have a different decimal point.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const double v = strtod_l(canon.c_str(), nullptr, cLocale);
  // A value beyond the double range is no number this program can use;
  // reporting it as a format error keeps callers on their default.
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}


}  // namespace

// The platform's integer conversion: optional sign, decimal digits or "$" /
// "0x" hexadecimal, blanks around it ignored, 32-bit range.
bool SystemTextToInt(std::string_view text, int32_t& value) {
  const std::string_view s = TrimSpaces(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (IsDigit(c))
      d = c - '0';
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    v = v * (hex ? 16u : 10u) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFull) return false;
  }
  if (hex) {
    // Hexadecimal spells the 32 bits, so $FFFFFFFF is -1.
    const uint32_t bits = static_cast<uint32_t>(v);
    value = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
  }
  if (negative) {
    if (v > 2147483648ull) return false;
    value = static_cast<int32_t>(-static_cast<int64_t>(v));
  } else {
    if (v > 2147483647ull) return false;
    value = static_cast<int32_t>(v);
  }
  return true;
}

DecimalSettings CurrentDecimalSettings() { return DecimalSettings{}; }
DecimalSettings::FixedDecimals::operator bool() const { return SavevarFixedDecimals(); }
DecimalSettings::FixedDecimals& DecimalSettings::FixedDecimals::operator=(bool on) {
  SetSavevarFixedDecimals(on);
  return *this;
}
DecimalSettings::Places::operator int32_t() const { return SavevarDecimalPlaces(); }
DecimalSettings::Places& DecimalSettings::Places::operator=(int32_t n) {
  SetSavevarDecimalPlaces(n);
  return *this;
}

// ---- Formatters -------------------------------------------------------------

void cvrllst(double x, std::string& dest, int max) {
  std::string s;
  if (!std::isfinite(x)) {
    s = NonFiniteText(x);
  } else if (std::fabs(x) < 1e-30) {
    s = "0.0";  // always with '.', whatever the separator
  } else {
    const bool negative = x < 0;
    const double ax = std::fabs(x);
    int e = static_cast<int>(std::trunc(std::log10(ax)));
    double m = e >= 0 ? ax / Pow10(e) : ax * Pow10(-e);
    if (ax < 1.0 && std::nearbyint(m * 1e6) != 1e6) {
      --e;
      m *= 10.0;
    }
    double d = std::nearbyint(m * 1e6);  // seven significant digits, halves to even
    if (d >= 1e7) {
      d = 1e6;
      ++e;
    }
    std::string digits = std::to_string(static_cast<int64_t>(d));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const char sep = SystemDecimalSeparator();
    if (e >= -3 && e <= -1) {
      s = "0";
      s += sep;
      s.append(static_cast<size_t>(-e - 1), '0');
      s += digits;
    } else if (e >= 1 && e <= 5) {
      s = digits;
      if (s.size() < static_cast<size_t>(e) + 2) s.append(static_cast<size_t>(e) + 2 - s.size(), '0');
      s.insert(static_cast<size_t>(e) + 1, 1, sep);
    } else {
      s = digits.substr(0, 1);
      s += sep;
      s += digits.substr(1);
      if (e == 0)
        s += '0';
      else
        s += "e" + std::to_string(e);
    }
    if (negative) s.insert(0, 1, '-');
  }
  dest = s;
  strcut(dest, max);
}

std::string cvrllst(double x) {
  std::string s;
  cvrllst(x, s, kShortMax);
  return s;
}

void cvlntst(int32_t n, std::string& dest, int max) {
  // Built from the last digit forwards, each digit inserted at the front
  // within the width: a narrow destination keeps the leading digits.
  dest = std::to_string(static_cast<int64_t>(n));
  strcut(dest, max);
}

void cvintst(int32_t n, std::string& dest, int max) { cvlntst(n, dest, max); }

std::string cvintst(int32_t n) { return std::to_string(static_cast<int64_t>(n)); }

std::string FormatGeneral15(double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  SwapSeparator(s);
  return s;
}

void cvdecst(std::string& dest, int max, bool fixed, double x) {
  const int drawingPlaces = std::clamp<int32_t>(SavevarDecimalPlaces(), 0, 18);
  const int places = fixed && SavevarFixedDecimals() ? drawingPlaces : 12;
  // The display formatters round the same way (halves away from zero), so a
  // value edits as it shows.
  std::string s = FormatFixedPlaces(x, places, 15);
  strcut(s, max);
  const char sep = SystemDecimalSeparator();
  // Trailing zeros are decimals only where there is a separator: stripping
  // them from "10" or from an exponent would change the value.
  const bool hasDecimals = s.find(sep) != std::string::npos && s.find('E') == std::string::npos;
  if (hasDecimals) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!fixed) {
      if (s.size() >= 2 && s[s.size() - 2] == sep) s += '0';
      if (!s.empty() && s.back() == sep) s.pop_back();
    } else if (!s.empty() && s.back() == sep) {
      s.append(static_cast<size_t>(drawingPlaces), '0');
    }
  }
  dest = s;
  strcut(dest, max);
}

// ---- Parsers ----------------------------------------------------------------

double cvstrlldef(std::string_view text, double def) {
  double v = 0;
  if (SystemTextToFloat(text, SystemDecimalSeparator(), v)) return v;
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return def;
  std::string retry(text);
  retry[dot] = ',';
  if (SystemTextToFloat(retry, SystemDecimalSeparator(), v)) return v;
  return def;
}

int32_t cvstintdef(std::string_view text, int32_t def) {
  int32_t v = 0;
  return SystemTextToInt(text, v) ? v : def;
}

bool strtorl(std::string_view text, double& value) {
  int state = 0;
  double sign = 1.0, mantissa = 0.0, d = 10.0;
  int64_t exponent = 0;
  int64_t expSign = 1;
  value = 0.0;
  for (const char raw : text) {
    const char c = (raw >= 'a' && raw <= 'z') ? static_cast<char>(raw - 'a' + 'A') : raw;
    const bool digit = IsDigit(c);
    const int dv = c - '0';
    switch (state) {
      case 0:
        if (digit) {
          mantissa = dv;
          state = 2;
        } else if (c == '+') {
          state = 1;
        } else if (c == '-') {
          sign = -1.0;
          state = 1;
        } else if (c == '.' || c == ',') {
          mantissa = 0;
          state = 3;
        } else {
          return true;
        }
        break;
      case 1:
        if (digit) {
          mantissa = dv;
          state = 2;
        } else if (c == '.' || c == ',') {
          mantissa = 0;
          state = 3;
        } else {
          return true;
        }
        break;
      case 2:
        if (digit)
          mantissa = 10.0 * mantissa + dv;
        else if (c == '.' || c == ',')
          state = 3;
        else if (c == 'E')
          state = 4;
        else
          return true;
        break;
      case 3:
        if (digit) {
          mantissa += dv / d;
          d *= 10.0;
        } else if (c == 'E') {
          state = 4;
        } else {
          return true;
        }
        break;
      case 4:
        if (digit) {
          exponent = dv;
          state = 6;
        } else if (c == '+') {
          state = 5;
        } else if (c == '-') {
          expSign = -1;
          state = 5;
        } else {
          return true;
        }
        break;
      case 5:
        if (!digit) return true;
        exponent = dv;
        state = 6;
        break;
      case 6:
        if (!digit) return true;
        // Far past the double range the value no longer changes.
        if (exponent < 100000) exponent = 10 * exponent + dv;
        break;
    }
  }
  if (state != 2 && state != 3 && state != 6) return true;
  double v = mantissa == 0.0 ? 0.0 : sign * mantissa * Pow10(static_cast<int>(expSign * exponent));
  // An exponent beyond the double range is no number: fail rather than hand
  // an infinity to the caller.
  if (!std::isfinite(v)) return true;
  value = v;
  return false;
}

bool strtoint(std::string_view text, int32_t& value) {
  value = 0;
  if (text.empty()) return true;
  uint32_t base = 10;
  bool negative = false;
  std::string_view rest = text;
  const char first = text.front();
  if (!IsDigit(first)) {
    switch (first) {
      case '#': base = 16; break;
      case '%': base = 8; break;
      case 'b': base = 2; break;
      case '-': negative = true; break;
      default: break;  // '+' and anything else: decimal
    }
    rest.remove_prefix(1);
  }
  uint32_t v = 0;  // 32-bit arithmetic, wrapping as the stored word does
  for (const char c : rest) {
    uint32_t d;
    if (IsDigit(c))
      d = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      return true;
    if (d >= base) return true;
    v = v * base + d;
  }
  value = static_cast<int32_t>(negative ? 0u - v : v);
  return false;
}

double RoundN(int32_t n, double x) {
  if (n < -12 || n > 12) throw std::range_error("RoundN: Value must be in -12..12");
  static constexpr int64_t kPow10[13] = {1LL,
                                         10LL,
                                         100LL,
                                         1000LL,
                                         10000LL,
                                         100000LL,
                                         1000000LL,
                                         10000000LL,
                                         100000000LL,
                                         1000000000LL,
                                         10000000000LL,
                                         100000000000LL,
                                         1000000000000LL};
  // Halves away from zero: Int(y) + Int(2 Frac(y)).
  auto roundHalfAway = [](double y) {
    const double i = std::trunc(y);
    return i + std::trunc(2.0 * (y - i));
  };
  if (n == 0) return roundHalfAway(x);
  const double p = static_cast<double>(kPow10[n > 0 ? n : -n]);
  if (n > 0) return roundHalfAway(x * p) / p;
  return roundHalfAway(x / p) * p;
}

void strcatmsgchr(std::string& dest, int max, int32_t n) {
  int32_t code = 0;
  if (strtoint(n == 0 ? std::string() : msg_get(n), code)) code = 0;
  strcatch(dest, max, static_cast<char>(static_cast<unsigned char>(code & 0xFF)));
}

void strcat_int(std::string& dest, int max, int32_t v) {
  std::string t;
  cvintst(v, t, 81);
  strappend(dest, max, t);
}

void strcat_real(std::string& dest, int max, double v) {
  std::string t;
  cvrllst(v, t, 81);
  strappend(dest, max, t);
}

}  // namespace krvn
