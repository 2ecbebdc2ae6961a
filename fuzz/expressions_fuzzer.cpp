// Typed expressions ("?" or "=" followed by a formula) in number and angle
// fields.
//
// Input: byte 0 the angle type (modulo 4) and, in bit 2, whether the field
// takes an angle; then the typed text, cut to the 255 characters a field
// holds.
// Seeds: formulas as users type them, written by hand: no program file
// holds them.
//
// Checks: evaluation never crashes, overflows a buffer, recurses without
// bound or lets an exception escape; and it keeps what it promises: a text
// that starts with neither "?" nor "=" is no expression (value 0, result 0,
// the text as it was); an expression either gives a finite value with the
// text as it was, or one of the listed errors with value 0 and the text
// with one "$" where the evaluation stopped; the same text evaluates the
// same again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/expressions.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    const char* const formulas[] = {"=2*(3+4)", "?sin(30)+cos(60)", "=1'6\"+2'", "=sqrt(2)^2", "?100/3", "=-(-5)"};
    int n = 0;
    for (const char* f : formulas) Seed("formula-" + std::to_string(n++) + ".bin", std::string(1, '\3') + f);
    Seed("angle.bin", std::string(1, '\7') + "=45+45");
  });
  return 0;
}

namespace {

bool ListedError(int32_t r) { return r == 1 || (r >= 3 && r <= 11); }

// The text is the original with one "$" put in.
bool MarkedOnce(const std::string& original, const std::string& text) {
  if (text.size() != original.size() + 1) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '$' && text.substr(0, i) + text.substr(i + 1) == original) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const std::string typed(reinterpret_cast<const char*>(data) + 1, size - 1 > 255 ? 255 : size - 1);
  const int32_t angleType = data[0] & 3;
  const bool angle = (data[0] & 4) != 0;
  const auto eval = [&](std::string& text, double& value, bool& isExpression) {
    return angle ? EvalAngleExpr(text, angleType, value, isExpression)
                 : EvalExpr(text, angleType, value, isExpression);
  };
  std::string text = typed;
  double value = -1;
  bool isExpression = false;
  const int32_t result = eval(text, value, isExpression);
  const bool typedExpression = !typed.empty() && (typed[0] == '?' || typed[0] == '=');
  Check(isExpression == typedExpression, "an expression is told by its first character");
  if (!typedExpression) {
    Check(result == 0 && value == 0 && text == typed, "a text that is no expression was evaluated");
    return 0;
  }
  if (result == 0) {
    Check(std::isfinite(value), "an expression gave a value that is no number");
    Check(text == typed, "an expression without an error changed its text");
  } else {
    Check(ListedError(result), "an expression failed with an error no one lists");
    Check(value == 0, "an expression in error gave a value");
    Check(MarkedOnce(typed, text), "an expression in error is not marked once where it stopped");
  }
  std::string again = typed;
  double second = -1;
  bool secondIs = false;
  Check(eval(again, second, secondIs) == result && again == text &&
            (second == value || (std::isnan(second) && std::isnan(value))),
        "the same expression evaluated again gave another result");
  return 0;
}
