#include "shell/application.h"

#include <exception>

#include "platform/dialogs.h"

namespace krvn {

KrvnApplication::KrvnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KrvnApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowApplicationException(e.what());
  } catch (...) {
    ShowApplicationException("Unknown exception.");
  }
  return false;
}

void ShowApplicationException(const std::string& text) {
  platform::ShowMessageDialog(text, platform::kMtError, platform::kMbOK);
}

}  // namespace krvn
