#include "platform/dialogs.h"

#include <QtWidgets/QApplication>

namespace krvn::platform {

namespace {
MessageDialogHandler& Handler() {
  static MessageDialogHandler handler;
  return handler;
}
}  // namespace

int ShowMessageDialog(const std::string& text, int kind, int buttons) {
  if (Handler()) return Handler()(text, kind, buttons);
  return buttons == 3 ? kMrNo : kMrOk;
}

void SetMessageDialogHandler(MessageDialogHandler handler) { Handler() = std::move(handler); }

void Beep(int /*kind*/) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace krvn::platform
