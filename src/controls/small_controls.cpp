#include "controls/small_controls.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <algorithm>
#include <cmath>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

// The count of the preset distance list, bounded by its capacity.
int32_t PresetCount() {
  const int32_t stored = ValueList2.count;
  return std::clamp<int32_t>(stored, 0, kValueListEntries);
}

}  // namespace

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

TKVPanel::TKVPanel(QWidget* parent) : QFrame(parent) {}

void TKVPanel::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TKVPanel::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(this);
}

void TKVPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (OnPaint) OnPaint(this);
}

TKVCheckBox::TKVCheckBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QCheckBox::toggled, this, [this](bool checked) {
    if (bound_) *bound_ = checked;
    if (OnClick) OnClick(this);
  });
}

void TKVCheckBox::BindValue(bool* value) {
  bound_ = value;
  if (bound_) setChecked(*bound_);
}

TKVPngImageList::TKVPngImageList() {
  QPixmap blank(1, 1);
  blank.fill(Qt::transparent);
  placeholder_ = QIcon(blank);
}

int32_t TKVPngImageList::AddPng(const QImage& png) {
  pngs_.push_back(png);
  icons_.push_back(placeholder_);
  return static_cast<int32_t>(pngs_.size()) - 1;
}

void TKVPngImageList::Render(int32_t index) {
  icons_.at(static_cast<size_t>(index)) = QIcon(QPixmap::fromImage(pngs_.at(static_cast<size_t>(index))));
}

TFrameColorCaption::TFrameColorCaption(QWidget* parent) : QFrame(parent) {
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, Qt::lightGray);
  setPalette(grey);
  pColor_ = new QFrame(this);
  pColor_->setObjectName(QStringLiteral("PColor"));
  pColor_->setGeometry(0, 0, 18, 18);
  pColor_->setAutoFillBackground(true);
  lCap_ = new QLabel(this);
  lCap_->setObjectName(QStringLiteral("LCap"));
  lCap_->move(18 + 2, 0);
}

void TFrameColorCaption::SetColorCaption(uint32_t color, const std::string& caption) {
  color_ = color;
  QPalette p = pColor_->palette();
  p.setColor(QPalette::Window, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  pColor_->setPalette(p);
  lCap_->setText(Cp1252ToQString(caption));
  lCap_->adjustSize();
}

void TFrameColorCaption::SetColorMessage(uint32_t color, int32_t messageNumber) {
  SetColorCaption(color, msg_get(messageNumber));
}

TDistDropDown::TDistDropDown(QWidget* parent) : QFrame(parent) {
  resize(120, 20);
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("ComboBox"));
  combo_->setFocusPolicy(Qt::ClickFocus);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("Edit"));
  edit_->setFrame(false);
  edit_->raise();
  setFocusProxy(edit_);
  connect(combo_, &QComboBox::activated, this, [this](int index) { ComboChange(index); });
  combo_->installEventFilter(this);
  LayOut();
}

QSize TDistDropDown::sizeHint() const { return combo_->sizeHint(); }
QSize TDistDropDown::minimumSizeHint() const { return combo_->minimumSizeHint(); }

void TDistDropDown::LayOut() {
  combo_->setGeometry(0, 0, width(), height());
  // The edit takes the place of the combo's own text field, inside its frame
  // and clear of its arrow, so that its text is drawn whole.
  QStyleOptionComboBox option;
  option.initFrom(combo_);
  option.editable = true;
  option.rect = combo_->rect();
  edit_->setGeometry(combo_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo_));
}

void TDistDropDown::InitDistances(bool allowZero, bool allowNegative, double value) {
  hidden_ = 0;
  combo_->clear();
  const int32_t count = PresetCount();
  for (int32_t i = 0; i < count; ++i) {
    const double v = ValueList2.values[i];
    if (allowZero || v > 1e-12) {
      std::string text;
      cvdisst(v, text, 81);
      // Each item keeps the index of its preset, so that a pick maps to its
      // own value wherever the hidden presets lie in the list.
      combo_->addItem(Cp1252ToQString(text), i);
    } else {
      ++hidden_;
    }
  }
  std::string initial;
  tostr(value, initial, 81, false);
  edit_->setText(Cp1252ToQString(initial));
  combo_->setEditText(Cp1252ToQString(initial));
  shown_ = initial;
  displayed_ = false;
  LayOut();
  allowZero_ = allowZero;
  allowNegative_ = allowNegative;
  initial_ = value;
}

void TDistDropDown::ShowInitialAsDisplayed() {
  std::string text;
  cvdisst(initial_, text, 81);
  edit_->setText(Cp1252ToQString(text));
  combo_->setEditText(Cp1252ToQString(text));
  shown_ = text;
  displayed_ = true;
}

bool TDistDropDown::TextUnchanged() const { return QStringToCp1252(edit_->text()) == shown_; }

double TDistDropDown::GetDistance() const {
  std::string text = QStringToCp1252(edit_->text());
  if (text.size() > 81) text.resize(81);
  // The displayed form carries marks the plain parser does not read.
  if (displayed_ && text == shown_) return initial_;
  double value = initial_;
  if (!text.empty() && !todis(text, value)) value = 0.0;
  if (!allowZero_ && value == 0.0) value = initial_;
  if (value < 0.0 && !allowNegative_) value = std::fabs(value);
  return value;
}

void TDistDropDown::SetFrameEnabled(bool on) {
  setEnabled(on);
  edit_->setEnabled(on);
  combo_->setEnabled(on);
}

void TDistDropDown::SetFrameVisible(bool on) {
  setVisible(on);
  edit_->setVisible(on);
  combo_->setVisible(on);
}

void TDistDropDown::ComboChange(int itemIndex) {
  if (itemIndex >= 0 && itemIndex < combo_->count()) {
    const int32_t preset = combo_->itemData(itemIndex).toInt();
    const int32_t count = PresetCount();
    if (preset >= 0 && preset < count) {
      std::string text;
      tostr(ValueList2.values[preset], text, 81, false);
      edit_->setText(Cp1252ToQString(text));
    }
  }
  edit_->setFocus();
  edit_->selectAll();
}

void TDistDropDown::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  LayOut();
}

bool TDistDropDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == combo_ && event->type() == QEvent::KeyPress) {
    edit_->setFocus();
    return false;
  }
  return QFrame::eventFilter(watched, event);
}

bool ConfirmCancelEvent(QEvent* event, const std::function<void()>& confirm, const std::function<void()>& cancel) {
  bool ok = false;
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ok = true;
    else if (key != Qt::Key_Escape) return false;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
    if (b == Qt::MiddleButton) ok = true;
    else if (b != Qt::RightButton) return false;
  } else {
    return false;
  }
  if (ok) confirm();
  else cancel();
  return true;
}

TConfirmCancelDialog::~TConfirmCancelDialog() { StopFiltering(); }

void TConfirmCancelDialog::StopFiltering() {
  if (!filtering_) return;
  qApp->removeEventFilter(this);
  filtering_ = false;
}

void TConfirmCancelDialog::showEvent(QShowEvent* event) {
  if (!filtering_) {
    qApp->installEventFilter(this);
    filtering_ = true;
  }
  QDialog::showEvent(event);
}

void TConfirmCancelDialog::hideEvent(QHideEvent* event) {
  StopFiltering();
  QDialog::hideEvent(event);
}

bool TConfirmCancelDialog::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || (w != this && !isAncestorOf(w))) return QDialog::eventFilter(watched, event);
  if (OwnEvent(w, event)) return true;
  if (ConfirmCancelEvent(event, [this] { ConfirmAction(); }, [this] { CancelAction(); })) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace krvn
