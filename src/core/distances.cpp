#include "core/distances.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/drawing_state.h"
#include "core/metric_lengths.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/short_strings.h"

namespace krvn {

namespace {

constexpr double kMmPerUnit = 0.79375;  // 25.4 / 32
constexpr double kIntLimit = 2147483647.0;
constexpr double kHugeValue = 1e35;
// Beyond this magnitude a double no longer converts to a 64-bit count.
constexpr double kInt64Limit = 9.0e18;
constexpr char kFeetMark = '\'';
constexpr char kInchMark = '"';

// Halves to the even neighbour, the processor's default rounding.
double RoundEven(double x) { return std::nearbyint(x); }
int64_t RoundEvenInt(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

// The smallest fraction of an inch shown, 1/d: d = round(32 x factor). A
// factor that gives no fraction at all would divide by zero; the drawing
// then shows 32nds as a new drawing does.
int64_t FractionDivisor() {
  const double f = SavevarFractionFactor();
  const double d = RoundEven(32.0 * f);
  if (!(d >= 1.0) || d > 1.0e6) return 32;
  return static_cast<int64_t>(d);
}

double FractionFactorFor(int64_t d) {
  const double f = SavevarFractionFactor();
  const double dd = RoundEven(32.0 * f);
  return (!(dd >= 1.0) || dd > 1.0e6) ? static_cast<double>(d) / 32.0 : f;
}

bool MarksSuppressed() { return SavevarNoUnitMarks(); }

void AppendLabel(std::string& s, int32_t msg) {
  s += ' ';
  s += msg_get(msg);
}

// numerator/denominator reduced by halving while both are even.
void ReduceFraction(int64_t& num, int64_t& den) {
  while (num != 0 && num % 2 == 0 && den % 2 == 0) {
    num /= 2;
    den /= 2;
  }
}

std::string Digits(int64_t v) { return std::to_string(v); }

std::string PadLeft(std::string s, size_t width, char c = '0') {
  if (s.size() < width) s.insert(0, width - s.size(), c);
  return s;
}

void TrimDecimals(std::string& s, char sep, bool appendZero, bool dropFinalSep) {
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (appendZero && s.size() >= 2 && s[s.size() - 2] == sep) s += '0';
  if (dropFinalSep && !s.empty() && s.back() == sep) s.pop_back();
}

bool HasCap(int32_t unit) { return unit >= 5 && unit <= 8; }

// At most 11 decimals are meaningful in the smaller units; more are padded.
void ApplyCap(std::string& s, double value, int places) {
  const size_t at = s.find(SystemDecimalSeparator());
  if (at == std::string::npos || s.size() - at - 1 <= 11) return;
  s = FormatFixedPlaces(value, 11, 13);
  if (places > 11) s.append(static_cast<size_t>(places - 11), '0');
}

// Out of range of the integer formatters: the real text, or message 1324
// for values beyond any drawing.
std::string OutOfRangeText(double shown, bool withFeetMark, int32_t label) {
  if (!(shown < kHugeValue)) return msg_get(kMsgValueTooLarge);
  std::string s = cvrllst(shown);
  if (!MarksSuppressed()) {
    if (withFeetMark) s += kFeetMark;
    if (label != 0) AppendLabel(s, label);
  }
  return s;
}

// Units 0 and 4.
std::string FeetInchFraction(double e, bool roundFlag, bool roundApplies, bool withFeet,
                             std::string& num, std::string& den) {
  int64_t d = FractionDivisor();
  const double ff = FractionFactorFor(d);
  const bool inRange = roundApplies ? e < kIntLimit : e * ff < kIntLimit;
  if (!inRange) return withFeet ? OutOfRangeText(e, true, 0) : msg_get(kMsgValueTooLarge);
  int64_t f;
  if (roundApplies) {
    d = 32;
    f = RoundEvenInt(RoundToIncrement(SvRoundOffIncrement(), e));
  } else {
    f = RoundEvenInt(e * ff);
  }
  const bool marks = !MarksSuppressed();
  std::string s;
  int64_t feet = 0, rest = f;
  if (withFeet) {
    feet = f / (12 * d);
    rest = f % (12 * d);
    if (feet >= 1) {
      s = Digits(feet);
      if (marks) s += kFeetMark;
    }
  }
  const int64_t inches = rest / d;
  int64_t frac = rest % d;
  std::string inchText;
  if (roundFlag) {
    if (inches > 0) inchText = Digits(inches);
    else if (feet >= 1) inchText = "0";
  } else {
    inchText = Digits(inches);
  }
  if (feet >= 1) s += '-';
  s += inchText;
  if (frac == 0) {
    if (marks) s += kInchMark;
    return s;
  }
  int64_t dd = d;
  ReduceFraction(frac, dd);
  if (roundFlag && SavevarStackedFractions()) {
    num = Digits(frac);
    den = Digits(dd);
    return s;
  }
  s += ' ' + Digits(frac) + '/' + Digits(dd);
  if (marks) s += kInchMark;
  return s;
}

std::string FeetDecimalInch(double e, bool roundApplies) {
  if (!(e < kIntLimit)) return OutOfRangeText(e, true, 0);
  const int64_t f = roundApplies ? RoundEvenInt(RoundToIncrement(SvRoundOffIncrement(), e)) : RoundEvenInt(e);
  const bool marks = !MarksSuppressed();
  std::string s;
  const int64_t feet = f / 384;
  if (feet >= 1) {
    s = Digits(feet);
    if (marks) s += kFeetMark;
  }
  const int64_t rest = f % 384;
  if (rest == 0) return s;
  const int64_t inches = rest / 32;
  const int64_t frac = rest % 32;
  if (feet >= 1) s += '-';
  s += Digits(inches);
  if (frac != 0) {
    s += SystemDecimalSeparator();
    s += PadLeft(Digits(RoundEvenInt(static_cast<double>(frac) / 32.0 * 100.0)), 2);
  }
  if (marks) s += kInchMark;
  return s;
}

std::string MetresMillimetreDigit(double e, bool roundFlag, bool roundApplies, bool dimension, std::string& num) {
  const double h = e * kMmPerUnit;
  if (!(h < kIntLimit)) {
    if (!(h < kHugeValue)) return msg_get(kMsgValueTooLarge);
    std::string s = cvrllst(h);
    if (!MarksSuppressed()) AppendLabel(s, kMsgMetreLabel);
    return s;
  }
  const int64_t m = roundApplies ? RoundEvenInt(RoundToIncrement(SvRoundOffIncrement() * kMmPerUnit, h))
                                 : RoundEvenInt(h);
  const bool dimForm = dimension && roundFlag;
  const char sep = SystemDecimalSeparator();
  std::string digits = PadLeft(Digits(m), dimForm ? 2 : 4);
  std::string s;
  if (dimForm) {
    const char last = digits.back();
    digits.pop_back();
    num = last == '0' ? std::string() : std::string(1, last);
    s = digits;
    if (s.size() > 2) s.insert(s.size() - 2, 1, sep);
    if (s.size() >= 2 && s[s.size() - 2] == sep) s += '0';
    if (!s.empty() && s.back() == sep) s += "00";
    return s;
  }
  s = digits;
  s.insert(s.size() - 3, 1, sep);
  if (!SavevarFixedDecimals()) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (s.size() >= 2 && s[s.size() - 2] == sep) s += '0';
    if (!s.empty() && s.back() == sep) s += "00";
  } else {
    const int p = std::clamp<int32_t>(SavevarDecimalPlaces(), 0, 3);
    std::string plain = digits;  // the metre text without its separator
    const size_t keep = plain.size() - static_cast<size_t>(3 - p);
    std::string kept = plain.substr(0, keep);
    const char dropped = keep < plain.size() ? plain[keep] : '0';
    if (kept.find_first_not_of('0') == std::string::npos && dropped == '0') {
      s = "0";
    } else {
      int64_t n = std::stoll(kept);
      if (dropped >= '5') ++n;
      s = Digits(n);
      if (p > 0) {
        s = PadLeft(s, static_cast<size_t>(p));
        s.insert(s.size() - static_cast<size_t>(p), 1, sep);
      }
    }
  }
  if (!MarksSuppressed()) AppendLabel(s, kMsgMetreLabel);
  return s;
}

std::string GroupedMillimetres(double e) {
  const double h = e * kMmPerUnit;
  if (!(h < kIntLimit)) return h < kHugeValue ? cvrllst(h) : msg_get(kMsgValueTooLarge);
  std::string digits = PadLeft(Digits(RoundEvenInt(h)), 4);
  const char group = SavevarThousandsComma() ? ',' : ' ';
  for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3)
    digits.insert(static_cast<size_t>(pos), 1, group);
  size_t lead = 0;
  while (digits.size() - lead > 1 && (digits[lead] == '0' || digits[lead] == group)) ++lead;
  return digits.substr(lead);
}


// A length written with the feet or inch mark, as the display shows it
// (9', 9'-0", 5'-3 1/2", 3 1/2", 1/2", 2.5'): the marks say the unit
// whatever the drawing's unit system is. True when the whole text is read.
bool ReadMarkedLength(std::string_view t, double& value) {
  const char sep = SystemDecimalSeparator();
  size_t i = 0;
  auto blanks = [&] {
    while (i < t.size() && t[i] == ' ') ++i;
  };
  auto isDigit = [&](size_t at) { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
  // A number of digits with an optional decimal part; false when none.
  auto number = [&](double& n) {
    const size_t start = i;
    n = 0;
    while (isDigit(i)) n = n * 10 + (t[i++] - '0');
    if (i < t.size() && (t[i] == '.' || t[i] == sep) && isDigit(i + 1)) {
      ++i;
      double scale = 0.1;
      while (isDigit(i)) {
        n += (t[i++] - '0') * scale;
        scale /= 10;
      }
    }
    return i > start;
  };
  // Whole inches, a fraction or both ("3", "1/2", "3 1/2").
  auto inches = [&](double& in) {
    double a = 0, b = 0;
    if (!number(a)) return false;
    in = a;
    if (i < t.size() && t[i] == '/') {
      ++i;
      if (!number(b) || b == 0) return false;
      in = a / b;
      return true;
    }
    const size_t back = i;
    blanks();
    double num = 0, den = 0;
    if (isDigit(i) && number(num) && i < t.size() && t[i] == '/') {
      ++i;
      if (!number(den) || den == 0) return false;
      in += num / den;
      return true;
    }
    i = back;
    return true;
  };
  double feet = 0, in = 0, first = 0;
  blanks();
  const size_t start = i;
  if (!number(first)) return false;
  blanks();
  if (i < t.size() && t[i] == kFeetMark) {
    feet = first;
    ++i;
    blanks();
    if (i < t.size() && t[i] == '-') ++i;
    blanks();
    if (i < t.size()) {
      if (!inches(in)) return false;
      blanks();
      if (i < t.size() && t[i] == kInchMark) ++i;
    }
  } else {
    i = start;
    if (!inches(in)) return false;
    blanks();
    if (i >= t.size() || t[i] != kInchMark) return false;
    ++i;
  }
  blanks();
  if (i != t.size()) return false;
  value = feet * 384.0 + in * 32.0;
  return true;
}

}  // namespace

double UnitFactor(int32_t unitSystem) {
  switch (unitSystem) {
    case 0: case 1: case 2: return 384.0;
    case 3: case 8: case 9: return 1000.0 / kMmPerUnit;
    case 4: case 5: return 32.0;
    case 6: return 10.0 / kMmPerUnit;
    case 7: case 10: return 1.0 / kMmPerUnit;
    default: return 1.0;
  }
}

double RoundToIncrement(double inc, double value) {
  // Increments below one unit count thousandths, and the result keeps them:
  // rounding to half a unit gives halves, not whole units.
  const bool scaled = inc < 1.0;
  if (scaled) {
    inc *= 1000.0;
    value *= 1000.0;
  }
  const double incRounded = RoundEven(inc);
  if (!(std::fabs(incRounded) >= 1.0) || !std::isfinite(value) || !std::isfinite(inc) ||
      std::fabs(value) >= kInt64Limit / 2 || std::fabs(value / inc) >= kInt64Limit / 2 ||
      std::fabs(incRounded) >= kInt64Limit / 2) {
    return scaled ? value / 1000.0 : value;
  }
  const int64_t ri = static_cast<int64_t>(incRounded);
  int64_t n;
  switch (SvRoundOffMode()) {
    case 0:
      n = RoundEvenInt(value) % ri > 0 ? static_cast<int64_t>(std::trunc((value + inc) / inc))
                                       : static_cast<int64_t>(std::trunc(value / inc));
      break;
    case 1: n = RoundEvenInt(value / inc); break;
    case 2: n = static_cast<int64_t>(std::trunc(value / inc)); break;
    default: n = 0; break;
  }
  const double result = static_cast<double>(ri) * static_cast<double>(n);
  return scaled ? result / 1000.0 : result;
}

std::string DisDecText(double value, int32_t unitSystem) {
  const char sep = SystemDecimalSeparator();
  std::string s;
  if (SavevarFixedDecimals()) {
    const int places = std::clamp<int32_t>(SavevarDecimalPlaces(), 0, 18);
    s = FormatFixedPlaces(value, places);
    strcut(s, 81);
    if (HasCap(unitSystem)) ApplyCap(s, value, places);
    if (s.size() > 1 && s[0] == '0') s.erase(0, 1);
  } else {
    s = FormatFixedPlaces(value, 12);
    if (HasCap(unitSystem)) ApplyCap(s, value, 12);
    // Zeros of an exponent are no decimals.
    if (s.find(sep) != std::string::npos && s.find('E') == std::string::npos) TrimDecimals(s, sep, true, true);
  }
  return s;
}

void cvdisst_core(std::string& dest, int max, std::string& numerator, double distance, int numMax,
                  std::string& denominator, int denMax, int32_t unitSystem, bool roundOff, bool dimension) {
  numerator.clear();
  denominator.clear();
  double e = std::fabs(distance);
  const bool roundApplies = roundOff && SvRoundOff();
  const bool marks = !MarksSuppressed();
  const char sep = SystemDecimalSeparator();
  const double inc = SvRoundOffIncrement();
  std::string s;
  switch (unitSystem) {
    case 0: s = FeetInchFraction(e, roundOff, roundApplies, true, numerator, denominator); break;
    case 1: s = FeetDecimalInch(e, roundApplies); break;
    case 4: s = FeetInchFraction(e, roundOff, roundApplies, false, numerator, denominator); break;
    case 2:
      if (roundApplies) e = RoundToIncrement(inc, e);
      s = DisDecText(e / 32.0 / 12.0, unitSystem);
      if (marks) s += kFeetMark;
      break;
    case 3: {
      if (roundApplies) e = RoundToIncrement(inc * kMmPerUnit, e * kMmPerUnit) / kMmPerUnit;
      s = DisDecText(e * kMmPerUnit / 1000.0, unitSystem);
      if (s.find(sep) == std::string::npos && !SavevarFixedDecimals()) {
        s += sep;
        s += "00";
      }
      if (Prefs.MetersShowLeadingZero && !s.empty() && s[0] == sep) s.insert(0, 1, '0');
      if (marks) AppendLabel(s, kMsgMetreLabel);
      break;
    }
    case 5:
      s = DisDecText(e / 32.0, unitSystem);
      if (marks) s += kInchMark;
      break;
    case 6:
      if (roundApplies)
        e = RoundToIncrement(inc * kMmPerUnit * 100.0, e * kMmPerUnit * 100.0) / kMmPerUnit / 100.0;
      s = DisDecText(e * kMmPerUnit / 10.0, unitSystem);
      if (marks) AppendLabel(s, kMsgCentimetreLabel);
      break;
    case 7:
      if (roundApplies)
        e = RoundToIncrement(inc * kMmPerUnit * 1000.0, e * kMmPerUnit * 1000.0) / kMmPerUnit / 1000.0;
      s = DisDecText(e * kMmPerUnit, unitSystem);
      if (marks) AppendLabel(s, kMsgMillimetreLabel);
      break;
    case 8: {
      const double h = e * kMmPerUnit;
      int32_t label;
      double number;
      if (RoundEven(h) >= 1000.0) {
        number = h / 1000.0;
        label = kMsgMetreLabel;
      } else if (RoundEven(100.0 * h) >= 1000.0) {
        number = h / 10.0;
        label = kMsgCentimetreLabel;
      } else {
        number = h;
        label = kMsgMillimetreLabel;
      }
      s = DisDecText(number, unitSystem);
      if (label == kMsgMetreLabel && s.find(sep) == std::string::npos && !SavevarFixedDecimals()) {
        s += sep;
        s += "00";
      }
      if (marks) AppendLabel(s, label);
      break;
    }
    case 9: s = MetresMillimetreDigit(e, roundOff, roundApplies, dimension, numerator); break;
    case 10: s = GroupedMillimetres(e); break;
    default: break;
  }
  strcut(numerator, numMax);
  strcut(denominator, denMax);
  dest = s;
  strcut(dest, max);
}

void cvdisst(double distance, std::string& dest, int max) {
  std::string num, den;
  const int32_t unit = SavevarUnitSystem();
  cvdisst_core(dest, max, num, distance, 0, den, 0, unit, unit == 10, false);
}

std::string cvdisst(double distance) {
  std::string s;
  cvdisst(distance, s, kShortMax);
  return s;
}

void cvdisst_r(std::string& dest, int max, double distance) {
  std::string num, den;
  cvdisst_core(dest, max, num, distance, 0, den, 0, SavevarUnitSystem(), true, false);
}

void cvdisstx(std::string& dest, int max, std::string& numerator, double distance, int numMax,
              std::string& denominator, int denMax, int32_t unitSystem) {
  if (unitSystem >= 100) unitSystem -= 100;
  if (unitSystem < 0 || unitSystem > 110) unitSystem = 0;
  cvdisst_core(dest, max, numerator, distance, numMax, denominator, denMax, unitSystem, true, true);
}

void cvdisst_min3(std::string& dest, double distance) {
  const int32_t places = SavevarDecimalPlaces();
  if (places < 3) SetSavevarDecimalPlaces(3);
  if (SavevarPaperSizes()) distance = cvpaperdis(false, true, distance);
  cvdisst(distance, dest, 81);
  SetSavevarDecimalPlaces(places);
}

void tostr(double distance, std::string& dest, int max, bool fixed) {
  const double e = std::fabs(distance);
  const char sep = SystemDecimalSeparator();
  std::string s;
  switch (SavevarUnitSystem()) {
    case 0:
    case 4: {
      const int64_t d = FractionDivisor();
      const double ff = FractionFactorFor(d);
      if (!(e < kIntLimit) || !(e * ff < kInt64Limit)) break;
      const int64_t f = RoundEvenInt(e * ff);
      int64_t rest = f;
      if (SavevarUnitSystem() == 0) {
        s = Digits(f / (12 * d)) + ".";
        rest = f % (12 * d);
      }
      s += Digits(rest / d);
      int64_t frac = f % d, dd = d;
      if (frac > 0) {
        ReduceFraction(frac, dd);
        s += "." + Digits(frac) + "/" + Digits(dd);
      }
      break;
    }
    case 1: {
      if (!(e < kInt64Limit)) break;
      const int64_t f = RoundEvenInt(e);
      s = Digits(f / 384);
      const int64_t rest = f % 384;
      s += sep;
      if (rest == 0) {
        s += '0';
        break;
      }
      s += Digits(rest / 32);
      const int64_t frac = rest % 32;
      if (frac > 0) {
        s += sep;
        s += PadLeft(Digits(RoundEvenInt(static_cast<double>(frac) / 32.0 * 100.0)), 2);
      }
      break;
    }
    case 2: cvdecst(s, kShortMax, fixed, e / 384.0); break;
    case 3: cvdecst(s, kShortMax, fixed, e * kMmPerUnit / 1000.0); break;
    case 5: cvdecst(s, kShortMax, fixed, e / 32.0); break;
    case 6: cvdecst(s, kShortMax, fixed, e * kMmPerUnit / 10.0); break;
    case 7: cvdecst(s, kShortMax, fixed, e * kMmPerUnit); break;
    case 8: {
      if (!(e * kMmPerUnit < kInt64Limit)) break;
      const int64_t m = RoundEvenInt(e * kMmPerUnit);
      s = Digits(m / 1000) + sep + Digits((m % 1000) / 10) + sep + Digits(m % 10);
      break;
    }
    case 9: {
      if (!(e * kMmPerUnit < kInt64Limit)) break;
      s = PadLeft(Digits(RoundEvenInt(e * kMmPerUnit)), 4);
      s.insert(s.size() - 3, 1, sep);
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (s.size() >= 2 && s[s.size() - 2] == sep) s += '0';
      if (!s.empty() && s.back() == sep) s += "00";
      break;
    }
    case 10: {
      const double u = e * kMmPerUnit * 1000.0;
      if (!(u < kIntLimit)) break;
      s = PadLeft(Digits(RoundEvenInt(u)), 4);
      s.insert(s.size() - 3, 1, sep);
      TrimDecimals(s, sep, true, true);
      break;
    }
    default: break;
  }
  if (!s.empty() && distance < 0) s.insert(0, 1, '-');
  dest = s;
  strcut(dest, max);
}

std::string tostr(double distance, bool fixed) {
  std::string s;
  tostr(distance, s, kShortMax, fixed);
  return s;
}

bool todis_unit(std::string_view text, int32_t unitSystem, double& value) {
  value = 0.0;
  std::string t(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty()) return true;
  bool negative = false;
  if (t[0] == '-') {
    negative = true;
    t.erase(0, 1);
  }
  if (t.find(kFeetMark) != std::string::npos || t.find(kInchMark) != std::string::npos) {
    double v = 0.0;
    const bool ok = ReadMarkedLength(t, v);
    value = negative ? -v : v;
    return ok;
  }
  // Grouped millimetres may be typed with their group blanks.
  if (unitSystem == 10) t.erase(std::remove(t.begin(), t.end(), ' '), t.end());

  const char sep = SystemDecimalSeparator();
  double field[4] = {0, 0, 0, 0};
  bool present[4] = {false, false, false, false};
  int thirdChars = 0;
  bool ok = true;
  size_t i = 0;
  for (int k = 0; k < 4 && i < t.size() && ok; ++k) {
    const size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      field[k] = field[k] * 10.0 + (t[i] - '0');
      present[k] = true;
      ++i;
    }
    if (i < t.size()) {
      const char c = t[i];
      if (c == '.' || c == sep || c == ' ' || c == '/') ++i;
      else ok = false;
    }
    if (k == 2) thirdChars = static_cast<int>(i - start);
  }

  double v = 0.0;
  auto realValue = [&]() { return cvstrlldef(t, 0.0); };
  switch (unitSystem) {
    case 0: {
      const double f4 = present[3] && field[3] != 0.0 ? field[3] : 32.0;
      v = field[0] * 384.0 + field[1] * 32.0 + field[2] * 32.0 / f4;
      break;
    }
    case 1: v = field[0] * 384.0 + field[1] * 32.0 + field[2] * 32.0 / std::pow(10.0, thirdChars); break;
    case 2: v = realValue() * 384.0; break;
    case 4: {
      const double f3 = present[2] && field[2] != 0.0 ? field[2] : 32.0;
      v = field[0] * 32.0 + field[1] * 32.0 / f3;
      break;
    }
    case 5: v = realValue() * 32.0; break;
    case 6: v = realValue() * 10.0 / kMmPerUnit; break;
    case 7: case 10: v = realValue() / kMmPerUnit; break;
    case 8: v = (field[0] * 1000.0 + field[1] * 10.0 + field[2]) / kMmPerUnit; break;
    case 3: case 9: v = realValue() * 1000.0 / kMmPerUnit; break;
    default: v = 0.0; break;
  }
  value = negative ? -v : v;
  return ok;
}

bool todis(std::string_view text, double& value) { return todis_unit(text, SavevarUnitSystem(), value); }

bool MetricUnitSystem(int32_t unitSystem) { return unitSystem == 3 || (unitSystem >= 6 && unitSystem <= 10); }

bool todis_metric_marked(std::string_view text, int32_t unitSystem, double& value) {
  if (!MetricUnitSystem(unitSystem)) return false;
  std::string t(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  size_t mark = t.size();
  while (mark > 0 && std::isalpha(static_cast<unsigned char>(t[mark - 1]))) --mark;
  std::string unit = t.substr(mark);
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  double perUnit = 0.0;
  if (unit == "m") perUnit = 1000.0 / kMmPerUnit;
  else if (unit == "cm") perUnit = 10.0 / kMmPerUnit;
  else if (unit == "mm") perUnit = 1.0 / kMmPerUnit;
  else return false;
  std::string number = t.substr(0, mark);
  while (!number.empty() && number.back() == ' ') number.pop_back();
  if (number.empty()) return false;
  bool negative = false;
  if (number[0] == '-') {
    negative = true;
    number.erase(0, 1);
  }
  // Digits and one decimal separator only: no second number, exponent or
  // sign hides behind the unit.
  const char sep = SystemDecimalSeparator();
  int separators = 0, digits = 0;
  for (const char c : number) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' || c == sep) {
      ++separators;
    } else {
      return false;
    }
  }
  if (digits == 0 || separators > 1) return false;
  const double v = cvstrlldef(number, std::numeric_limits<double>::quiet_NaN()) * perUnit;
  if (!std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace krvn
