// Group-code reading of ASCII DXF.
#include "exchange/dwg/dxf_group_reader.h"

#include <charconv>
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

bool DxfParseDouble(std::string_view text, double& out) {
  // Most values have nothing to trim.
  if (text.empty() || text.front() <= ' ' || text.back() <= ' ') text = DxfGroupTrim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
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

bool DxfGroupReader::NextChecked(DxfGroup& group) {
  const char* const begin = bytes_.data();
  const size_t size = bytes_.size();
  for (;;) {
    if (pos_ >= size) return false;
    // The code line: its digits, between blanks, signs and zeros the open
    // has already judged; the line end is usually right after them.
    const char* p = begin + pos_;
    const char* end = begin + size;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '+')) ++p;
    int32_t code = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
      if (code < 100000) code = code * 10 + (*p - '0');
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
    if (p < end && *p != '\n') {
      const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
      p = nl ? static_cast<const char*>(nl) : end;
    }
    const int32_t codeAt = ++line_;
    if (p >= end - 1) {
      pos_ = size;
      Fail(kMsgDxfGroupCut, codeAt);
      return false;
    }
    // The value line. Values are mostly short numbers: stepping over their
    // bytes costs less than a library search per line.
    const char* v = ++p;
    while (p < end && *p != '\n') ++p;
    std::string_view value(v, static_cast<size_t>(p - v));
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    pos_ = p < end ? static_cast<size_t>(p - begin) + 1 : size;
    ++line_;
    if (code == 999) continue;
    last_ = {code, value, codeAt};
    group = last_;
    return true;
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

double DxfGroupReader::Double(const DxfGroup& group) {
  double v = 0;
  if (!DxfParseDouble(group.value, v)) Fail(kMsgDxfBadNumber, group.line + 1);
  return v;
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

int32_t DxfGroupReader::Int(const DxfGroup& group) {
  int32_t v = 0;
  if (!DxfParseInt32(group.value, v)) {
    Fail(kMsgDxfBadNumber, group.line + 1);
    return 0;
  }
  return v;
}

}  // namespace krvn::dxf
