// The plug-in's main window: what the launch needs of it so far, its
// construction, second construction stage, window state and close.
#pragma once

#include <QMainWindow>

namespace lumbrix {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The second construction stage; false when it could not be completed.
  bool initialize();

  // Geometry and tool-bar state from the window state file; true only when
  // both came back. Each step is logged.
  bool restoreWindowState();
  void writeWindowState();
  static QString windowStateFile();

 Q_SIGNALS:
  // After the close was accepted: the launch's event loop ends on it.
  void closed();

 protected:
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace lumbrix
