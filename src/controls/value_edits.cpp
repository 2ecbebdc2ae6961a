// The value edit controls over the exported converters.
#include "core/expressions.h"
#include "controls/value_edits.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/export_registry.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

using ParseDis = bool (*)(const uint8_t*, double*, bool*);
using ParseReal = bool (*)(const uint8_t*, int32_t, double*, uint8_t*);
using ParseAng = bool (*)(const uint8_t*, bool, double*, bool*);
using ParseInt = bool (*)(const uint8_t*, int32_t, int32_t*, uint8_t*);
using FormatDis = void (*)(double, uint8_t*, int32_t, bool);
using FormatReal = void (*)(double, uint8_t*, int32_t);
using FormatAng = void (*)(double, uint8_t*, int32_t, bool, bool);

constexpr int kParseChars = 80;
constexpr int kFormatChars = 255;

// A converter of the registry, or the box that says it is missing.
template <typename F>
F Converter(const char* name) {
  F f = FindExportAs<F>(name);
  if (!f) platform::ShowMessageDialog(MissingApiText(name), platform::kMtInformation, platform::kMbOK);
  return f;
}

struct ShortIn {
  uint8_t bytes[kParseChars + 1];
  explicit ShortIn(const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), kParseChars);
    bytes[0] = static_cast<uint8_t>(n);
    std::memcpy(bytes + 1, text.data(), n);
  }
};

std::string ShortOut(const uint8_t* bytes) { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }

bool PlainInteger(const std::string& text, int32_t& value) {
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::string MissingApiText(const char* exportName) {
  return std::string("Unable to get \"") + exportName + "\" API within KORVANE";
}

// ---- the common base ---------------------------------------------------------------------------

TKVEditCommon::TKVEditCommon(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(kParseChars);
  setText("0");
}

std::string TKVEditCommon::ParseText() const {
  std::string t = platform::QStringToCp1252(text());
  if (t.size() > kParseChars) t.resize(kParseChars);
  return t;
}

void TKVEditCommon::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  DoExit();
}

// ---- the double family -------------------------------------------------------------------------

void TKVEditCommonDouble::BindValue(double* variable) {
  bound_.Bind(variable);
  if (variable) SetValue(*variable);
}

void TKVEditCommonDouble::BindValue(FieldRef field) {
  bound_.Bind(std::move(field));
  if (bound_.Bound()) SetValue(bound_.Get());
}

double TKVEditCommonDouble::ReadValue() {
  double v = 0.0;
  bool parsed = false;
  if (!Parse(ParseText(), v, parsed)) return 0.0;
  if (!parsed || !std::isfinite(v)) {
    v = last_;
    SetValue(v);
  }
  if (Absolute()) v = std::fabs(v);
  if (bound_.Bound()) bound_.Set(v);
  return v;
}

void TKVEditCommonDouble::ShowValue(double value) {
  std::string text;
  if (!Format(value, text)) return;
  last_ = value;
  setText(platform::Cp1252ToQString(text));
}

void TKVEditCommonDouble::DoExit() {
  if (!PerformOnExitMessage) return;
  const QString before = text();
  double v = GetValue();
  if (OnExit) OnExit(this);
  if (text() != before) v = GetValue();
  SetValue(v);
}

bool TKVEditDistance::Parse(const std::string& text, double& value, bool& parsed) {
  auto f = Converter<ParseDis>("Str2ParserDis");
  if (!f) return false;
  const ShortIn in(text);
  bool expression = false;
  parsed = f(in.bytes, &value, &expression);
  return true;
}

bool TKVEditDistance::Format(double value, std::string& text) {
  auto f = Converter<FormatDis>("tostr");
  if (!f) return false;
  uint8_t out[kFormatChars + 1] = {};
  f(value, out, kFormatChars, Roundit);
  text = ShortOut(out);
  return true;
}

bool TKVEditReal::Parse(const std::string& text, double& value, bool& parsed) {
  auto f = Converter<ParseReal>("Str2ParserReal");
  if (!f) return false;
  const ShortIn in(text);
  uint8_t expression = 0;
  parsed = f(in.bytes, maxLength(), &value, &expression);
  return true;
}

bool TKVEditReal::Format(double value, std::string& text) {
  auto f = Converter<FormatReal>("cvrllst");
  if (!f) return false;
  uint8_t out[kFormatChars + 1] = {};
  f(value, out, kFormatChars);
  text = ShortOut(out);
  return true;
}

void TKVEditAngle::SetRelative(bool on) {
  relative_ = on;
  SetValue(last_);
}

bool TKVEditAngle::Parse(const std::string& text, double& value, bool& parsed) {
  auto f = Converter<ParseAng>("Str2ParserAng");
  if (!f) return false;
  const ShortIn in(text);
  bool expression = false;
  parsed = f(in.bytes, relative_, &value, &expression);
  return true;
}

bool TKVEditAngle::Format(double value, std::string& text) {
  auto f = Converter<FormatAng>("ang2str");
  if (!f) return false;
  uint8_t out[kFormatChars + 1] = {};
  f(value, out, kFormatChars, relative_, Roundit);
  text = ShortOut(out);
  return true;
}

// ---- integers ----------------------------------------------------------------------------------

void TKVEditInteger::BindValue(int32_t* variable) {
  bound_.Bind(variable);
  if (variable) SetValue(*variable);
}

void TKVEditInteger::BindValue(FieldRef field) {
  bound_.Bind(std::move(field));
  if (bound_.Bound()) SetValue(bound_.Get());
}

int32_t TKVEditInteger::Clamp(int32_t value) {
  int32_t v = value;
  // The absolute value of the lowest integer does not exist; the highest
  // stands for it.
  if (DoAbsolute && v < 0) v = v == INT32_MIN ? INT32_MAX : -v;
  if (DoRange) {
    if (v < min_) v = min_;
    else if (v > max_) v = max_;
  }
  if (v != value) setText(QString::number(v));
  return v;
}

int32_t TKVEditInteger::GetValue() {
  const std::string t = ParseText();
  int32_t v = last_;
  bool ok = false;
  if (auto f = FindExportAs<ParseInt>("Str2ParserInteger")) {
    const ShortIn in(t);
    uint8_t expression = 0;
    int32_t parsed = 0;
    ok = f(in.bytes, maxLength(), &parsed, &expression);
    if (ok) v = parsed;
  } else {
    ok = PlainInteger(t, v);
  }
  if (!ok) {
    v = last_;
    setText(QString::number(v));
  }
  v = Clamp(v);
  if (bound_.Bound()) bound_.Set(v);
  return v;
}

void TKVEditInteger::SetValue(int32_t value) {
  const int32_t v = Clamp(value);
  setText(QString::number(v));
  last_ = v;
}

void TKVEditInteger::SetMinRange(int32_t v) {
  if (v >= max_) return;
  min_ = v;
  GetValue();
}

void TKVEditInteger::SetMaxRange(int32_t v) {
  if (v <= min_) return;
  max_ = v;
  GetValue();
}

void TKVEditInteger::DoExit() {
  if (!PerformOnExitMessage) return;
  GetValue();
  const QString before = text();
  if (OnExit) OnExit(this);
  if (text() != before) GetValue();
}

}  // namespace krvn
