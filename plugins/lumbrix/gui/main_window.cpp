#include "main_window.h"

#include <QCloseEvent>
#include <QSettings>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"

namespace lumbrix {
namespace {

const char kResultOk[] = "Successful";
const char kResultFailed[] = "Failed - Non fatal error. Safe to continue.";

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("LumbrixMainWindow"));
  if (const PluginConfig* config = state().config) {
    setWindowTitle(QStringLiteral("Lumbrix - [") + config->drawingFileName() + QStringLiteral("]"));
    setWindowIcon(QIcon(config->supportFile(QStringLiteral("Images/LumbrixNX.png"))));
  }
}

MainWindow::~MainWindow() = default;

bool MainWindow::initialize() { return true; }

QString MainWindow::windowStateFile() {
  const PluginConfig* config = state().config;
  return config ? config->supportFile(QStringLiteral("LumbrixNX_Qt.ini")) : QString();
}

bool MainWindow::restoreWindowState() {
  PluginConfig* config = state().config;
  QSettings settings(windowStateFile(), QSettings::IniFormat);
  if (config) config->writeLog("Restoring MainWindow Geometry: ", false, true);
  const bool geometry = restoreGeometry(settings.value(QStringLiteral("MainWindowGeometry")).toByteArray());
  if (config) config->writeLog(geometry ? kResultOk : kResultFailed, false, false);
  if (config) config->writeLog("Restoring MainWindow State: ", false, true);
  const bool toolbars = restoreState(settings.value(QStringLiteral("MainWindowState")).toByteArray(), 0);
  if (config) config->writeLog(toolbars ? kResultOk : kResultFailed, false, false);
  return geometry && toolbars;
}

void MainWindow::writeWindowState() {
  QSettings settings(windowStateFile(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("MainWindowGeometry"), saveGeometry());
  settings.setValue(QStringLiteral("MainWindowState"), saveState(0));
}

void MainWindow::closeEvent(QCloseEvent* e) {
  writeWindowState();
  e->accept();
  Q_EMIT closed();
}

}  // namespace lumbrix
