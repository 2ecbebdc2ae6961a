// One sun-shading run: the host's thread becomes the plug-in's GUI thread
// until the main window closes. The host is itself a Qt program, so the run
// uses its application object (making one only when there is none) and a
// nested event loop, and takes its translator and library path out again
// before it returns.
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPixmap>
#include <QTranslator>
#include <cstdio>
#include <exception>
#include <memory>

#include "lumbrix/core/host_api.h"
#include "lumbrix/core/ini_file.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/core/splash_screen.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

PluginState& state() {
  static PluginState s;
  return s;
}

namespace {
std::unique_ptr<QTranslator>& translatorSlot() {
  static std::unique_ptr<QTranslator> t;
  return t;
}
}  // namespace

QTranslator& pluginTranslator() {
  if (!translatorSlot()) translatorSlot() = std::make_unique<QTranslator>();
  return *translatorSlot();
}

bool pluginTranslatorMade() { return translatorSlot() != nullptr; }

void showCriticalBox(const QString& title, const QString& text) {
  std::printf("\n%s: %s", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
  std::fflush(stdout);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

void closeLumbrix() {
  PluginState& s = state();
  if (s.splash) {
    s.splash->close();
    delete s.splash;
    s.splash = nullptr;
  }
  if (s.mainWindow) {
    delete s.mainWindow;
    s.mainWindow = nullptr;
  }
  if (s.config) {
    s.config->writeLog("Closing Lumbrix", true, true);
    delete s.config;
    s.config = nullptr;
  }
}

namespace {

// Steps that may raise; the caller turns any error into "Fatal Error" and -1.
int runLumbrix(const char* fileName) {
  PluginState& s = state();
  const QString pluginFolder = s.rootFolder + QStringLiteral("/Lumbrix/NX");
  const QPixmap splashPicture(resolveNoCase(pluginFolder, QStringLiteral("Support Files/Images/LumbrixNXSplash.png")));
  s.splash = new SplashScreen(splashPicture, resolveNoCase(pluginFolder, QStringLiteral("Support Files/Images")));
  s.splash->setCursor(Qt::WaitCursor);
  s.splash->show();

  s.config = new PluginConfig(s.rootFolder);
  s.config->setIniPath(s.hostIniPath);
  s.config->setLengthUnit(s.hostScaleType);
  s.config->setAngleUnit(s.hostAngleType);
  s.config->setModelFileName(QString::fromLocal8Bit(fileName ? fileName : ""));

  s.splash->showStatus(QStringLiteral("Importing model..."), 0, Qt::white);
  QCoreApplication::processEvents();

  const std::string pluginIni = s.config->supportFile(QStringLiteral("LumbrixNX.ini")).toStdString();
  if (entryExists("EXPOSE INTERNATIONALIZATION TOOLS", "TRANSLATION", pluginIni)) {
    const QString v = QString::fromLatin1(getValue("EXPOSE INTERNATIONALIZATION TOOLS", "TRANSLATION", pluginIni));
    s.exposeTranslationTools = v.toLower() == QStringLiteral("true");
  }

  // The view binds the host's API before it reads the drawing; a host that
  // lacks an entry the plug-in calls cannot run it.
  bindHostApi(s.hostModule);
  const std::vector<std::string> missing = missingCalledExports();
  if (!missing.empty()) {
    for (const std::string& name : missing) s.config->writeLog("Host export not found: " + name, false, true);
    throw MyException("The host program does not export what the plug-in needs. Closing LumbrixNX");
  }

  MainWindow* window = new MainWindow;
  s.mainWindow = window;
  if (!window->initialize()) {
    s.config->writeLog("Exception during initialization: Closing Lumbrix", true, true);
    return -1;
  }
  s.splash->finish(window);
  delete s.splash;
  s.splash = nullptr;
  GraphicsPanel* view = window->graphicsPanel();
  if (view && view->restoreViewAtLaunch()) view->applyView(view->currentView());

  QEventLoop loop;
  QObject::connect(window, &MainWindow::closed, &loop, [&loop] { loop.exit(0); });
  // The view reads the drawing when it first shows, during the show or once
  // the loop runs: an error of that read ends the run as one of the launch's
  // own.
  if (view) view->setImportFailureHandler([&loop] { loop.exit(-1); });
  if (window->restoreWindowState())
    window->show();
  else
    window->showMaximized();
  const int code = view && view->importError() ? -1 : loop.exec();
  if (view) {
    view->setImportFailureHandler({});
    if (view->importError()) std::rethrow_exception(view->importError());
  }
  return code;
}

}  // namespace

int32_t launchLumbrix(const KrvnHost* host, const char* fileName) {
  PluginState& s = state();
  s.hostModule = host;
  std::unique_ptr<QApplication> ownApp;
  static int argc = 1;
  static char appName[] = "LumbrixNX";
  static char* argv[] = {appName, nullptr};
  if (!QCoreApplication::instance()) ownApp = std::make_unique<QApplication>(argc, argv);
  const QString libraryPath = s.rootFolder + QStringLiteral("/Lumbrix/NX");
  QCoreApplication::addLibraryPath(libraryPath);

  int32_t code = -1;
  try {
    code = runLumbrix(fileName);
  } catch (const std::exception& e) {
    showCriticalBox(QStringLiteral("Fatal Error"), QStringLiteral("Run time exception: ") + QString::fromLocal8Bit(e.what()));
    code = -1;
  } catch (...) {
    showCriticalBox(QStringLiteral("Fatal Error"), QStringLiteral("Run time exception: unknown error"));
    code = -1;
  }
  try {
    closeLumbrix();
  } catch (...) {
    code = -1;
  }
  if (pluginTranslatorMade()) QCoreApplication::removeTranslator(&pluginTranslator());
  QCoreApplication::removeLibraryPath(libraryPath);
  return code;
}

}  // namespace lumbrix
