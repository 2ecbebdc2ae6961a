// The controls the wall, door and window style dialogs bind to fields of a
// style record: the distance and integer edits of the program's control
// set (controls/value_edits.h) and a check box. Style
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

#include "controls/field_ref.h"
#include "controls/value_edits.h"

class QPainter;

namespace krvn {

using StyleNotify = std::function<void(QObject* sender)>;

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
