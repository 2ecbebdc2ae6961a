// Group-code reading of ASCII DXF.
#include "exchange/dwg/dxf_group_reader.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <limits>

namespace krvn::dxf {

namespace {

std::string_view DxfGroupTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

namespace {

// A plain decimal read a byte at a time: the text may end anywhere.
bool PlainDecimal(std::string_view text, double& out) {
  return DxfPlainDecimal(
      text.data(), text.data() + text.size(),
      [](const char*& p, const char* end, uint64_t& digits) {
        for (unsigned d; p < end && (d = static_cast<unsigned>(*p - '0')) < 10; ++p) digits = digits * 10 + d;
      },
      out);
}

}  // namespace

bool DxfParseDouble(std::string_view text, double& out) {
  // Most values have nothing to trim.
  if (text.empty() || text.front() <= ' ' || text.back() <= ' ') text = DxfGroupTrim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  if (PlainDecimal(text, out)) return true;
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

namespace {

// The eight bytes of text from p as a word, the first the lowest; past the
// end of text zero bytes (no digit) stand in, so that nothing outside the
// value is read. Text is at least eight bytes long.
[[gnu::always_inline]] inline uint64_t DxfQuickWord(const char* p, const char* end) {
  uint64_t w = 0;
  const ptrdiff_t left = end - p;
  if (left >= 8) {
    std::memcpy(&w, p, 8);
  } else if (left > 0) {
    // The last eight bytes of the text, shifted so that p's byte is first.
    std::memcpy(&w, end - 8, 8);
    w >>= 8 * (8 - left);
  }
  return w;
}

// The digits of a run at p into acc, eight at a time; the end of the run.
[[gnu::always_inline]] inline const char* DxfQuickDigits(const char* p, const char* end, uint64_t& acc) {
  for (;;) {
    const int n = DxfDigitWord(DxfQuickWord(p, end), acc);
    p += n;
    if (n < 8) return p;
  }
}

}  // namespace

bool DxfParseDoubleQuick(std::string_view text, double& out) {
  // Blanks and a "+" are left to the full parsing, which trims them.
  if (text.empty() || text.front() <= ' ' || text.back() <= ' ' || text.front() == '+')
    return DxfParseDouble(text, out);
  // Short values ("0.0", "1.5") are few digits for the byte loop, as the
  // full parsing takes them.
  if (text.size() < 8) return PlainDecimal(text, out) || DxfParseDouble(text, out);
  // The grammar of PlainDecimal, its digits read eight at a time.
  const auto eights = [](const char*& p, const char* end, uint64_t& digits) { p = DxfQuickDigits(p, end, digits); };
  return DxfPlainDecimal(text.data(), text.data() + text.size(), eights, out) || DxfParseDouble(text, out);
}

bool DxfParseInt32Quick(std::string_view text, int32_t& out) {
  // A sign and up to nine digits always fit; anything else (blanks, "+",
  // a real's whole value, a range to judge) goes the full way.
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* first = p;
  int64_t v = 0;
  for (unsigned d; p < end && p - first < 10 && (d = static_cast<unsigned>(*p - '0')) < 10; ++p)
    v = v * 10 + static_cast<int64_t>(d);
  if (p != end || p == first || p - first > 9) return DxfParseInt32(text, out);
  out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

bool DxfParseInt(std::string_view text, int64_t& out) {
  text = DxfGroupTrim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  int64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  out = v;
  return true;
}

bool DxfGroupReader::ReadLine(std::string_view& out) {
  if (pos_ >= bytes_.size()) return false;
  const size_t end = bytes_.find('\n', pos_);
  const size_t stop = end == std::string_view::npos ? bytes_.size() : end;
  out = bytes_.substr(pos_, stop - pos_);
  if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
  pos_ = end == std::string_view::npos ? bytes_.size() : end + 1;
  ++line_;
  return true;
}

// The next group of checked bytes, comments skipped; false at the end or
// when the bytes end after a code line (the damage is recorded).
[[gnu::always_inline]] inline bool DxfGroupReader::ReadChecked(DxfGroup& group) {
  const char* const begin = bytes_.data();
  const size_t size = bytes_.size();
  for (;;) {
    if (pos_ >= size) return false;
    // The code line: its digits, between blanks, signs and zeros the open
    // has already judged; the line end is usually right after them.
    const char* p = begin + pos_;
    const char* end = begin + size;
    int32_t code = 0;
    // The common line, digits and its end, is read at once.
    if (int length; end - p >= 8 && (length = DxfShortCodeLine(p, code)) != 0) {
#if defined(__SSE2__)
      // And the common value, ended within sixteen bytes, by one comparison.
      if (const char* v = p + length; end - v >= 16) {
        if (const unsigned found = DxfNewlines16(v)) {
          const int at = std::countr_zero(found);
          const int32_t codeAt = line_ + 1;
          line_ += 2;
          pos_ = static_cast<size_t>(v - begin) + static_cast<size_t>(at) + 1;
          if (code == 999) continue;
          group = {code, std::string_view(v, static_cast<size_t>(at > 0 && v[at - 1] == '\r' ? at - 1 : at)), codeAt};
          return true;
        }
      }
#endif
      p += length - 1;
    } else {
      code = 0;
      while (p < end && (*p == ' ' || *p == '\t' || *p == '+')) ++p;
      for (unsigned d; p < end && (d = static_cast<unsigned>(*p - '0')) < 10; ++p)
        if (code < 100000) code = code * 10 + static_cast<int32_t>(d);
      // CR LF right after the digits is the common end.
      if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') ++p;
      else while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
      if (p < end && *p != '\n') p = DxfLineEnd(p, end);
    }
    const int32_t codeAt = ++line_;
    if (p >= end - 1) {
      pos_ = size;
      Fail(kMsgDxfGroupCut, codeAt);
      return false;
    }
    const char* v = ++p;
    p = DxfLineEnd(p, end);
    std::string_view value(v, static_cast<size_t>(p - v));
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    pos_ = p < end ? static_cast<size_t>(p - begin) + 1 : size;
    ++line_;
    if (code == 999) continue;
    group = {code, value, codeAt};
    return true;
  }
}

bool DxfGroupReader::NextChecked(DxfGroup& group) {
  if (!ReadChecked(last_)) return false;
  group = last_;
  return true;
}

bool DxfGroupReader::NextUpToZero(std::vector<DxfGroup>& groups) {
  if (!checked_ || unread_ || error_) {
    DxfGroup g;
    while (Next(g)) {
      if (g.code == 0) {
        Unread();
        return true;
      }
      groups.push_back(g);
    }
    return false;
  }
  // Each group is read into its place in the list; the "0" group that ends
  // the record stays as the one put back.
  for (;;) {
    DxfGroup& g = groups.emplace_back();
    if (!ReadChecked(g)) {
      groups.pop_back();
      return false;
    }
    if (g.code == 0) {
      last_ = g;
      groups.pop_back();
      unread_ = true;
      return true;
    }
  }
}

bool DxfGroupReader::Next(DxfGroup& group) {
  if (error_) return false;
  if (unread_) {
    unread_ = false;
    group = last_;
    return true;
  }
  if (checked_) return NextChecked(group);
  for (;;) {
    std::string_view codeLine;
    if (!ReadLine(codeLine)) return false;
    const int32_t codeAt = line_;
    int64_t code = 0;
    if (!DxfParseInt(codeLine, code) || code < 0 || code > 1071) {
      Fail(kMsgDxfCodeNotInteger, codeAt);
      return false;
    }
    std::string_view value;
    if (!ReadLine(value)) {
      Fail(kMsgDxfGroupCut, codeAt);
      return false;
    }
    if (code == 999) continue;  // comment
    last_ = {static_cast<int32_t>(code), value, codeAt};
    group = last_;
    return true;
  }
}

bool DxfParseInt32(std::string_view text, int32_t& out) {
  int64_t v = 0;
  if (!DxfParseInt(text, v)) {
    // Some writers put integers as reals ("1.0"); accept whole values.
    double d = 0;
    if (DxfParseDouble(text, d) && d == std::floor(d) && std::fabs(d) <= 2147483647.0) {
      out = static_cast<int32_t>(d);
      return true;
    }
    return false;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

double DxfGroupReader::DoubleQuick(const DxfGroup& group) {
  double v = 0;
  if (!DxfParseDoubleQuick(group.value, v)) Fail(kMsgDxfBadNumber, group.line + 1);
  return v;
}

int32_t DxfGroupReader::IntQuick(const DxfGroup& group) {
  int32_t v = 0;
  if (!DxfParseInt32Quick(group.value, v)) {
    Fail(kMsgDxfBadNumber, group.line + 1);
    return 0;
  }
  return v;
}

namespace {

constexpr std::string_view kDxfBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

enum class DxfBinaryType { kString, kDouble, kInt16, kInt32, kInt64, kBool, kChunk };

DxfBinaryType DxfBinaryTypeOf(int32_t code) {
  if ((code >= 310 && code <= 319) || code == 1004) return DxfBinaryType::kChunk;
  if (code >= 290 && code <= 299) return DxfBinaryType::kBool;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
    return DxfBinaryType::kInt16;
  if ((code >= 90 && code <= 99) || (code >= 420 && code <= 459) || code == 1071) return DxfBinaryType::kInt32;
  if (code >= 160 && code <= 169) return DxfBinaryType::kInt64;
  if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
      (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
    return DxfBinaryType::kDouble;
  return DxfBinaryType::kString;
}

// The release named after $ACADVER within the first kilobyte picks the
// width of the group codes, as every reader of the form finds it.
bool DxfBinaryOneByteCodes(std::string_view bytes) {
  const size_t at = bytes.substr(0, 1024).find("$ACADVER");
  if (at == std::string_view::npos) return true;
  size_t start = at + 10;
  if (start < bytes.size() && bytes[start] != 'A') ++start;
  if (start + 6 > bytes.size()) return true;
  return bytes.substr(start, 6) <= "AC1009";
}

}  // namespace

bool DxfIsBinary(std::string_view bytes) { return bytes.substr(0, kDxfBinarySentinel.size()) == kDxfBinarySentinel; }

bool DxfBinaryToText(std::string_view bytes, std::string& text, DxfError& error) {
  text.clear();
  error = {};
  if (!DxfIsBinary(bytes)) return false;
  const bool oneByte = DxfBinaryOneByteCodes(bytes);
  // The text is about twice the binary size; reserving it once spares the
  // copies of growing.
  text.reserve(bytes.size() * 2 + 64);
  size_t i = kDxfBinarySentinel.size();
  int32_t line = 1;
  auto cut = [&] {
    error = {kMsgDxfGroupCut, line};
    return true;
  };
  auto fits = [&](size_t n) { return n <= bytes.size() && i <= bytes.size() - n; };
  char buf[64];
  while (i < bytes.size()) {
    int32_t code = 0;
    if (oneByte) {
      code = static_cast<unsigned char>(bytes[i]);
      ++i;
      if (code == 255) {
        if (!fits(2)) return cut();
        code = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        i += 2;
      }
    } else {
      if (!fits(2)) return cut();
      code = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
      i += 2;
    }
    std::snprintf(buf, sizeof buf, "%d\n", code);
    text += buf;
    switch (DxfBinaryTypeOf(code)) {
      case DxfBinaryType::kChunk: {
        if (!fits(1)) return cut();
        const size_t n = static_cast<unsigned char>(bytes[i]);
        ++i;
        if (!fits(n)) return cut();
        static const char kHex[] = "0123456789ABCDEF";
        for (size_t k = 0; k < n; ++k) {
          const auto b = static_cast<unsigned char>(bytes[i + k]);
          text += kHex[b >> 4];
          text += kHex[b & 15];
        }
        i += n;
        break;
      }
      case DxfBinaryType::kBool:
        if (!fits(1)) return cut();
        text += static_cast<unsigned char>(bytes[i]) ? '1' : '0';
        ++i;
        break;
      case DxfBinaryType::kInt16: {
        if (!fits(2)) return cut();
        int16_t v;
        std::memcpy(&v, bytes.data() + i, 2);
        i += 2;
        std::snprintf(buf, sizeof buf, "%d", v);
        text += buf;
        break;
      }
      case DxfBinaryType::kInt32: {
        if (!fits(4)) return cut();
        int32_t v;
        std::memcpy(&v, bytes.data() + i, 4);
        i += 4;
        std::snprintf(buf, sizeof buf, "%d", v);
        text += buf;
        break;
      }
      case DxfBinaryType::kInt64: {
        if (!fits(8)) return cut();
        int64_t v;
        std::memcpy(&v, bytes.data() + i, 8);
        i += 8;
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        text += buf;
        break;
      }
      case DxfBinaryType::kDouble: {
        if (!fits(8)) return cut();
        double v;
        std::memcpy(&v, bytes.data() + i, 8);
        i += 8;
        // Seventeen digits give the same double back; a value that is no
        // number stays in the text for the reader to refuse.
        std::snprintf(buf, sizeof buf, "%.17g", v);
        text += buf;
        break;
      }
      case DxfBinaryType::kString: {
        const size_t end = bytes.find('\0', i);
        if (end == std::string_view::npos) return cut();
        std::string_view v = bytes.substr(i, end - i);
        // A line end inside a value would split the group on reading.
        for (const char c : v) text += c == '\n' || c == '\r' ? ' ' : c;
        i = end + 1;
        break;
      }
    }
    text += '\n';
    line += 2;
  }
  return true;
}

}  // namespace krvn::dxf
