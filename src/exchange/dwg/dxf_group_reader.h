// The bottom of the DXF reader: an ASCII DXF file as a sequence of groups,
// each a code line and a value line. Lines end with CR LF or LF. Numbers use
// "." as their decimal mark whatever the locale. A damage stops the reading
// with the number of the file line where it was found.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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


// The first line end at or after p, or end. Eight bytes are looked at a
// time while eight remain: values are mostly numbers of about ten bytes,
// for which a library search costs more than its call.
inline const char* DxfLineEnd(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  constexpr uint64_t kNewlines = 0x0a0a0a0a0a0a0a0aull;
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

// A code line of one to four digits right at p, ended by CR LF or LF: the
// code and the length of the line with its end, or 0 for a line of another
// form (blanks, a sign, five digits, another end), which is then left to
// the byte-wise reading. Eight bytes must be readable at p. The digits are
// taken one by one without a loop: no end of the bytes and no count to ask.
inline int DxfShortCodeLine(const char* p, int32_t& code) {
  auto digit = [p](int i) { return static_cast<unsigned>(static_cast<unsigned char>(p[i])) - '0'; };
  unsigned v = digit(0);
  if (v > 9) return 0;
  int n = 1;
  if (const unsigned d1 = digit(1); d1 <= 9) {
    v = v * 10 + d1;
    n = 2;
    if (const unsigned d2 = digit(2); d2 <= 9) {
      v = v * 10 + d2;
      n = 3;
      if (const unsigned d3 = digit(3); d3 <= 9) {
        v = v * 10 + d3;
        n = 4;
        if (digit(4) <= 9) return 0;
      }
    }
  }
  int length;
  if (p[n] == '\r' && p[n + 1] == '\n') length = n + 2;
  else if (p[n] == '\n') length = n + 1;
  else return 0;
  code = static_cast<int32_t>(v);
  return length;
}

// The same values as DxfParseDouble and DxfParseInt32 (the very same bits,
// and what one refuses the other refuses), reached sooner for the common
// form that has no blank, no "+" and no exponent: a real's digits are taken
// eight at a time. Any other form is handed to the functions above.
bool DxfParseDoubleQuick(std::string_view text, double& out);
bool DxfParseInt32Quick(std::string_view text, int32_t& out);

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
  double Double(const DxfGroup& group) {
    double v = 0;
    if (!DxfParseDoubleQuick(group.value, v)) Fail(kMsgDxfBadNumber, group.line + 1);
    return v;
  }
  int32_t Int(const DxfGroup& group);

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
