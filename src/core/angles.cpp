#include "core/angles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/expressions.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/short_strings.h"

namespace krvn {

namespace {

constexpr double kOneHalfPi = 1.5 * std::numbers::pi;
constexpr double kDisplayAxisTol = 1e-6;
constexpr double kEditAxisTol = 1e-5;

bool Near(double a, double b, double tol) { return std::fabs(a - b) < tol; }

// The character whose code a message holds as a decimal number.
std::string CodeCharacter(int32_t msg) {
  const int32_t code = cvstintdef(TrimBlanks(msg_get(msg)), 0);
  return code >= 1 && code <= 255 ? std::string(1, static_cast<char>(code)) : std::string();
}

struct Dms {
  int64_t d, m, s;
};

// Degrees, minutes and seconds of a normalised angle, the seconds rounded
// and carried into the minutes and degrees.
Dms ToDms(double a) {
  angnorm2pi(a);
  const double deg = a * 180.0 / kPi;
  Dms r;
  r.d = static_cast<int64_t>(std::trunc(deg));
  r.m = static_cast<int64_t>(std::trunc((deg - static_cast<double>(r.d)) * 60.0));
  r.s = static_cast<int64_t>(std::nearbyint((deg - static_cast<double>(r.d) - static_cast<double>(r.m) / 60.0) * 3600.0));
  if (r.s >= 60) {
    r.s = 0;
    ++r.m;
  }
  if (r.m >= 60) {
    r.m = 0;
    ++r.d;
  }
  return r;
}

std::string DmsDisplay(double a, bool unitSign) {
  const Dms v = ToDms(a);
  std::string s = std::to_string(v.d);
  if (unitSign) s += CodeCharacter(kMsgDegreeSignCode);
  s += "-" + std::to_string(v.m) + "'";
  if (v.s != 0) s += "-" + std::to_string(v.s) + "\"";
  return s;
}

std::string DmsDotted(double a) {
  const Dms v = ToDms(a);
  return std::to_string(v.d) + "." + std::to_string(v.m) + "." + std::to_string(v.s);
}

std::string AngleDecimalText(double x) {
  if (SavevarFixedDecimals()) return FormatFixedPlaces(x, std::clamp<int32_t>(SavevarDecimalPlaces(), 0, 18));
  const char sep = SystemDecimalSeparator();
  std::string s = FormatFixedPlaces(x, 12);
  if (s.find(sep) == std::string::npos || s.find('E') != std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (s.size() >= 2 && s[s.size() - 2] == sep) s += '0';
  if (!s.empty() && s.back() == sep) s.pop_back();
  return s;
}

std::string AngleText(int32_t type, bool relative, bool unitSign, double angle) {
  if (relative && type == kAngleBearing) type = kAngleDms;
  if (!relative) {
    angle -= SavevarBaseAngle();
    if (SavevarAnglesClockwise() && type != kAngleBearing) angle = kTwoPi - angle;
  }
  angnorm2pi(angle);
  switch (type) {
    case kAngleDms: return DmsDisplay(angle, unitSign);
    case kAngleAzimuthDms: return DmsDisplay(relative ? -angle : angle, unitSign);
    case kAngleBearing: {
      const double a = angle;
      if (Near(a, 0.0, kDisplayAxisTol) || Near(a, kTwoPi, kDisplayAxisTol)) return msg_get(kMsgNorth);
      if (Near(a, kPi, kDisplayAxisTol)) return msg_get(kMsgNorth + 1);
      if (Near(a, kOneHalfPi, kDisplayAxisTol)) return msg_get(kMsgNorth + 2);
      if (Near(a, kHalfPi, kDisplayAxisTol)) return msg_get(kMsgNorth + 3);
      if (a < kHalfPi) return "N " + DmsDisplay(a, unitSign) + "W";
      if (a < kPi) return "S " + DmsDisplay(kPi - a, unitSign) + "W";
      if (a < kOneHalfPi) return "S " + DmsDisplay(a - kPi, unitSign) + "E";
      return "N " + DmsDisplay(kTwoPi - a, unitSign) + "E";
    }
    case kAngleDecimalDegrees: {
      std::string s = AngleDecimalText(angle * 180.0 / kPi);
      if (unitSign) s += CodeCharacter(kMsgDegreeSignCode);
      return s;
    }
    case kAngleRadians: {
      std::string s = AngleDecimalText(angle);
      if (unitSign) s += msg_get(kMsgRadiansSign);
      return s;
    }
    case kAngleGradians: {
      std::string s = AngleDecimalText(angle * 200.0 / kPi);
      if (unitSign) s += msg_get(kMsgGradiansSign);
      return s;
    }
    default: return std::string();
  }
}

// A run of digits ended by "." or by the end of the text.
bool ReadDmsField(const std::string& t, size_t& i, double& v) {
  v = 0.0;
  while (i < t.size() && t[i] != '.') {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10.0 + (t[i] - '0');
    ++i;
  }
  if (i < t.size()) ++i;
  return true;
}

}  // namespace

void angnorm2pi(double& a) {
  if (!std::isfinite(a)) {
    a = 0.0;
    return;
  }
  // Far outside one turn the stepping would not end in time.
  if (std::fabs(a) > 64.0 * kTwoPi) a = std::fmod(a, kTwoPi);
  while (a < 0.0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
}

void cvangstx(std::string& dest, int max, bool relative, bool unitSign, double angle) {
  dest = AngleText(SavevarAngleType(), relative, unitSign, angle);
  strcut(dest, max);
}

std::string cvangstx(bool relative, bool unitSign, double angle) {
  std::string s;
  cvangstx(s, kShortMax, relative, unitSign, angle);
  return s;
}

void cvangst(double angle, std::string& dest, int max) { cvangstx(dest, max, false, true, angle); }

void ang2str(double angle, std::string& dest, int max, bool relative, bool fixed) {
  angnorm2pi(angle);
  std::string s;
  switch (SavevarAngleType()) {
    case kAngleDms: s = DmsDotted(angle); break;
    case kAngleBearing: {
      if (relative) {
        s = DmsDotted(-angle);
        break;
      }
      const double a = angle;
      if (Near(a, 0.0, kEditAxisTol) || Near(a, kTwoPi, kEditAxisTol)) s = "N";
      else if (Near(a, kPi, kEditAxisTol)) s = "S";
      else if (Near(a, kOneHalfPi, kEditAxisTol)) s = "E";
      else if (Near(a, kHalfPi, kEditAxisTol)) s = "W";
      else if (a < kHalfPi) s = "N" + DmsDotted(a) + "W";
      else if (a < kPi) s = "S" + DmsDotted(kPi - a) + "W";
      else if (a < kOneHalfPi) s = "S" + DmsDotted(a - kPi) + "E";
      else s = "N" + DmsDotted(kTwoPi - a) + "E";
      break;
    }
    case kAngleAzimuthDms: s = DmsDotted(relative ? -angle : kHalfPi - angle); break;
    case kAngleDecimalDegrees: cvdecst(s, max, fixed, angle * 180.0 / kPi); break;
    case kAngleRadians: cvdecst(s, max, fixed, angle); break;
    case kAngleGradians: cvdecst(s, max, fixed, angle * 200.0 / kPi); break;
    default: break;
  }
  dest = s;
  strcut(dest, max);
}

std::string ang2str(double angle, bool relative, bool fixed) {
  std::string s;
  ang2str(angle, s, kShortMax, relative, fixed);
  return s;
}

bool Str2Ang(const std::string& text, bool relative, double& value, bool normalise) {
  const int32_t type = SavevarAngleType();
  value = 0.0;
  if (type == kAngleDecimalDegrees || type == kAngleRadians || type == kAngleGradians) {
    double v = 0.0;
    if (strtorl(text, v)) return false;
    value = type == kAngleGradians ? v * kPi / 200.0 : v;
    return true;
  }
  if (type != kAngleDms && type != kAngleBearing && type != kAngleAzimuthDms) return false;

  std::string t = text;
  bool negative = false;
  if (!t.empty() && t[0] == '-') {
    negative = true;
    t.erase(0, 1);
  }
  const bool bearing = type == kAngleBearing && !relative;
  int quarter = 100;
  bool letterAlone = false;
  if (bearing && !t.empty()) {
    t.front() = AnsiUpper(t.front());
    t.back() = AnsiUpper(t.back());
    switch (t.front()) {
      case 'N': quarter = 0; break;
      case 'S': quarter = 2; break;
      case 'E': quarter = 4; break;
      case 'W': quarter = 5; break;
      default: quarter = 100; break;
    }
    if (quarter != 100) {
      letterAlone = t.size() == 1;
      t.erase(0, 1);
    }
    if (!letterAlone) {
      if (!t.empty() && t.back() == 'E') {
        t.pop_back();
      } else if (!t.empty() && t.back() == 'W') {
        t.pop_back();
        ++quarter;
      } else {
        quarter = 100;
      }
    }
  }

  double v = 0.0;
  if (!letterAlone) {
    double d = 0, m = 0, s = 0;
    size_t i = 0;
    if (!ReadDmsField(t, i, d) || !ReadDmsField(t, i, m) || !ReadDmsField(t, i, s)) return false;
    if (m >= 60.0) {
      wrterri(kMsgMinutesTooLarge, false);
      return false;
    }
    if (s >= 60.0) {
      wrterri(kMsgSecondsTooLarge, false);
      return false;
    }
    v = (d + m / 60.0 + s / 3600.0) * kPi / 180.0;
  }
  if (negative) v = -v;

  if (bearing) {
    switch (quarter) {
      case 0: case 100: v = kHalfPi - v; break;
      case 1: v = kHalfPi + v; break;
      case 2: v = kOneHalfPi + v; break;
      case 3: v = kOneHalfPi - v; break;
      case 4: break;
      case 5: v = kPi - v; break;
      default: break;
    }
    v -= kHalfPi;
  } else if (relative && (type == kAngleBearing || type == kAngleAzimuthDms)) {
    v = -v;
  } else if (type == kAngleAzimuthDms) {
    v = kHalfPi - v;
  }
  if (normalise) angnorm2pi(v);
  value = v;
  return true;
}

bool Str2ParserAng(std::string& text, bool relative, double& value, bool& isExpression) {
  strcut(text, 81);
  const int32_t type = SavevarAngleType();
  double v = 0.0;
  const int32_t code = EvalAngleExpr(text, type, v, isExpression);
  bool ok;
  if (isExpression) {
    ok = code == 0;
  } else {
    ok = Str2Ang(text, relative, v);
  }
  if (!ok) return false;
  if (type == kAngleDecimalDegrees) v = v * kPi / 180.0;
  value = v;
  return true;
}

namespace {

int32_t SlopePrefix(int which, bool roofForm) { return (roofForm ? 5091 : 5095) + which; }

void SetPrefix(std::string& prefix, int prefixMax, int which, bool roofForm) {
  prefix = msg_get(SlopePrefix(which, roofForm));
  strcut(prefix, prefixMax);
}

bool Vertical(double t) { return !(std::fabs(t) < 1000.0); }

}  // namespace

void cvslopest(std::string& prefix, int prefixMax, std::string& value, bool roofForm, double angle, int valueMax) {
  SetPrefix(prefix, prefixMax, 0, roofForm);
  const int32_t unit = SavevarUnitSystem();
  const double t = std::tan(angle);
  if (unit >= 3 && unit != 4 && unit != 5) {
    value = AngleText(kAngleDecimalDegrees, true, true, angle);
  } else if (!Vertical(t)) {
    value = FormatGeneral15(RoundN(2, std::fabs(t) * 12.0)) + " / 12";
  } else {
    value = msg_get(kMsgSlopeVertical);
  }
  strcut(value, valueMax);
}

void cvslopeRatio(std::string& prefix, int prefixMax, std::string& value, bool roofForm, bool isSigned,
                  double angle, int valueMax) {
  SetPrefix(prefix, prefixMax, 1, roofForm);
  const double t = std::tan(angle);
  if (Vertical(t)) {
    value = msg_get(kMsgSlopeVertical);
  } else {
    value = FormatGeneral15(RoundN(2, std::fabs(t)));
    if (isSigned && t < 0.0 && RoundN(2, std::fabs(t)) != 0.0) value.insert(0, 1, '-');
  }
  strcut(value, valueMax);
}

void cvslopePercent(std::string& prefix, int prefixMax, std::string& value, bool roofForm, double angle,
                    int valueMax) {
  SetPrefix(prefix, prefixMax, 2, roofForm);
  const double t = std::tan(angle);
  value = Vertical(t) ? msg_get(kMsgSlopeVertical) : FormatGeneral15(RoundN(2, std::fabs(t) * 100.0)) + "%";
  strcut(value, valueMax);
}

void strcat_pitch(std::string& dest, int max, bool isSigned, double angle) {
  std::string prefix, value;
  cvslopest(prefix, 254, value, false, angle, kShortMax);
  strappend(dest, max, prefix);
  strappend(dest, max, value);
  cvslopeRatio(prefix, 254, value, false, isSigned, angle, kShortMax);
  strappend(dest, max, prefix);
  strappend(dest, max, value);
  cvslopePercent(prefix, 254, value, false, angle, kShortMax);
  strappend(dest, max, prefix);
  strappend(dest, max, value);
}

}  // namespace krvn
