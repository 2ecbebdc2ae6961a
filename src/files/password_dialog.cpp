#include "files/password_dialog.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "core/global_state.h"
#include "core/messages.h"
#include "platform/qt_text.h"

namespace krvn {

uint8_t g_passwordPrefill = 0;
uint8_t g_passwordPrefillBlock = 0;

namespace {
void ResetPasswordPrefill() {
  g_passwordPrefill = 0;
  g_passwordPrefillBlock = 0;
}
KRVN_GLOBAL_RESET(&ResetPasswordPrefill);

QString PwQ(const std::string& s) { return platform::Cp1252ToQString(s); }
}  // namespace

TFPassword::TFPassword(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FPassword"));
  setModal(true);
  passLabel_ = new QLabel(this);
  passLabel_->setObjectName(QStringLiteral("PassLabel"));
  lblHint_ = new QLabel(this);
  lblHint_->setObjectName(QStringLiteral("LblHint"));
  lblHint_->setWordWrap(true);
  ePassword_ = new QLineEdit(this);
  ePassword_->setObjectName(QStringLiteral("EPassword"));
  ePassword_->setEchoMode(QLineEdit::Password);
  cbShowPass_ = new QCheckBox(PwQ(msg_get(kMsgShowPassword)), this);
  cbShowPass_->setObjectName(QStringLiteral("CBShowPass"));
  auto* ok = new QPushButton(PwQ(msg_get(kMsgPasswordOk)), this);
  ok->setObjectName(QStringLiteral("BtnOk"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(PwQ(msg_get(kMsgPasswordCancel)), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(passLabel_);
  layout->addWidget(ePassword_);
  layout->addWidget(cbShowPass_);
  layout->addWidget(lblHint_);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(ePassword_, &QLineEdit::returnPressed, this, [this] { BtnOkClick(); });
  connect(cbShowPass_, &QCheckBox::toggled, this, [this](bool plain) {
    ePassword_->setEchoMode(plain ? QLineEdit::Normal : QLineEdit::Password);
  });
}

TFPassword::~TFPassword() {
  if (hooked_ && qApp) qApp->removeEventFilter(this);
  // The typed text leaves the widget with the prompt.
  ePassword_->clear();
}

void TFPassword::SetTexts(const std::string& caption, const std::string& label, const std::string& hint) {
  setWindowTitle(PwQ(caption));
  passLabel_->setText(PwQ(label));
  lblHint_->setText(PwQ(hint));
}

void TFPassword::SetText(const std::string& text) { ePassword_->setText(PwQ(text)); }
std::string TFPassword::Text() const { return platform::QStringToCp1252(ePassword_->text()); }

void TFPassword::BtnOkClick() {
  confirmed_ = 1;
  accept();
}

void TFPassword::BtnCancelClick() {
  confirmed_ = 0;
  ePassword_->clear();
  QDialog::reject();
}

void TFPassword::reject() { BtnCancelClick(); }

void TFPassword::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!hooked_ && qApp) {
    qApp->installEventFilter(this);
    hooked_ = true;
  }
  ePassword_->setFocus();
}

// The application-wide hook while the prompt is up: the middle button
// confirms and the right button cancels, over any window.
bool TFPassword::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && isVisible()) {
    const auto* m = static_cast<QMouseEvent*>(event);
    if (m->button() == Qt::MiddleButton) {
      BtnOkClick();
      return true;
    }
    if (m->button() == Qt::RightButton) {
      BtnCancelClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool RunPasswordPrompt(const std::string& caption, const std::string& label, const std::string& hint,
                       int maxLength, std::string& result) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  TFPassword dialog(QApplication::activeWindow());
  dialog.SetTexts(caption, label, hint);
  if (g_passwordPrefill != 0 && g_passwordPrefillBlock == 0) dialog.SetText(result);
  dialog.exec();
  result = dialog.Text();
  if (maxLength >= 0 && static_cast<int>(result.size()) > maxLength) result.resize(static_cast<size_t>(maxLength));
  return dialog.Confirmed();
}

}  // namespace krvn
