#include "shell/application.h"

#include <exception>

#include "core/global_state.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

ExceptionCloseTarget* g_closeTarget = nullptr;

void Reset() { g_closeTarget = nullptr; }
const GlobalResetRegistration kReset(&Reset);

}  // namespace

void SetExceptionCloseTarget(ExceptionCloseTarget* target) { g_closeTarget = target; }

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
  if (g_closeTarget) {
    try {
      g_closeTarget->CloseCurrentDrawingAbandoned();
    } catch (const std::exception& e) {
      // The close itself failed: reported, never thrown back into the event loop.
      platform::ShowMessageDialog(e.what(), platform::kMtError, platform::kMbOK);
    }
  }
}

}  // namespace krvn
