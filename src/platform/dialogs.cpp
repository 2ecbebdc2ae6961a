#include "platform/dialogs.h"

#include <QtWidgets/QApplication>

namespace krvn::platform {

namespace {
MessageDialogHandler& Handler() {
  static MessageDialogHandler handler;
  return handler;
}
}  // namespace

int HeadlessAnswer(int buttons) {
  if (buttons & kMbNo) return kMrNo;
  if (buttons & kMbCancel) return kMrCancel;
  if (buttons & kMbOK) return kMrOk;
  static constexpr int kResults[] = {kMrYes,    kMrNo,    kMrOk,      kMrCancel,   kMrAbort, kMrRetry,
                                     kMrIgnore, kMrAll,   kMrNoToAll, kMrYesToAll, kMrNone};
  for (int bit = 0; bit < 11; ++bit)
    if (buttons & (1 << bit)) return kResults[bit];
  return kMrCancel;
}

int ShowMessageDialog(const std::string& text, int type, int buttons) {
  if (Handler()) return Handler()(text, type, buttons);
  return HeadlessAnswer(buttons);
}

void SetMessageDialogHandler(MessageDialogHandler handler) { Handler() = std::move(handler); }

BusyCursor::BusyCursor() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    on_ = true;
  }
}

BusyCursor::~BusyCursor() {
  if (on_) QGuiApplication::restoreOverrideCursor();
}

void Beep(int /*kind*/) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace krvn::platform
