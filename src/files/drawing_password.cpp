#include "files/drawing_password.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include "core/messages.h"

namespace krvn {

namespace {

PasswordAsker& Asker() {
  static PasswordAsker asker;
  return asker;
}

bool DialogAsk(const std::string& caption, const std::string& prompt, int maxLength, std::string& answer) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QInputDialog dialog;
  dialog.setWindowTitle(QString::fromLatin1(caption.c_str()));
  dialog.setLabelText(QString::fromLatin1(prompt.c_str()));
  dialog.setTextEchoMode(QLineEdit::Password);
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(maxLength);
  if (dialog.exec() != QDialog::Accepted) return false;
  answer = dialog.textValue().toLatin1().toStdString();
  return true;
}

}  // namespace

bool AskPassword(const std::string& caption, const std::string& prompt, int maxLength, std::string& answer) {
  answer.clear();
  const bool given = Asker() ? Asker()(caption, prompt, maxLength, answer)
                             : DialogAsk(caption, prompt, maxLength, answer);
  if (static_cast<int>(answer.size()) > maxLength) answer.resize(static_cast<size_t>(maxLength));
  return given;
}

void SetPasswordAsker(PasswordAsker asker) { Asker() = std::move(asker); }

bool AskForPassword(const std::string& stored, const std::string& prompt, int maxLength) {
  if (stored.empty()) return true;
  for (int tries = 0; tries < 3; ++tries) {
    std::string answer;
    if (AskPassword(msg_get(kMsgPasswordCaption), prompt, maxLength, answer) && answer == stored) return true;
  }
  return false;
}

}  // namespace krvn
