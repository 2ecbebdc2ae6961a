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
// bound or lets an exception escape.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1 > 255 ? 255 : size - 1);
  double value = 0;
  bool isExpression = false;
  const int32_t angleType = data[0] & 3;
  if (data[0] & 4)
    (void)EvalAngleExpr(text, angleType, value, isExpression);
  else
    (void)EvalExpr(text, angleType, value, isExpression);
  return 0;
}
