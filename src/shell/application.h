// The program's application object. No exception may cross a Qt event
// handler: one that reaches the event dispatch is shown in the program's
// message dialog and the program keeps running.
#pragma once

#include <QtWidgets/QApplication>
#include <string>

#include "controls/message_dialogs.h"

namespace krvn {

class KrvnApplication : public QApplication {
 public:
  KrvnApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Makes BuildMessageDialog the program's message dialog (msgdlg); during a
// batch plot run the run takes the text instead.
void InstallMessageDialogs();

}  // namespace krvn
