#include "shell/application.h"

#include <exception>

#include "platform/dialogs.h"
#include "plotting/batch/batch_run.h"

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

void InstallMessageDialogs() {
  platform::SetMessageDialogHandler([](const std::string& text, int type, int buttons) {
    // Nobody answers boxes during a batch plot run: the run reports the text.
    if (BatchPlotRunning()) {
      BatchPlotRun().SetErrorText(text);
      return platform::HeadlessAnswer(buttons);
    }
    return BuildMessageDialog(text, type, buttons, -1, -1, 0);
  });
}

}  // namespace krvn
