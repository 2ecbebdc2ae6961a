#include "dialogs/integer_prompt.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "core/messages.h"

namespace krvn {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TIntegerPrompt::TIntegerPrompt(const std::string& caption, const std::string& prompt, int32_t value,
                                           bool showRange, int32_t maximum, int32_t minimum, QWidget* owner)
    : QDialog(owner), minimum_(minimum), maximum_(maximum) {
  setObjectName("IntegerPrompt");
  setWindowTitle(Q(caption));
  Prompt = new QLabel(Q(prompt), this);
  RangeString = new QLabel(this);
  SpinEdit1 = new QSpinBox(this);
  OkButton = new QPushButton(Q(msg_get(kMsgIntPromptOk)), this);
  CancelButton = new QPushButton(Q(msg_get(kMsgIntPromptCancel)), this);
  OkButton->setAutoDefault(false);
  CancelButton->setAutoDefault(false);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  if (showRange) {
    RangeString->setText(Q(msg_get(kMsgIntPromptFrom) + std::to_string(minimum) + msg_get(kMsgIntPromptTo) +
                           std::to_string(maximum) + msg_get(kMsgIntPromptEnd)));
  } else {
    RangeString->hide();
  }
  // A range of one value keeps the box checking its range: its maximum is
  // one more, and reaching it steps back.
  pinned_ = minimum > 0 && minimum == maximum;
  SpinEdit1->setRange(minimum, pinned_ ? maximum + 1 : maximum);
  SpinEdit1->setValue(value);
  if (pinned_)
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
      if (v >= maximum_ + 1) SpinEdit1->setValue(maximum_);
    });
  SpinEdit1->installEventFilter(this);
  SpinEdit1->findChild<QLineEdit*>()->installEventFilter(this);
  Layout();
}

void TIntegerPrompt::Layout() {
  const int margin = 8;
  Prompt->adjustSize();
  RangeString->adjustSize();
  SpinEdit1->adjustSize();
  Prompt->move(margin, margin);
  SpinEdit1->move(Prompt->x() + Prompt->width() + 3, margin);
  int width = SpinEdit1->x() + SpinEdit1->width() + margin;
  if (RangeString->isVisibleTo(this)) width = std::max(width, RangeString->width() + 2 * margin);
  const int rangeTop = margin + std::max(Prompt->height(), SpinEdit1->height()) + 6;
  RangeString->move((width - RangeString->width()) / 2, rangeTop);
  const int buttonsTop = rangeTop + (RangeString->isVisibleTo(this) ? RangeString->height() + 6 : 0);
  OkButton->adjustSize();
  CancelButton->adjustSize();
  width = std::max(width, OkButton->width() + CancelButton->width() + 10 + 2 * margin);
  const int g = (width - OkButton->width() - CancelButton->width() - 10) / 2;
  OkButton->move(g, buttonsTop);
  CancelButton->move(width - g - OkButton->width(), buttonsTop);
  setFixedSize(width, buttonsTop + OkButton->height() + margin);
}

bool TIntegerPrompt::Confirmable() const {
  bool ok = false;
  const QString text = SpinEdit1->findChild<QLineEdit*>()->text().trimmed();
  const int v = text.toInt(&ok);
  return ok && !text.isEmpty() && v >= minimum_ && v <= maximum_;
}

bool TIntegerPrompt::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // The press is swallowed so that the box does not fix the text up; the
      // release confirms only a number within the range.
      if (event->type() == QEvent::KeyRelease && Confirmable()) {
        SpinEdit1->interpretText();
        OkButton->click();
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool IntegerPrompt(const std::string& caption, const std::string& prompt, int32_t& value, int32_t left, int32_t top,
                   QWidget* owner, bool showRange, int32_t maximum, int32_t minimum) {
  TIntegerPrompt dialog(caption, prompt, value, showRange, maximum, minimum, owner);
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  const bool centreOnScreen = (left == -1 && top == -1 && !owner) ||
                              ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier));
  if (centreOnScreen) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
      dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  } else if (owner) {
    const QRect bounds = owner->frameGeometry();
    QPoint at = bounds.center() - dialog.rect().center();
    at.setY(std::max(at.y(), 0));
    dialog.move(at);
  } else {
    dialog.move(left, top);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.SpinEdit1->value();
  return true;
}

bool IntegerPromptOver(const std::string& caption, const std::string& prompt, int32_t& value, QWidget* owner,
                       bool showRange, int32_t maximum, int32_t minimum) {
  return IntegerPrompt(caption, prompt, value, 0, 0, owner, showRange, maximum, minimum);
}

}  // namespace krvn
