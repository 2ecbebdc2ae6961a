// The controls the wall, door and window style dialogs bind to fields of a
// style record: a distance edit, an integer edit and a check box. Style
// records are packed, so a control names its field by the record it lives
// in and the field's byte offset there, and copies values in and out; it
// never holds a pointer into the record. A preview panel that paints what
// its owner draws completes the set.
#pragma once

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

class QPainter;

namespace krvn {

using StyleNotify = std::function<void(QObject* sender)>;
// The bytes of the record a control is bound to; null while there is none.
using RecordBytes = std::function<uint8_t*()>;

template <typename T>
T ReadField(const uint8_t* record, size_t offset) {
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}
template <typename T>
void WriteField(uint8_t* record, size_t offset, T v) {
  std::memcpy(record + offset, &v, sizeof v);
}

// A field of a record: where it is, never a pointer to it.
struct FieldRef {
  RecordBytes record;
  size_t offset = 0;
  bool Bound() const { return record && record(); }
};

// Shows a distance; takes what was typed when it is left. Text that is no
// distance gives the last good value back.
class TKVEditDistance : public QLineEdit {
 public:
  explicit TKVEditDistance(QWidget* parent = nullptr);
  // Shows the bound double and remembers where it lives.
  void Bind(FieldRef field);
  void Unbind() { field_ = {}; }
  // Shows the value and remembers it as the last good one; the bound field
  // is written by the next GetValue.
  void SetValue(double value);
  double GetValue();
  // What leaving the edit does: the text becomes the value, then OnExit,
  // then the text again when OnExit changed it.
  void Leave();
  bool DoAbsolute = false;
  StyleNotify OnExit;

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  FieldRef field_;
  double last_ = 0.0;
};

class TKVEditInteger : public QLineEdit {
 public:
  explicit TKVEditInteger(QWidget* parent = nullptr);
  void Bind(FieldRef field);
  void Unbind() { field_ = {}; }
  void SetValue(int32_t value);
  // The typed integer, clamped to the range when DoRange; text that is no
  // integer gives the last good value back.
  int32_t GetValue();
  void Leave();
  void SetDoRange(bool on);
  // Each bound is taken only when it keeps below (above) the other.
  void SetMinRange(int32_t v);
  void SetMaxRange(int32_t v);
  int32_t MinRange() const { return min_; }
  int32_t MaxRange() const { return max_; }
  StyleNotify OnExit;

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int32_t Clamp(int32_t v) const;
  FieldRef field_;
  int32_t last_ = 0;
  bool doRange_ = false;
  int32_t min_ = 0;
  int32_t max_ = 0x7fffffff;
};

// A check box over a byte of the record. A click by the user writes the
// byte before OnClick runs; showing a value from code fires nothing.
class TStyleCheckBox : public QCheckBox {
 public:
  explicit TStyleCheckBox(QWidget* parent = nullptr);
  void Bind(FieldRef field);
  void Unbind() { field_ = {}; }
  // A click as the user makes it: toggled, stored, OnClick.
  void Click();
  StyleNotify OnClick;

 private:
  FieldRef field_;
};

// A panel its owner paints; the preview of a style.
class TStylePreview : public QWidget {
 public:
  explicit TStylePreview(QWidget* parent = nullptr);
  std::function<void(QPainter&, const QRect&)> OnPaint;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The Tag a control carries for the dependent-enabling walk.
void SetTag(QWidget* control, int32_t tag);
int32_t Tag(const QObject* control);

}  // namespace krvn
