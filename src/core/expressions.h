// Typed expressions: a distance or angle text that begins with "?" or "=" is
// evaluated as arithmetic in the current display unit, with unit marks,
// functions, twenty registers and bracketed distance literals.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"

namespace krvn {

// The last point the pick state accepted, in drawing units; the expression
// values X, Y and Z read it. The command state machine writes it.
extern point LastPickedPoint;

// Error codes of EvalExpr; each writes its message on the error line once.
enum : int32_t {
  kExprOk = 0,
  kExprSyntax = 1,            // message 2166
  kExprOpenExpected = 3,      // 2147
  kExprCloseExpected = 4,     // 2148
  kExprUndefined = 5,         // 2149: tangent or direction undefined
  kExprLogArgument = 6,       // 2150
  kExprSqrtArgument = 7,      // 2151
  kExprNegativeBase = 8,      // 2152
  kExprSeparatorExpected = 9, // 2153
  kExprDivisionByZero = 10,   // 2154
  kExprNoDms = 11,            // 2168: degrees-minutes-seconds in an angle type without them
};

// Evaluates text when its first character is "?" or "=" (isExpression set);
// otherwise nothing is evaluated, value is 0 and the result 0. On an error
// the text comes back with "$" where the evaluation stopped. Not re-entrant.
int32_t EvalExpr(std::string& text, int32_t angleType, double& value, bool& isExpression);
// The same for typed angles: in decimal degrees (angle type 3) numbers are
// degrees and the degree mark leaves them so; the angle parser converts the
// whole value to radians once.
int32_t EvalAngleExpr(std::string& text, int32_t angleType, double& value, bool& isExpression);

// An expression ("?" or "=" first) or a typed distance. The text comes back
// with the marker of an expression error. isExpression tells which it was.
bool Str2ParserDis(std::string& text, double& value, bool& isExpression);

}  // namespace krvn
