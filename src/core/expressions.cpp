#include "core/expressions.h"

#include <cmath>
#include <numbers>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/short_strings.h"

namespace krvn {

point LastPickedPoint{0.0, 0.0, 0.0};

namespace {

constexpr int kMaxText = 81;
constexpr int kRegisters = 25;
constexpr int kUserRegisters = 20;
constexpr int kMaxIdentifier = 78;
constexpr int32_t kMsgKeywords1 = 2143;
constexpr int32_t kMsgKeywords2 = 2144;
constexpr int32_t kMsgKeywords3 = 2145;
constexpr int32_t kMsgMarks = 2167;

enum Token : int {
  tNumber = 1,
  tError = 2,
  tEnd = 3,
  tSeparator = 4,
  tPlus = 5,
  tMinus = 6,
  tTimes = 7,
  tDivide = 8,
  tPower = 9,
  tOpen = 10,
  tClose = 11,
  tAbs = 12,
  tAngle = 13,
  tSin = 14,
  tCos = 15,
  tTan = 16,
  tLn = 17,
  tExp = 18,
  tSqr = 19,
  tSqrt = 20,
  tPi = 21,
  tRegister = 22,
  tAssign = 23,
  tInt = 24,
  tFrac = 25,
  tLog = 26,
  tPointX = 27,
  tPointY = 28,
  tPointZ = 29,
  tZBase = 30,
  tZHeight = 31,
  tRegister23 = 32,
  tRegister24 = 33,
  tBracketOpen = 34,
  tBracketClose = 35,
};

int32_t ErrorMessage(int32_t code) {
  switch (code) {
    case kExprSyntax: return 2166;
    case kExprOpenExpected: return 2147;
    case kExprCloseExpected: return 2148;
    case kExprUndefined: return 2149;
    case kExprLogArgument: return 2150;
    case kExprSqrtArgument: return 2151;
    case kExprNegativeBase: return 2152;
    case kExprSeparatorExpected: return 2153;
    case kExprDivisionByZero: return 2154;
    case kExprNoDms: return 2168;
    default: return 0;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Evaluator {
  std::string text;
  size_t pos = 0;       // next character to read
  size_t tokStart = 0;  // where the current token began
  int token = tEnd;
  double number = 0.0;
  int reg = 0;
  int32_t error = 0;
  int32_t angleType = 0;
  // The angle parser's decimal degrees: numbers are degrees already, and the
  // parser turns the whole value into radians once.
  bool degreesUnit = false;
  int bracketDepth = 0;
  double regs[kRegisters] = {};
  std::string keywords;
  char degreeMark = 0, feetMark = 0, inchMark = 0;
  int32_t unit = 0;
  double unitFactor = 1.0;

  void Fail(int32_t code) {
    if (error != 0) return;
    error = code;
    wrterri(ErrorMessage(code), false);
  }

  char At(size_t i) const { return i < text.size() ? text[i] : '\0'; }

  double ReadDigits(int* count = nullptr) {
    double v = 0.0;
    int n = 0;
    while (IsDigit(At(pos))) {
      v = v * 10.0 + (text[pos] - '0');
      ++pos;
      ++n;
    }
    if (count) *count = n;
    return v;
  }

  void ReadNumber() {
    const char sep = SystemDecimalSeparator();
    const double whole = ReadDigits();
    double frac = 0.0, s = 0.0;
    if (At(pos) == sep) {
      ++pos;
      int n = 0;
      s = ReadDigits(&n);
      frac = n > 0 ? s / std::pow(10.0, n) : 0.0;
    }
    double v = whole + frac;
    const char e0 = At(pos);
    if ((e0 == 'E' || e0 == 'e') &&
        (IsDigit(At(pos + 1)) || ((At(pos + 1) == '+' || At(pos + 1) == '-') && IsDigit(At(pos + 2))))) {
      ++pos;
      bool negative = false;
      if (At(pos) == '+' || At(pos) == '-') negative = text[pos++] == '-';
      double n = ReadDigits();
      if (negative) n = -n;
      n = std::fmax(-20.0, std::fmin(20.0, n));
      v *= std::pow(10.0, n);
    }
    const bool degreeNext = degreeMark != 0 && AnsiUpper(At(pos)) == AnsiUpper(degreeMark);
    if (At(pos) == sep) {
      // A second separator: degrees-minutes-seconds with the degree mark,
      // else metres.centimetres.millimetres.
      ++pos;
      const double e = ReadDigits();
      if (degreeMark != 0 && AnsiUpper(At(pos)) == AnsiUpper(degreeMark)) {
        ++pos;
        if (angleType == 0 || angleType == 1) {
          v = kPi * (whole + s / 60.0 + e / 3600.0) / 180.0;
        } else {
          Fail(kExprNoDms);
          v = 0.0;
        }
      } else {
        v += e / 1000.0;
      }
    } else if (degreeNext) {
      ++pos;
      switch (angleType) {
        case 0: case 1: v = kPi * (whole + s / 60.0) / 180.0; break;
        case 2: v = kPi * v / 180.0; break;
        case 3: if (!degreesUnit) v = kPi * v / 180.0; break;
        case 5: v = kPi * v / 200.0; break;
        case 4: break;
        default: v = 0.0; break;
      }
    } else if (feetMark != 0 && At(pos) == feetMark) {
      ++pos;
      double second = 0.0;
      if (IsDigit(At(pos)) || At(pos) == sep) {
        second = ReadDigits();
        if (At(pos) == sep) {
          ++pos;
          int n = 0;
          const double f = ReadDigits(&n);
          if (n > 0) second += f / std::pow(10.0, n);
        }
      }
      if (inchMark != 0 && At(pos) == inchMark) ++pos;
      v = (v * 384.0 + second * 32.0) / unitFactor;
    } else if (inchMark != 0 && At(pos) == inchMark) {
      ++pos;
      v = v * 32.0 / unitFactor;
    }
    number = v;
  }

  // A distance literal inside brackets, in feet-and-inch notation, read by
  // the typed-distance parser.
  void ReadLiteral() {
    const char sep = SystemDecimalSeparator();
    std::string col;
    bool feet = false, inches = false, fraction = false;
    int seps = 0;
    size_t runStart = 0;
    size_t inchStart = std::string::npos;  // the whole inches, when a blank closed them
    bool inRun = false;
    for (; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (IsDigit(c)) {
        if (!inRun) runStart = col.size();
        inRun = true;
        col += c;
        continue;
      }
      inRun = false;
      if (c == ' ') {
        // The display form writes a blank between whole inches and their
        // fraction (6 1/2"): there it separates two fields.
        if (!col.empty() && IsDigit(col.back()) && FractionFollows(pos)) {
          col += '.';
          inchStart = runStart;
          inches = true;
        }
        continue;
      }
      if (c == sep) {
        col += '.';
        ++seps;
      } else if (c == '\'') {
        col += '.';
        feet = true;
      } else if (c == '-') {
        if (feet && !col.empty() && col.back() == '.') {
          // Right after the feet mark (the display form 5'-6 1/2"): the
          // mark already separated feet and inches, and no inches were
          // typed yet.
          continue;
        }
        // Inches end here; without feet they are inches of zero feet.
        col += '.';
        inches = true;
        if (!feet) {
          col.insert(runStart, "0.");
          feet = true;
        }
      } else if (c == '/') {
        // The digits before the "/" are the numerator: the feet and inch
        // fields that were not typed count as zero in front of it.
        col += '.';
        fraction = true;
        if (inchStart != std::string::npos) {
          // Whole inches were typed before a blank: only feet are missing.
          if (!feet) col.insert(inchStart, "0.");
        } else {
          std::string zeros;
          if (!feet) zeros += "0.";
          if (!inches) zeros += "0.";
          col.insert(runStart, zeros);
        }
        feet = inches = true;
      } else if (c == '"') {
        inches = true;
        if (fraction && !feet) {
          col.insert(0, "0.");
          feet = true;
        }
      } else {
        break;
      }
    }
    int32_t letterUnit = -1;
    const char u0 = AnsiUpper(At(pos)), u1 = AnsiUpper(At(pos + 1));
    if (u0 == 'M' && u1 == 'M') {
      letterUnit = kUnitMillimetres;
      pos += 2;
    } else if (u0 == 'C' && u1 == 'M') {
      letterUnit = kUnitCentimetres;
      pos += 2;
    } else if (u0 == 'M') {
      letterUnit = kUnitMetres;
      ++pos;
    }
    int32_t literalUnit;
    if ((feet && inches) || seps > 1) {
      literalUnit = kUnitFeetInchFraction;
    } else if (feet) {
      // Feet alone end with the feet mark's "."; digits after the mark
      // without an inch mark are read as inches.
      if (!col.empty() && col.back() == '.') {
        col.pop_back();
        literalUnit = kUnitDecimalFeet;
      } else {
        literalUnit = kUnitFeetInchFraction;
      }
    } else if (inches) {
      literalUnit = fraction ? kUnitInchFraction : kUnitDecimalInch;
    } else {
      literalUnit = letterUnit >= 0 ? letterUnit : unit;
    }
    double v = 0.0;
    if (!todis_unit(col, literalUnit, v)) v = 0.0;
    number = v / unitFactor;
  }

  // From a blank at i: digits and then "/" follow (blanks between skipped).
  bool FractionFollows(size_t i) const {
    while (At(i) == ' ') ++i;
    if (!IsDigit(At(i))) return false;
    while (IsDigit(At(i))) ++i;
    while (At(i) == ' ') ++i;
    return At(i) == '/';
  }

  void Next() {
    while (At(pos) == ' ') ++pos;
    tokStart = pos;
    if (pos >= text.size()) {
      token = tEnd;
      return;
    }
    const char c = text[pos];
    const char sep = SystemDecimalSeparator();
    if (IsDigit(c) || c == sep) {
      if (bracketDepth > 0) ReadLiteral();
      else ReadNumber();
      token = tNumber;
      return;
    }
    if (IsLetter(c)) {
      std::string ident;
      while (IsLetter(At(pos))) ident += AnsiUpper(text[pos++]);
      if (static_cast<int>(ident.size()) >= kMaxIdentifier) {
        token = tError;
        return;
      }
      if (ident == "V") {
        int n = 0;
        const double r = ReadDigits(&n);
        if (n == 0 || r >= kUserRegisters) {
          token = tError;
          return;
        }
        reg = static_cast<int>(r);
        token = tRegister;
        return;
      }
      token = LookUpKeyword(ident);
      return;
    }
    ++pos;
    switch (c) {
      case '(': token = tOpen; return;
      case ')': token = tClose; return;
      case '*': token = tTimes; return;
      case '+': token = tPlus; return;
      case '-': token = tMinus; return;
      case '/': case ':': token = tDivide; return;
      case '=': token = tAssign; return;
      case '[': token = tBracketOpen; return;
      case ']': token = tBracketClose; return;
      case '^': token = tPower; return;
      case ',': token = SystemThousandsSeparator() == ',' ? tSeparator : tError; return;
      case '.': token = SystemThousandsSeparator() == '.' ? tSeparator : tError; return;
      default: token = tError; return;
    }
  }

  int LookUpKeyword(const std::string& ident) const {
    if (keywords.empty()) return tError;
    const char delim = keywords[0];
    const std::string pattern = " " + ident + delim;
    const size_t at = keywords.find(pattern);
    if (at == std::string::npos) return tError;
    int n = 0;
    for (size_t i = 0; i < at; ++i)
      if (keywords[i] == delim) ++n;
    return n;
  }

  double Expression() {
    double v = Term();
    while (error == 0 && (token == tPlus || token == tMinus)) {
      const int op = token;
      Next();
      const double t = Term();
      if (error != 0) return 0.0;
      v = op == tPlus ? v + t : v - t;
    }
    return error != 0 ? 0.0 : v;
  }

  double Term() {
    double v = Power();
    while (error == 0 && (token == tTimes || token == tDivide)) {
      const int op = token;
      Next();
      const double t = Power();
      if (error != 0) return 0.0;
      if (op == tTimes) {
        v *= t;
      } else if (std::fabs(t) <= 1e-6) {
        Fail(kExprDivisionByZero);
        return 0.0;
      } else {
        v /= t;
      }
    }
    return error != 0 ? 0.0 : v;
  }

  double Power() {
    double v = Factor();
    while (error == 0 && token == tPower) {
      Next();
      const double e = Factor();
      if (error != 0) return 0.0;
      if (v > 0.0) {
        v = std::pow(v, e);
      } else if (v == 0.0) {
        v = 0.0;
      } else {
        Fail(kExprNegativeBase);
        return 0.0;
      }
    }
    return error != 0 ? 0.0 : v;
  }

  // "(" expression ")" after a function name.
  double Argument() {
    if (!Take(tOpen, kExprOpenExpected)) return 0.0;
    const double a = Expression();
    if (error != 0 || !Take(tClose, kExprCloseExpected)) return 0.0;
    return a;
  }

  // The token the grammar needs next, or the error.
  bool Expect(int wanted, int32_t code) {
    if (token == wanted) return true;
    Fail(code);
    return false;
  }
  bool Take(int wanted, int32_t code) {
    if (!Expect(wanted, code)) return false;
    Next();
    return true;
  }

  double Factor() {
    double sign = 1.0;
    if (token == tMinus) {
      sign = -1.0;
      Next();
    } else if (token == tPlus) {
      Next();
    }
    double v = 0.0;
    const int t = token;
    switch (t) {
      case tNumber:
        v = number;
        Next();
        break;
      case tRegister: {
        const int r = reg;
        Next();
        if (token == tAssign) {
          Next();
          v = Expression();
          if (error != 0) return 0.0;
          regs[r] = v;
        } else {
          v = regs[r];
        }
        break;
      }
      case tOpen:
        Next();
        v = Expression();
        if (error != 0 || !Take(tClose, kExprCloseExpected)) return 0.0;
        break;
      case tBracketOpen:
        ++bracketDepth;
        Next();
        v = Expression();
        if (error != 0 || !Expect(tBracketClose, kExprCloseExpected)) return 0.0;
        --bracketDepth;
        Next();
        break;
      case tAngle: {
        Next();
        if (!Take(tOpen, kExprOpenExpected)) return 0.0;
        const double a = Expression();
        if (error != 0 || !Take(tSeparator, kExprSeparatorExpected)) return 0.0;
        const double b = Expression();
        if (error != 0 || !Take(tClose, kExprCloseExpected)) return 0.0;
        if (a != 0.0 && b != 0.0) {
          v = std::atan2(a, b);
          if (v < 0.0) v += 2.0 * kPi;
        } else if (a == 0.0 && b != 0.0) {
          v = b > 0.0 ? 0.0 : kPi;
        } else if (b == 0.0 && a != 0.0) {
          v = a > 0.0 ? kPi / 2.0 : 1.5 * kPi;
        } else {
          Fail(kExprUndefined);
          return 0.0;
        }
        break;
      }
      case tAbs: case tSin: case tCos: case tTan: case tLn: case tExp: case tSqr: case tSqrt:
      case tInt: case tFrac: case tLog: {
        Next();
        const double a = Argument();
        if (error != 0) return 0.0;
        v = ApplyFunction(t, a);
        if (error != 0) return 0.0;
        break;
      }
      case tPi:
        v = kPi;
        Next();
        break;
      case tPointX: case tPointY: case tPointZ: case tZBase: case tZHeight: case tRegister23: case tRegister24:
        v = PresetValue(t) / unitFactor;
        Next();
        break;
      default:
        Fail(kExprSyntax);
        return 0.0;
    }
    return sign * v;
  }

  double PresetValue(int t) const {
    switch (t) {
      case tPointX: return LastPickedPoint.x;
      case tPointY: return LastPickedPoint.y;
      case tPointZ: return LastPickedPoint.z;
      case tZBase: return SavevarZBase();
      case tZHeight: return SavevarZHeight();
      case tRegister23: return regs[23];
      case tRegister24: return regs[24];
      default: return 0.0;
    }
  }

  double ApplyFunction(int t, double a) {
    switch (t) {
      case tAbs: return std::fabs(a);
      case tSin: return std::sin(a);
      case tCos: return std::cos(a);
      case tTan:
        if (std::fabs(std::cos(a)) <= 1e-6) {
          Fail(kExprUndefined);
          return 0.0;
        }
        return std::tan(a);
      case tLn:
      case tLog:
        // Logarithms of zero and negative numbers have no value; the base-10
        // logarithm is refused like the natural one.
        if (!(a > 1e-12)) {
          Fail(kExprLogArgument);
          return 0.0;
        }
        return t == tLn ? std::log(a) : std::log10(a);
      case tExp: return std::exp(a);
      case tSqr: return a * a;
      case tSqrt:
        if (a < 0.0) {
          Fail(kExprSqrtArgument);
          return 0.0;
        }
        return std::sqrt(a);
      case tInt: return std::trunc(a);
      case tFrac: return a - std::trunc(a);
      default: return 0.0;
    }
  }
};

}  // namespace

namespace {

int32_t Evaluate(std::string& text, int32_t angleType, bool degreesUnit, double& value, bool& isExpression) {
  value = 0.0;
  isExpression = false;
  if (text.empty() || (text[0] != '?' && text[0] != '=')) return 0;
  strcut(text, kMaxText);
  isExpression = true;
  const char first = text[0];

  Evaluator ev;
  ev.text = text;
  ev.text[0] = ' ';
  ev.angleType = angleType;
  ev.degreesUnit = degreesUnit && angleType == 3;
  ev.unit = SavevarUnitSystem();
  ev.unitFactor = UnitFactor(ev.unit);
  ev.keywords = msg_get(kMsgKeywords1) + msg_get(kMsgKeywords2) + msg_get(kMsgKeywords3);
  strcut(ev.keywords, 241);
  const std::string marks = msg_get(kMsgMarks);
  ev.degreeMark = marks.size() > 0 ? marks[0] : 0;
  ev.feetMark = marks.size() > 1 ? marks[1] : 0;
  ev.inchMark = marks.size() > 2 ? marks[2] : 0;

  ev.Next();
  double v = ev.Expression();
  if (ev.token != tEnd && ev.error == 0) ev.Fail(kExprSyntax);
  if (ev.error != 0) {
    v = 0.0;
    ev.text.insert(std::min(ev.tokStart, ev.text.size()), 1, '$');
  }
  ev.text[0] = first;
  text = ev.text;
  value = v;
  return ev.error;
}

}  // namespace

int32_t EvalExpr(std::string& text, int32_t angleType, double& value, bool& isExpression) {
  return Evaluate(text, angleType, false, value, isExpression);
}

int32_t EvalAngleExpr(std::string& text, int32_t angleType, double& value, bool& isExpression) {
  return Evaluate(text, angleType, true, value, isExpression);
}

bool Str2ParserDis(std::string& text, double& value, bool& isExpression) {
  strcut(text, 81);
  double v = 0.0;
  const int32_t code = EvalExpr(text, SavevarAngleType(), v, isExpression);
  if (!isExpression) return todis(text, value);
  if (code != 0) return false;
  const int32_t unit = SavevarUnitSystem();
  value = unit >= 0 && unit <= 10 ? v * UnitFactor(unit) : v;
  return true;
}

}  // namespace krvn
