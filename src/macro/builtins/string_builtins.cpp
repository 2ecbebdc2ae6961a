// The macro language's string operations and its conversions between
// numbers and text. A string variable comes with its room (B - A); every
// result written back is cut to that room and to the built-in's own limit,
// so no built-in writes past the variable the compiler laid out. A check
// that fails ends the macro with its error and leaves the variable as it was.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/angles.h"
#include "core/distances.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "core/text_helpers.h"
#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/builtin_operands.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/opcodes.h"

namespace krvn {

namespace {
namespace evm_strings {

constexpr int32_t kErrStrSubRoom = 1446;
constexpr int32_t kErrStrDelRange = 1447;
constexpr int32_t kErrStrInsRange = 1449;
constexpr int32_t kErrStrAssignRoom = 1450;
constexpr int32_t kErrStrNullRoom = 1454;
// The limits of the number texts.
constexpr int32_t kNumberText = 81;
constexpr int32_t kUnitText = 255;

using namespace evm_operands;
std::string ReadStr(const EvmStringArg& s) { return evm_rdstr(s.address, 255); }
void StoreStr(const EvmStringArg& s, const std::string& text, int32_t limit = 255) {
  EvmStoreString(s.address, text, s.capacity(), limit);
}

void OpStrcat(int32_t&) {
  const EvmStringArg b = evm_popstrarg();
  const EvmStringArg a = evm_popstrarg();
  if (Failed()) return;
  StoreStr(a, ReadStr(a) + ReadStr(b));
}

void OpStrlen(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  evm_pushint(static_cast<int16_t>(ReadStr(s).size()));
}

void OpStrupcase(int32_t&) {
  const bool up = evm_popbool();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  std::string t = ReadStr(s);
  strupcase(t, 255, up);
  StoreStr(s, t);
}

void OpStrsub(int32_t&) {
  const EvmStringArg dst = evm_popstrarg();
  const int32_t count = evm_popint();
  const int32_t start = evm_popint();
  const EvmStringArg src = evm_popstrarg();
  if (Failed()) return;
  if (count > dst.capacity()) {
    evm_error(kErrStrSubRoom);
    return;
  }
  std::string out;
  strsub(ReadStr(src), start, count, out, 255);
  StoreStr(dst, out);
}

void OpStrDel(int32_t&) {
  const int32_t count = evm_popint();
  const int32_t start = evm_popint();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  std::string t = ReadStr(s);
  if (start + count - 1 > static_cast<int32_t>(t.size())) {
    evm_error(kErrStrDelRange);
    return;
  }
  if (start < 1 || count <= 0) return;
  t.erase(static_cast<size_t>(start - 1), static_cast<size_t>(count));
  StoreStr(s, t);
}

void OpStrIns(int32_t&) {
  const int32_t index = evm_popint();
  const EvmStringArg sub = evm_popstrarg();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  std::string t = ReadStr(s);
  const std::string u = ReadStr(sub);
  const int32_t length = static_cast<int32_t>(t.size());
  if (index > length || length + static_cast<int32_t>(u.size()) + 1 > s.capacity()) {
    evm_error(kErrStrInsRange);
    return;
  }
  t.insert(static_cast<size_t>(index < 1 ? 0 : index - 1), u);
  StoreStr(s, t);
}

void OpStrassign(int32_t&) {
  const EvmStringArg src = evm_popstrarg();
  const EvmStringArg dst = evm_popstrarg();
  if (Failed()) return;
  const std::string t = ReadStr(src);
  if (static_cast<int32_t>(t.size()) > dst.capacity()) {
    evm_error(kErrStrAssignRoom);
    return;
  }
  StoreStr(dst, t);
}

// Positions beyond either string's end count as different.
bool StrEqual(const std::string& a, const std::string& b, int32_t n) {
  if (n < 0) return a == b;
  if (n > static_cast<int32_t>(a.size()) || n > static_cast<int32_t>(b.size())) return false;
  return a.compare(0, static_cast<size_t>(n), b, 0, static_cast<size_t>(n)) == 0;
}

void OpStrequal(int32_t&) {
  const int32_t n = evm_popint();
  const EvmStringArg b = evm_popstrarg();
  const EvmStringArg a = evm_popstrarg();
  if (Failed()) return;
  evm_pushbool(StrEqual(ReadStr(a), ReadStr(b), n));
}

void OpStrpos(int32_t&) {
  const int32_t start = evm_popint();
  const EvmStringArg s = evm_popstrarg();
  const EvmStringArg sub = evm_popstrarg();
  if (Failed()) return;
  const std::string text = ReadStr(s);
  const std::string needle = ReadStr(sub);
  const int32_t from = start < 1 ? 1 : start;
  int32_t at = 0;
  if (!needle.empty() && from <= static_cast<int32_t>(text.size())) {
    const size_t found = text.find(needle, static_cast<size_t>(from - 1));
    if (found != std::string::npos) at = static_cast<int32_t>(found) + 1;
  }
  evm_pushint(static_cast<int16_t>(at));
}

void OpStrpad(int32_t&) {
  const char c = static_cast<char>(evm_popbyte());
  const int32_t n = evm_popint();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  std::string t = ReadStr(s);
  strpad(t, 255, n, c);
  StoreStr(s, t);
}

void OpStrinc(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  std::string t = ReadStr(s);
  strinc(t);
  StoreStr(s, t);
}

void BuiltinStrnull(int32_t&) {
  const EvmStringArg dst = evm_popstrarg();
  const EvmStringArg ignored = evm_popstrarg();
  if (Failed()) return;
  ReadStr(ignored);
  if (dst.capacity() < 0) {
    evm_error(kErrStrNullRoom);
    return;
  }
  StoreStr(dst, "");
}

void OpUpcase(int32_t&) {
  const uint8_t c = evm_popbyte();
  evm_pushbyte(c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c);
}
void OpLocase(int32_t&) {
  const uint8_t c = evm_popbyte();
  evm_pushbyte(c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c);
}
void OpIsupper(int32_t&) {
  const uint8_t c = evm_popbyte();
  evm_pushbool(c >= 'A' && c <= 'Z');
}
void OpIslower(int32_t&) {
  const uint8_t c = evm_popbyte();
  evm_pushbool(c >= 'a' && c <= 'z');
}

// ---- numbers to text ----

void OpCvintst(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int32_t i = evm_popint();
  if (Failed()) return;
  StoreStr(s, cvintst(i), kNumberText);
}

void BuiltinCvlntst(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const int32_t i = evm_poplong();
  if (Failed()) return;
  std::string t;
  cvlntst(i, t, kNumberText);
  StoreStr(s, t, kNumberText);
}

void OpCvrllst(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const double r = evm_popreal();
  if (Failed()) return;
  std::string t;
  cvrllst(r, t, kNumberText);
  StoreStr(s, t, kNumberText);
}

void OpCvdisst(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const double d = evm_popreal();
  if (Failed()) return;
  std::string t;
  cvdisst(d, t, kUnitText);
  StoreStr(s, t, kUnitText);
}

void OpCvangst(int32_t&) {
  const EvmStringArg s = evm_popstrarg();
  const double a = evm_popreal();
  if (Failed()) return;
  std::string t;
  cvangst(a, t, kUnitText);
  StoreStr(s, t, kUnitText);
}

// ---- text to numbers ----

std::string NumberWord(const EvmStringArg& s) { return evm_rdstr(s.address, kNumberText); }

void OpCvstint(int32_t&) {
  const int32_t target = evm_poplong();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  int32_t v = 0;
  const bool ok = !strtoint(NumberWord(s), v) && v >= INT16_MIN && v <= INT16_MAX;  // strtoint answers true for "not a number"
  if (ok) evm_wrint(target, static_cast<int16_t>(v));
  if (!Failed()) evm_pushbool(ok);
}

void BuiltinCvstlnt(int32_t&) {
  const int32_t target = evm_poplong();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  int32_t v = 0;
  const bool ok = !strtoint(NumberWord(s), v);
  if (ok) evm_wrlong(target, v);
  if (!Failed()) evm_pushbool(ok);
}

void OpCvstrll(int32_t&) {
  const int32_t target = evm_poplong();
  const EvmStringArg s = evm_popstrarg();
  if (Failed()) return;
  double v = 0;
  const bool ok = !strtorl(NumberWord(s), v);  // strtorl answers true for "not a number"
  if (ok) evm_wrreal(target, v);
  if (!Failed()) evm_pushbool(ok);
}

// A real as a long: values beyond the long range give 0, as the image's
// single conversions do for values beyond the single range.
int32_t ToLong(double v) {
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
  return static_cast<int32_t>(v);
}

void BuiltinRound(int32_t&) {
  const double r = evm_popreal();
  if (Failed()) return;
  evm_pushlong(ToLong(std::nearbyint(r)));  // halves to even in the default rounding mode
}

void BuiltinTrunc(int32_t&) {
  const double r = evm_popreal();
  if (Failed()) return;
  evm_pushlong(ToLong(std::trunc(r)));
}

}  // namespace evm_strings
}  // namespace

void RegisterStringBuiltins() {
  using namespace evm_strings;
  RegisterEvmEntries({
      {kEvmOpcodeTable, 100, &OpStrcat},
      {kEvmOpcodeTable, 101, &OpStrlen},
      {kEvmOpcodeTable, 102, &OpStrupcase},
      {kEvmOpcodeTable, 103, &OpStrsub},
      {kEvmOpcodeTable, 104, &OpStrDel},
      {kEvmOpcodeTable, 105, &OpStrIns},
      {kEvmOpcodeTable, 106, &OpStrassign},
      {kEvmOpcodeTable, 107, &OpStrequal},
      {kEvmOpcodeTable, 108, &OpStrpos},
      {kEvmOpcodeTable, 109, &OpStrpad},
      {kEvmOpcodeTable, 110, &OpStrinc},
      {kEvmOpcodeTable, 111, &OpCvintst},
      {kEvmOpcodeTable, 112, &OpCvdisst},
      {kEvmOpcodeTable, 113, &OpCvrllst},
      {kEvmOpcodeTable, 114, &OpCvangst},
      {kEvmOpcodeTable, 122, &OpUpcase},
      {kEvmOpcodeTable, 123, &OpLocase},
      {kEvmOpcodeTable, 124, &OpIsupper},
      {kEvmOpcodeTable, 125, &OpIslower},
      {kEvmOpcodeTable, 200, &OpCvstint},
      {kEvmOpcodeTable, 201, &OpCvstrll},
      {1, 48, &BuiltinStrnull},
      {1, 120, &BuiltinRound},
      {1, 121, &BuiltinTrunc},
      {1, 122, &BuiltinCvlntst},
      {1, 123, &BuiltinCvstlnt},
  });
}

}  // namespace krvn
