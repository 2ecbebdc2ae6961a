// The program's own edit controls for distances, reals, angles and
// integers. They never parse or format by themselves: each parse and each
// format calls the program's exported converter, looked up by name in the
// export registry at the moment of use (nothing is cached), so the same
// classes work in any module of the process. A missing converter is named
// in a message box. Text that does not parse gives the last shown value
// back; a bound variable, or a field of a packed record named by record and
// offset, follows every read.
#pragma once

#include <QtWidgets/QLineEdit>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "controls/field_ref.h"

namespace krvn {

// The box a control shows when its converter is not exported.
std::string MissingApiText(const char* exportName);

using ControlNotify = std::function<void(QObject* sender)>;

class TKVEditCommon : public QLineEdit {
  Q_OBJECT

 public:
  explicit TKVEditCommon(QWidget* parent = nullptr);
  // false: leaving the control neither reads the text nor fires OnExit.
  bool PerformOnExitMessage = true;
  ControlNotify OnExit;
  // What the control does when the focus leaves it.
  virtual void DoExit() = 0;
  void Leave() { DoExit(); }

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  // The text cut to the 80 characters a converter takes.
  std::string ParseText() const;
};

// Where a bound value lives: a caller's variable, or a field of a packed
// record (read and written by copy, never through a pointer into it).
template <typename T>
class ValueBinding {
 public:
  void Bind(T* variable) {
    variable_ = variable;
    field_ = {};
  }
  void Bind(FieldRef field) {
    variable_ = nullptr;
    field_ = std::move(field);
  }
  bool Bound() const { return variable_ || field_.Bound(); }
  T Get() const { return variable_ ? *variable_ : ReadField<T>(field_.record(), field_.offset); }
  void Set(T v) const {
    if (variable_) *variable_ = v;
    else if (field_.Bound()) WriteField<T>(field_.record(), field_.offset, v);
  }

 private:
  T* variable_ = nullptr;
  FieldRef field_;
};

class TKVEditCommonDouble : public TKVEditCommon {
  Q_OBJECT

 public:
  using TKVEditCommon::TKVEditCommon;
  // Binds (null unbinds) and shows the bound value.
  void BindValue(double* variable);
  void BindValue(FieldRef field);
  void Bind(FieldRef field) { BindValue(std::move(field)); }
  void Unbind() { bound_.Bind(static_cast<double*>(nullptr)); }
  virtual double GetValue() = 0;
  virtual void SetValue(double value) = 0;
  void DoExit() override;

 protected:
  // The parse through the converter: false when the converter is missing
  // (the box was shown), else parsed tells whether the text was a value.
  virtual bool Parse(const std::string& text, double& value, bool& parsed) = 0;
  virtual bool Format(double value, std::string& text) = 0;
  virtual bool Absolute() const { return false; }
  // GetValue of the family; SetValue likewise.
  double ReadValue();
  void ShowValue(double value);
  ValueBinding<double> bound_;
  double last_ = 0.0;
};

class TKVEditDistance : public TKVEditCommonDouble {
  Q_OBJECT

 public:
  explicit TKVEditDistance(QWidget* parent = nullptr) : TKVEditCommonDouble(parent) {}
  double GetValue() override { return ReadValue(); }
  void SetValue(double value) override { ShowValue(value); }
  bool DoAbsolute = false;
  bool Roundit = false;

 protected:
  bool Parse(const std::string& text, double& value, bool& parsed) override;
  bool Format(double value, std::string& text) override;
  bool Absolute() const override { return DoAbsolute; }
};

class TKVEditReal : public TKVEditCommonDouble {
  Q_OBJECT

 public:
  explicit TKVEditReal(QWidget* parent = nullptr) : TKVEditCommonDouble(parent) {}
  double GetValue() override { return ReadValue(); }
  void SetValue(double value) override { ShowValue(value); }
  bool DoAbsolute = false;

 protected:
  bool Parse(const std::string& text, double& value, bool& parsed) override;
  bool Format(double value, std::string& text) override;
  bool Absolute() const override { return DoAbsolute; }
};

class TKVEditAngle : public TKVEditCommonDouble {
  Q_OBJECT

 public:
  explicit TKVEditAngle(QWidget* parent = nullptr) : TKVEditCommonDouble(parent) {}
  double GetValue() override { return ReadValue(); }
  void SetValue(double value) override { ShowValue(value); }
  bool Relative() const { return relative_; }
  // Reformats the last shown angle in the new mode.
  void SetRelative(bool on);
  bool Roundit = false;

 protected:
  bool Parse(const std::string& text, double& value, bool& parsed) override;
  bool Format(double value, std::string& text) override;

 private:
  bool relative_ = false;
};

class TKVEditInteger : public TKVEditCommon {
  Q_OBJECT

 public:
  explicit TKVEditInteger(QWidget* parent = nullptr) : TKVEditCommon(parent) {}
  void BindValue(int32_t* variable);
  void BindValue(FieldRef field);
  void Bind(FieldRef field) { BindValue(std::move(field)); }
  void Unbind() { bound_.Bind(static_cast<int32_t*>(nullptr)); }
  int32_t GetValue();
  void SetValue(int32_t value);
  int32_t Clamp(int32_t value);
  // Each bound is taken only while it stays below (above) the other; a
  // taken bound re-reads the text.
  void SetMinRange(int32_t v);
  void SetMaxRange(int32_t v);
  int32_t MinRange() const { return min_; }
  int32_t MaxRange() const { return max_; }
  bool DoAbsolute = false;
  bool DoRange = false;
  void SetDoRange(bool on) { DoRange = on; }
  void DoExit() override;

 private:
  ValueBinding<int32_t> bound_;
  int32_t last_ = 0;
  int32_t min_ = 0;
  int32_t max_ = 0;
};

}  // namespace krvn
