// The bottom of the DXF reader: an ASCII DXF file as a sequence of groups,
// each a code line and a value line. Lines end with CR LF or LF. Numbers use
// "." as their decimal mark whatever the locale. A damage stops the reading
// with the number of the file line where it was found.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace krvn::dxf {

// Message numbers of the reader's reports.
inline constexpr int32_t kMsgDxfDwgRefused = 7485;
inline constexpr int32_t kMsgDxfBinaryRefused = 7486;
inline constexpr int32_t kMsgDxfDamagedAtLine = 7487;
inline constexpr int32_t kMsgDxfCodeNotInteger = 7488;
inline constexpr int32_t kMsgDxfBadNumber = 7489;
inline constexpr int32_t kMsgDxfGroupCut = 7490;
inline constexpr int32_t kMsgDxfSectionOpen = 7491;
inline constexpr int32_t kMsgDxfNotDxf = 7492;

struct DxfGroup {
  int32_t code = 0;
  std::string_view value;  // the value line without its line end
  int32_t line = 0;        // file line of the code, from 1
};

// The first damage found: a message number and the file line.
struct DxfError {
  int32_t message = 0;
  int32_t line = 0;
  explicit operator bool() const { return message != 0; }
};


#if defined(__SSE2__)
// A bit for each line end among the sixteen bytes at p, the first byte's
// lowest; sixteen bytes must be readable at p.
inline unsigned DxfNewlines16(const char* p) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('\n'))));
}
#endif

// The first line end at or after p, or end. Sixteen bytes are looked at a
// time while sixteen remain (where the machine compares sixteen at once),
// then eight while eight remain: values are mostly numbers of about ten
// bytes, for which a library search costs more than its call.
inline const char* DxfLineEnd(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  constexpr uint64_t kNewlines = 0x0a0a0a0a0a0a0a0aull;
#if defined(__SSE2__)
  // Sixteen bytes at a time by one comparison where the machine has it:
  // most value lines end within the first sixteen.
  while (end - p >= 16) {
    if (const unsigned found = DxfNewlines16(p)) return p + std::countr_zero(found);
    p += 16;
  }
#endif
  // The byte order of the word read is that of a little-endian machine.
  while (std::endian::native == std::endian::little && end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t x = w ^ kNewlines;
    // The lowest byte of x that is zero sets the lowest high bit here;
    // bits above it may be set falsely, those below never are.
    const uint64_t zero = (x - kOnes) & ~x & kHighs;
    if (zero) return p + (std::countr_zero(zero) >> 3);
    p += 8;
  }
  while (p < end && *p != '\n') ++p;
  return p;
}

// The first byte at or after p that is no ASCII digit, or end; eight bytes
// at a time while eight remain, as DxfLineEnd.
inline const char* DxfSkipDigits(const char* p, const char* end) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull, kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
  constexpr uint64_t kThrees = 0x3030303030303030ull, kSixes = 0x0606060606060606ull;
  while (std::endian::native == std::endian::little && end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // A digit's high nibble is 3 and its low one below 10: adding 6 to the
    // low nibble alone (no byte carries into the next) sets a high bit of
    // the sum only for a low nibble of 10 and more.
    const uint64_t other = ((w & kHighNibbles) ^ kThrees) | (((w & kLowNibbles) + kSixes) & kHighNibbles);
    if (other) return p + (std::countr_zero(other) >> 3);
    p += 8;
  }
  while (p < end && static_cast<unsigned>(*p - '0') < 10) ++p;
  return p;
}

// Number parsing of value lines, locale-independent; surrounding blanks are
// allowed, anything else after the number is not. Non-finite values fail.
bool DxfParseDouble(std::string_view text, double& out);
bool DxfParseInt(std::string_view text, int64_t& out);
// An integer group's value: a 32-bit integer, or a real of a whole value in
// that range.
bool DxfParseInt32(std::string_view text, int32_t& out);

// The run of ASCII digits that starts a word of eight bytes (its first
// byte the lowest), at most eight, added to acc as acc * 10^n + the run's
// value; n is returned (0 when the first byte is no digit). The digits are
// found and converted in the word at once (pairwise multiplies), not with
// one question and one multiply a digit.
inline int DxfDigitWord(uint64_t w, uint64_t& acc) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0ull, kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
  constexpr uint64_t kThrees = 0x3030303030303030ull, kSixes = 0x0606060606060606ull;
  static constexpr uint64_t kTens[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  // As DxfSkipDigits: the first byte that is no digit.
  const uint64_t other = ((w & kHighNibbles) ^ kThrees) | (((w & kLowNibbles) + kSixes) & kHighNibbles);
  const int n = other ? std::countr_zero(other) >> 3 : 8;
  if (n == 0) return 0;
  // The digits' values moved up to the word's top: the bytes after them
  // fall out, zeros (leading zero digits) come in below. No step carries
  // from one lane into the next: a lane holds at most 99, 9999, 99999999.
  uint64_t v = (w & kLowNibbles) << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
  acc = acc * kTens[n] + v;
  return n;
}

// What the first two bytes of a code line say when the first is a digit,
// by that digit and the second byte: a digit and its LF, a digit and a CR
// (its LF still to see), or two digits (the rest still to see), with the
// code so far; 0 for any other pair.
struct DxfCodeStarts {
  enum : uint16_t { kDigitLf = 1 << 8, kDigitCr = 2 << 8, kTwoDigits = 3 << 8 };
  uint16_t of[10 * 256] = {};
  constexpr DxfCodeStarts() {
    for (int d = 0; d < 10; ++d) {
      of[d * 256 + '\n'] = static_cast<uint16_t>(kDigitLf | d);
      of[d * 256 + '\r'] = static_cast<uint16_t>(kDigitCr | d);
      for (int e = 0; e < 10; ++e) of[d * 256 + '0' + e] = static_cast<uint16_t>(kTwoDigits | (d * 10 + e));
    }
  }
};
inline constexpr DxfCodeStarts kDxfCodeStarts;

// A code line of one to four digits right at p, ended by CR LF or LF: the
// code and the length of the line with its end, or 0 for a line of another
// form (blanks, a sign, five digits, another end), which is then left to
// the byte-wise reading. Eight bytes must be readable at p. The common
// lines of one or two digits are told by their first two bytes at once;
// the others are taken digit by digit.
inline int DxfShortCodeLine(const char* p, int32_t& code) {
  auto byte = [p](int i) { return static_cast<unsigned>(static_cast<unsigned char>(p[i])); };
  const unsigned first = byte(0) - '0';
  if (first > 9) return 0;
  const unsigned start = kDxfCodeStarts.of[first * 256 + byte(1)];
  const auto v = static_cast<int32_t>(start & 0xFF);
  switch (start & 0xFF00) {
    case DxfCodeStarts::kDigitLf:
      code = v;
      return 2;
    case DxfCodeStarts::kDigitCr:
      if (p[2] != '\n') return 0;
      code = v;
      return 3;
    case DxfCodeStarts::kTwoDigits:
      break;
    default:
      return 0;
  }
  int n = 2;
  int32_t value = v;
  if (const unsigned d2 = byte(2) - '0'; d2 <= 9) {
    value = value * 10 + static_cast<int32_t>(d2);
    n = 3;
    if (const unsigned d3 = byte(3) - '0'; d3 <= 9) {
      value = value * 10 + static_cast<int32_t>(d3);
      n = 4;
      if (byte(4) - '0' <= 9) return 0;
    }
  }
  int length;
  if (p[n] == '\r' && p[n + 1] == '\n') length = n + 2;
  else if (p[n] == '\n') length = n + 1;
  else return 0;
  code = value;
  return length;
}

// A value line at p that holds a plain number, found at once where sixteen
// bytes are readable and the line ends within them: a "-" at most, digits
// (one to nine for an integer, at least one for a real) with at most one
// "." among them for a real, then CR LF or LF. The place of its LF (from
// p), or 0 for any other line, which is then judged byte by byte. Every
// such number is one the full parsing takes.
inline int DxfPlainNumberLine(const char* p, const char* end, bool integer) {
#if defined(__SSE2__)
  if (end - p < 16) return 0;
  const unsigned ends = DxfNewlines16(p);
  if (ends == 0) return 0;
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const int at = std::countr_zero(ends);
  // Digits compared as signed bytes: those above 127 are below "0".
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)))));
  unsigned others = ((1u << at) - 1) & ~digits;
  int count = at;
  if (at > 0 && p[at - 1] == '\r') others &= ~(1u << (at - 1)), --count;
  if (p[0] == '-') others &= ~1u, --count;
  if (!integer && others != 0 && p[std::countr_zero(others)] == '.') others &= others - 1, --count;
  return others == 0 && count > 0 && (!integer || count <= 9) ? at : 0;
#else
  (void)p, (void)end, (void)integer;
  return 0;
#endif
}

// The same values as DxfParseDouble and DxfParseInt32 (the very same bits,
// and what one refuses the other refuses), reached sooner for the common
// form that has no blank, no "+" and no exponent: a real's digits are taken
// eight at a time. Any other form is handed to the functions above.
bool DxfParseDoubleQuick(std::string_view text, double& out);
bool DxfParseInt32Quick(std::string_view text, int32_t& out);

// The quick paths again for a value that lies in bytes with eight more
// bytes readable after it, as a group's value in the file's bytes: words
// are then read at any place of the value without being cut at its end, the
// bytes after the value being no digits of it. Only the plain forms (a "-"
// at most, digits, for a real one "." among them, at most 15 digits, nine
// for an integer) are taken; false leaves every other value, and one
// elsewhere, to the quick paths, which give these the same values.
[[gnu::always_inline]] inline void DxfDigitRun(const char*& p, const char* end, uint64_t& acc) {
  for (;;) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const int n = DxfDigitWord(w, acc);
    p += n;
    if (n < 8 || p >= end) return;
  }
}

[[gnu::always_inline]] inline bool DxfValueInBytes(std::string_view text, std::string_view bytes) {
  const auto at = reinterpret_cast<uintptr_t>(text.data()), from = reinterpret_cast<uintptr_t>(bytes.data());
  return std::endian::native == std::endian::little && !text.empty() && at >= from &&
         at - from + text.size() + 8 <= bytes.size();
}

// A plain decimal of at most 15 digits ("-12.5", "0.000001") over [p, end),
// its digit runs read by run(p, end, digits). Its digits as a whole number
// are exact in a double, and so is the power of ten that divides them, so
// the one division is rounded as the full conversion rounds: the same
// value, without its general machinery. More than 15 digits wrap the sum,
// but are refused.
template <class Run>
[[gnu::always_inline]] inline bool DxfPlainDecimal(const char* p, const char* const end, Run run, double& out) {
  static constexpr double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = p < end && *p == '-';
  p += negative;
  uint64_t digits = 0;
  const char* const first = p;
  run(p, end, digits);
  std::ptrdiff_t count = p - first, decimals = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    run(p, end, digits);
    decimals = p - fraction;
    count += decimals;
  }
  if (p != end || count == 0 || count > 15) return false;
  const double v = static_cast<double>(digits) / kTens[decimals];
  out = negative ? -v : v;
  return true;
}

[[gnu::always_inline]] inline bool DxfParseDoubleInBytes(std::string_view text, std::string_view bytes, double& out) {
  if (!DxfValueInBytes(text, bytes)) return false;
  return DxfPlainDecimal(text.data(), text.data() + text.size(), DxfDigitRun, out);
}

[[gnu::always_inline]] inline bool DxfParseInt32InBytes(std::string_view text, std::string_view bytes, int32_t& out) {
  if (!DxfValueInBytes(text, bytes)) return false;
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = *p == '-';
  p += negative;
  uint64_t digits = 0;
  const char* const first = p;
  DxfDigitRun(p, end, digits);
  if (p != end || p == first || p - first > 9) return false;
  const auto v = static_cast<int32_t>(digits);
  out = negative ? -v : v;
  return true;
}

// A binary DXF file (its sentinel, then each group as a code of one byte
// in R12 files or two bytes in later ones and a value in its type's
// encoding) as the same groups written as ASCII DXF lines: the reader then
// reads both forms alike. False for bytes that are no binary DXF; a file
// cut inside a group gives the groups before it and error holds the damage
// (kMsgDxfGroupCut, the line of the written text where it stops).
bool DxfIsBinary(std::string_view bytes);
bool DxfBinaryToText(std::string_view bytes, std::string& text, DxfError& error);

class DxfGroupReader {
 public:
  explicit DxfGroupReader(std::string_view bytes) : bytes_(bytes) {}

  // The next group; false at the end of the bytes or after a damage (see
  // error()). A file that ends after a code line is damaged.
  bool Next(DxfGroup& group);
  // Puts the group just read back, so that the next Next() returns it again.
  void Unread() { unread_ = true; }
  // Appends the groups up to the next "0" group, which is put back; false
  // when the bytes end first or after a damage, as Next().
  bool NextUpToZero(std::vector<DxfGroup>& groups);

  // Value conversions that record a damage at the group's line on failure.
  // The plain numbers of the file's bytes are read here; any other value
  // goes to a call of its own, so that these need no frame of their own.
  double Double(const DxfGroup& group) {
    if (double v; DxfParseDoubleInBytes(group.value, bytes_, v)) return v;
    return DoubleQuick(group);
  }
  int32_t Int(const DxfGroup& group) {
    if (int32_t v; DxfParseInt32InBytes(group.value, bytes_, v)) return v;
    return IntQuick(group);
  }

  const DxfError& error() const { return error_; }
  void Fail(int32_t message, int32_t line) {
    if (!error_) error_ = {message, line};
  }
  int32_t line() const { return line_; }
  // Where the next line starts; a reader made at a position reads on from
  // there, counting lines from the given one.
  size_t pos() const { return pos_; }
  DxfGroupReader(std::string_view bytes, size_t pos, int32_t line) : bytes_(bytes), pos_(pos), line_(line) {}
  // Forgets a damage so that reading can go on past a record that is skipped.
  void ClearError() { error_ = {}; }
  // For bytes whose code lines a checking pass has accepted: codes are then
  // read by their digits without being judged again.
  void SetChecked() { checked_ = true; }

 private:
  [[gnu::noinline]] double DoubleQuick(const DxfGroup& group);
  [[gnu::noinline]] int32_t IntQuick(const DxfGroup& group);
  bool ReadLine(std::string_view& out);
  bool NextChecked(DxfGroup& group);
  bool ReadChecked(DxfGroup& group);

  std::string_view bytes_;
  size_t pos_ = 0;
  int32_t line_ = 0;
  DxfGroup last_;
  bool unread_ = false;
  bool checked_ = false;
  DxfError error_;
};

}  // namespace krvn::dxf
