// The group reader's reals: every value the import reads is the value the
// full conversion of the C++ library gives, to the last bit, whichever way
// the reader takes to it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "exchange/dwg/dxf_group_reader.h"

namespace krvn::dxf {
namespace {

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// What the library's conversion makes of the text, after the reader's own
// trimming and leading "+" (which the library refuses).
bool Reference(std::string text, double& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

void ExpectSame(std::string_view text) {
  double want = 0, got = 0;
  const bool wantOk = Reference(std::string(text), want);
  const bool gotOk = DxfParseDouble(text, got);
  ASSERT_EQ(gotOk, wantOk) << "\"" << text << "\"";
  if (wantOk) {
    EXPECT_EQ(Bits(got), Bits(want)) << "\"" << text << "\"";
  }
}

TEST(DxfGroupNumbersTest, RealsAreTheLibrarysToTheLastBit) {
  // Plain decimals as writers put them, their edges (15 and 16 digits,
  // signs, a lone dot, zeros), and the forms only the full conversion reads.
  for (const char* text :
       {"0", "0.0", "-0.0", "1", "-1", "+2.5", "0.1", "0.3", "3.141592653589793", "2.718281828459045",
        "123456789012345", "1234567890123456", "12345678.9012345", "1234567890.12345678", "0.000000000000001",
        "0.0000000000000001", "-99999.999999", "4000.000000", "5.", ".5", "-.25", ".", "-", "", " 7.25 ", "\t-3.5\r",
        "1e5", "1.5E-3", "-2.0e+10", "1e400", "nan", "inf", "1.2.3", "12a", "--1", "0x10", "1,5",
        "000000000000000000001.5", "0.1000000000000000055511151231257827"})
    ExpectSame(text);
}

TEST(DxfGroupNumbersTest, RandomDecimalsAgreeWithTheLibrary) {
  std::mt19937_64 rng(184);
  std::uniform_int_distribution<int> places(0, 17), whole(0, 12);
  char buf[64];
  for (int i = 0; i < 200000; ++i) {
    const int w = whole(rng), p = places(rng);
    std::string s = (rng() & 1) ? "-" : "";
    for (int k = 0; k < w; ++k) s += static_cast<char>('0' + rng() % 10);
    if (w == 0) s += '0';
    if (p > 0) {
      s += '.';
      for (int k = 0; k < p; ++k) s += static_cast<char>('0' + rng() % 10);
    }
    ExpectSame(s);
    // And as the writers' own formatting puts doubles.
    const double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 60) - 50);
    std::snprintf(buf, sizeof buf, "%.6f", (rng() & 1) ? -v : v);
    ExpectSame(buf);
    if (HasFailure()) return;
  }
}

// A value cut from longer bytes ends at its own end though digits follow,
// and a byte of any value at any place of a number ends its digits there.
TEST(DxfGroupNumbersTest, DigitWordsEndWhereTheValueAndItsDigitsEnd) {
  const std::string bytes = "-1234567890123.45678901234567890";
  for (size_t from = 0; from < bytes.size(); ++from)
    for (size_t n = 0; from + n <= bytes.size(); ++n) ExpectSame(std::string_view(bytes).substr(from, n));
  for (const std::string base : {"12345678.90123456", "1.234567890123"})
    for (size_t at = 0; at < base.size(); ++at)
      for (int b = 1; b < 256; ++b) {
        std::string text = base;
        text[at] = static_cast<char>(b);
        ExpectSame(text);
      }
}

// The word-at-a-time scans stop where a byte-by-byte one does, for every
// byte value (the neighbours of the digits and of the line end, bytes above
// 127) at every place of a word and at the end of the bytes.
TEST(DxfGroupNumbersTest, WordScansStopWhereByteScansDo) {
  std::mt19937_64 rng(7);
  const char alphabet[] = {'0', '5', '9', '/', ':', '.', '\n', '\r', '\x0b', '\x09', '\xfa', '\xff', '\x8a', '\x3a', 'a'};
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    const size_t n = rng() % 40;
    bytes.clear();
    for (size_t k = 0; k < n; ++k)
      bytes += rng() % 3 ? static_cast<char>('0' + rng() % 10) : alphabet[rng() % sizeof alphabet];
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    for (const char* p = begin; p <= end; ++p) {
      const char* digits = p;
      while (digits < end && *digits >= '0' && *digits <= '9') ++digits;
      const char* line = p;
      while (line < end && *line != '\n') ++line;
      ASSERT_EQ(DxfSkipDigits(p, end), digits) << bytes << " from " << (p - begin);
      ASSERT_EQ(DxfLineEnd(p, end), line) << bytes << " from " << (p - begin);
    }
  }
  // Every byte value after seven digits, so that it is the word's last.
  for (int b = 0; b < 256; ++b) {
    const std::string text = std::string("1234567") + static_cast<char>(b) + "89";
    const bool digit = b >= '0' && b <= '9';
    EXPECT_EQ(DxfSkipDigits(text.data(), text.data() + text.size()) - text.data(), digit ? 10 : 7) << b;
    EXPECT_EQ(DxfLineEnd(text.data(), text.data() + text.size()) - text.data(), b == '\n' ? 7 : 10) << b;
  }
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// The quick paths the records' numbers take give what the full parsing
// gives, bit for bit, and refuse what it refuses: every form of number,
// blanks, signs, exponents, damage, at every length around the word of
// eight digits, and every byte value at every place of a number.
void ExpectQuickSame(std::string_view text) {
  double full = 0, quick = 0;
  const bool fullOk = DxfParseDouble(text, full);
  ASSERT_EQ(DxfParseDoubleQuick(text, quick), fullOk) << "\"" << text << "\"";
  if (fullOk) {
    ASSERT_EQ(Bits(quick), Bits(full)) << "\"" << text << "\"";
  }
  int32_t fullInt = 0, quickInt = 0;
  const bool fullIntOk = DxfParseInt32(text, fullInt);
  ASSERT_EQ(DxfParseInt32Quick(text, quickInt), fullIntOk) << "\"" << text << "\"";
  if (fullIntOk) {
    ASSERT_EQ(quickInt, fullInt) << "\"" << text << "\"";
  }
  // The paths for a value inside the file's bytes, whatever follows it
  // there (a line end, digits, nothing readable): what they take is what
  // the full parsing gives.
  for (const std::string_view after : {"\r\n10\r\n", "\n", "12345678", ".5", "", "\xff-"}) {
    // Eight bytes before it or fewer, sixteen after it or fewer.
    for (const std::string_view before : {"1", "10\r\n1234", "10\r\n12345678"}) {
    const std::string bytes = std::string(before) + std::string(text) + std::string(after) + "xxxxxxxxxxxxxxxx";
    const size_t from = before.size();
    const std::string_view inside = std::string_view(bytes).substr(from, text.size());
    for (const size_t readable : {bytes.size(), from + text.size() + 8, from + text.size() + 7}) {
      const std::string_view within = std::string_view(bytes).substr(0, readable);
      double inBytes = 0;
      if (DxfParseDoubleInBytes(inside, within, inBytes)) {
        ASSERT_TRUE(fullOk) << "\"" << text << "\"";
        ASSERT_EQ(Bits(inBytes), Bits(full)) << "\"" << text << "\"";
        ASSERT_GE(readable, from + text.size() + 8) << "\"" << text << "\"";
      }
      int32_t inBytesInt = 0;
      if (DxfParseInt32InBytes(inside, within, inBytesInt)) {
        ASSERT_TRUE(fullIntOk) << "\"" << text << "\"";
        ASSERT_EQ(inBytesInt, fullInt) << "\"" << text << "\"";
      }
    }
    }
  }
  // A value elsewhere is never read as one of the bytes.
  double elsewhere = 0;
  ASSERT_FALSE(DxfParseDoubleInBytes(text, "0123456789012345678901234567890123456789", elsewhere));
}

TEST(DxfGroupNumbersTest, QuickPathsAgreeWithTheFullParsing) {
  for (const char* text :
       {"0", "-0", "00000000", "-00000000.0", "1234.000000", "-3996.000000", "12345678", "123456789", "1234567890",
        "-123456789", "-2147483648", "2147483647", "2147483648", "99999999999999999999", "123456789012345",
        "1234567890123456", "12345678.9012345", "1234567.89012345", "0.000000000000001", "0.0000000000000001",
        "+1234.000000", " 1234.000000", "1234.000000 ", "1234.000000\r", "\t-12.50000", "1234.000000x",
        "1234..00000", "12345678.", ".12345678", "-.12345678", "-12345678", "--12345678", "-+1234567", "+-1234567",
        "1.5e+0010", "1.000000E5", "12345678e1", "nan12345", "infinity", "0x123456", "1,000000", "1 000 000",
        "123456\n78", "12345.\r\n", "1e400", "1.0", "2.000000", "-7.0", "7.5", "", "-", ".", "+", " ", "\r"})
    ExpectQuickSame(text);
  // Every length from a digit run longer than two words down to nothing,
  // with and without a sign and a fraction, cut at either end.
  const std::string digits = "-98765432109876543210.01234567890123456789";
  for (size_t from = 0; from < digits.size(); ++from)
    for (size_t n = 0; from + n <= digits.size(); ++n) ExpectQuickSame(std::string_view(digits).substr(from, n));
  for (const std::string base : {"1234.000000", "-12345678", "98765432.1", "123456789012.3"})
    for (size_t at = 0; at < base.size(); ++at)
      for (int b = 1; b < 256; ++b) {
        std::string text = base;
        text[at] = static_cast<char>(b);
        ExpectQuickSame(text);
      }
  std::mt19937_64 rng(2026);
  char buf[64];
  for (int i = 0; i < 100000; ++i) {
    const double v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 70) - 60);
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 12), (rng() & 1) ? -v : v);
    ExpectQuickSame(buf);
    std::snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(rng()));
    ExpectQuickSame(buf);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// The quick reading of a code line takes exactly the lines of digits and a
// line end that a byte-wise reading takes, with the same code and length,
// and leaves every other line (blanks, signs, five digits, a lone CR, bytes
// above 127) to that reading.
TEST(DxfGroupNumbersTest, ShortCodeLinesAreReadAsByteByByte) {
  auto reference = [](const char* p, int32_t& code) {
    int n = 0;
    int32_t v = 0;
    while (n < 8 && p[n] >= '0' && p[n] <= '9') v = v * 10 + (p[n++] - '0');
    if (n == 0 || n > 4) return 0;
    code = v;
    if (n + 1 < 8 && p[n] == '\r' && p[n + 1] == '\n') return n + 2;
    if (p[n] == '\n') return n + 1;
    return 0;
  };
  const char alphabet[] = {'0', '1', '7', '9', '\r', '\n', ' ', '\t', '+', '-', '/', ':', '\x8d', '\x8a', 'A'};
  std::mt19937_64 rng(99);
  for (int i = 0; i < 300000; ++i) {
    char line[8];
    for (char& c : line) c = rng() % 3 ? static_cast<char>('0' + rng() % 10) : alphabet[rng() % sizeof alphabet];
    // Often the common forms themselves: some digits, then CR LF or LF.
    if (rng() % 2) {
      const int n = static_cast<int>(rng() % 6);
      for (int k = 0; k < n; ++k) line[k] = static_cast<char>('0' + rng() % 10);
      if (rng() % 2) line[n] = '\r', line[n + 1] = '\n';
      else line[n] = '\n';
    }
    int32_t want = -1, got = -1;
    const int wantLength = reference(line, want);
    ASSERT_EQ(DxfShortCodeLine(line, got), wantLength) << std::string(line, 8);
    if (wantLength) {
      ASSERT_EQ(got, want) << std::string(line, 8);
    }
  }
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// A value line read at once as a plain number is exactly a line of that
// form (a "-" at most, digits, one "." among them for a real, nine digits
// at most for an integer, then CR LF or LF within sixteen bytes), and every
// such number is one the full parsing takes; any other line is left to the
// byte-wise judgement.
TEST(DxfGroupNumbersTest, PlainNumberLinesAreTheFormsTheParsingTakes) {
  auto plain = [](std::string_view line, bool integer) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '-') line.remove_prefix(1);
    int digits = 0, dots = 0;
    for (const char c : line) {
      if (c >= '0' && c <= '9') ++digits;
      else if (c == '.' && !integer) ++dots;
      else return false;
    }
    return digits > 0 && dots <= 1 && (!integer || digits <= 9);
  };
  const char alphabet[] = {'0', '7', '9', '-', '.', '\r', '\n', ' ', '\t', '+', 'e', '/', ':', '\xff', '\xb0'};
  std::mt19937_64 rng(1071);
  for (int i = 0; i < 400000; ++i) {
    const size_t n = 14 + rng() % 20;
    std::string bytes;
    for (size_t k = 0; k < n; ++k)
      bytes += rng() % 2 ? static_cast<char>('0' + rng() % 10) : alphabet[rng() % sizeof alphabet];
    // Often a number as writers put it, then its line end.
    if (rng() % 2) {
      std::string number = (rng() % 3 == 0 ? "-" : "") + std::to_string(rng() % 100000);
      if (rng() % 2) number += "." + std::to_string(rng() % 1000000);
      bytes.replace(0, number.size(), number);
      bytes.insert(number.size(), rng() % 2 ? "\r\n" : "\n");
    }
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    const size_t lf = bytes.find('\n');
    for (const bool integer : {false, true}) {
      const int at = DxfPlainNumberLine(p, end, integer);
      const bool want = bytes.size() >= 16 && lf < 16 && plain(std::string_view(bytes).substr(0, lf), integer);
      ASSERT_EQ(at, want ? static_cast<int>(lf) : 0) << bytes << (integer ? " integer" : " real");
      if (at) {
        const std::string_view line(p, static_cast<size_t>(at));
        double d = 0;
        int32_t v = 0;
        ASSERT_TRUE(integer ? DxfParseInt32(line, v) : DxfParseDouble(line, d)) << bytes;
      }
    }
  }
}

}  // namespace
}  // namespace krvn::dxf
