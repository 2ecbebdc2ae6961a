// Group-code reading of ASCII DXF.
#include "exchange/dwg/dxf_group_reader.h"

#include <charconv>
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
  text = DxfGroupTrim(text);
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

bool DxfGroupReader::Next(DxfGroup& group) {
  if (error_) return false;
  if (unread_) {
    unread_ = false;
    group = last_;
    return true;
  }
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

int32_t DxfGroupReader::Int(const DxfGroup& group) {
  int64_t v = 0;
  if (!DxfParseInt(group.value, v)) {
    // Some writers put integers as reals ("1.0"); accept whole values.
    double d = 0;
    if (DxfParseDouble(group.value, d) && d == std::floor(d) && std::fabs(d) <= 2147483647.0) return static_cast<int32_t>(d);
    Fail(kMsgDxfBadNumber, group.line + 1);
    return 0;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    Fail(kMsgDxfBadNumber, group.line + 1);
    return 0;
  }
  return static_cast<int32_t>(v);
}

}  // namespace krvn::dxf
