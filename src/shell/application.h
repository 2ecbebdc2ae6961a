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

// Shows an exception that reached the event dispatch (error type, OK). The
// drawing windows stay as they are: closing one would throw away the
// user's unsaved work for an error that may have nothing to do with it.
void ShowApplicationException(const std::string& text);

}  // namespace krvn
