// The program's application object. No exception may cross a Qt event
// handler: one that reaches the event dispatch is shown in the program's
// message dialog and the program keeps running.
#pragma once

#include <QtWidgets/QApplication>
#include <string>

namespace krvn {

class KrvnApplication : public QApplication {
 public:
  KrvnApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception that reached the event dispatch (error type, OK),
// then closes the current drawing window in abandon mode: whatever it was
// doing cannot be trusted to have finished.
void ShowApplicationException(const std::string& text);

// The current drawing window's part in that: it closes without saving and
// is freed once the event that failed has unwound (never during it). The
// drawing-window code installs it; without one nothing closes.
class ExceptionCloseTarget {
 public:
  virtual ~ExceptionCloseTarget() = default;
  // False when no drawing window is current.
  virtual bool CloseCurrentDrawingAbandoned() = 0;
};
// The caller keeps ownership; null removes it, as the global reset does.
void SetExceptionCloseTarget(ExceptionCloseTarget* target);

}  // namespace krvn
