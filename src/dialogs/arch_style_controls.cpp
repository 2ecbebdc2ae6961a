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
