// Controls bound to fields of a style record.
#include "dialogs/arch_style_controls.h"

#include <QtGui/QPainter>
#include <QtCore/QVariant>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/distances.h"
#include "platform/qt_text.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

// A whole decimal integer, blanks around it allowed.
bool ParseInteger(const std::string& text, int32_t& value) {
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// ---- distances ---------------------------------------------------------------------------------

TKVEditDistance::TKVEditDistance(QWidget* parent) : QLineEdit(parent) {}

void TKVEditDistance::Bind(FieldRef field) {
  field_ = std::move(field);
  if (field_.Bound()) SetValue(ReadField<double>(field_.record(), field_.offset));
}

void TKVEditDistance::SetValue(double value) {
  last_ = value;
  setText(Cp1252ToQString(tostr(value, false)));
  setModified(false);
}

double TKVEditDistance::GetValue() {
  double v = 0.0;
  if (!todis(QStringToCp1252(text()), v) || !std::isfinite(v)) {
    SetValue(last_);
    v = last_;
  } else {
    if (DoAbsolute) v = std::fabs(v);
    last_ = v;
  }
  if (field_.Bound()) WriteField<double>(field_.record(), field_.offset, v);
  return v;
}

void TKVEditDistance::Leave() {
  GetValue();
  const QString before = text();
  if (OnExit) OnExit(this);
  if (text() != before) GetValue();
}

void TKVEditDistance::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (isEnabled()) Leave();
}

// ---- integers ----------------------------------------------------------------------------------

TKVEditInteger::TKVEditInteger(QWidget* parent) : QLineEdit(parent) {}

int32_t TKVEditInteger::Clamp(int32_t v) const {
  if (!doRange_) return v;
  return v < min_ ? min_ : v > max_ ? max_ : v;
}

void TKVEditInteger::Bind(FieldRef field) {
  field_ = std::move(field);
  if (field_.Bound()) SetValue(ReadField<int32_t>(field_.record(), field_.offset));
}

void TKVEditInteger::SetValue(int32_t value) {
  last_ = Clamp(value);
  setText(QString::number(last_));
  setModified(false);
}

int32_t TKVEditInteger::GetValue() {
  int32_t v = 0;
  if (!ParseInteger(QStringToCp1252(text()), v)) v = last_;
  SetValue(v);
  if (field_.Bound()) WriteField<int32_t>(field_.record(), field_.offset, last_);
  return last_;
}

void TKVEditInteger::Leave() {
  GetValue();
  const QString before = text();
  if (OnExit) OnExit(this);
  if (text() != before) GetValue();
}

void TKVEditInteger::SetDoRange(bool on) {
  doRange_ = on;
  GetValue();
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

void TKVEditInteger::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (isEnabled()) Leave();
}

// ---- check boxes -------------------------------------------------------------------------------

TStyleCheckBox::TStyleCheckBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::clicked, this, [this](bool checked) {
    if (field_.Bound()) WriteField<uint8_t>(field_.record(), field_.offset, checked ? 1 : 0);
    if (OnClick) OnClick(this);
  });
}

void TStyleCheckBox::Bind(FieldRef field) {
  field_ = std::move(field);
  if (!field_.Bound()) return;
  const QSignalBlocker quiet(this);
  setChecked(ReadField<uint8_t>(field_.record(), field_.offset) != 0);
}

void TStyleCheckBox::Click() { click(); }

// ---- preview -----------------------------------------------------------------------------------

TStylePreview::TStylePreview(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

void TStylePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (OnPaint) OnPaint(painter, rect());
}

void SetTag(QWidget* control, int32_t tag) { control->setProperty("Tag", tag); }

int32_t Tag(const QObject* control) {
  const QVariant v = control->property("Tag");
  return v.isValid() ? v.toInt() : 0;
}

}  // namespace krvn
