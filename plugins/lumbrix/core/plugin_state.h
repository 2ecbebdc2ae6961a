// The plug-in-wide state that the exports fill and the launch reads: one
// instance per loaded library, touched only from the thread that runs the
// launch.
#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "database/krvn_host.h"
#include "shading/lumbrix_parameters.h"

class QTranslator;

namespace lumbrix {

class PluginConfig;
class SplashScreen;
class MainWindowInterface;

struct PluginState {
  const KrvnHost* hostModule = nullptr;
  QString rootFolder;
  QString hostIniPath;
  int32_t hostScaleType = 0;
  int32_t hostAngleType = 3;
  int32_t launchMode = 0;
  std::string symbolFileName;
  ILumbrixNXParameters nxParameters;
  bool showShadowDiagram = false;
  bool exposeTranslationTools = false;
  SplashScreen* splash = nullptr;
  MainWindowInterface* mainWindow = nullptr;
  PluginConfig* config = nullptr;
};

PluginState& state();

class MyException : public std::exception {
 public:
  explicit MyException(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// A critical box with an OK button (no owner window).
void showCriticalBox(const QString& title, const QString& text);

// The library's one translator, made on first use.
QTranslator& pluginTranslator();
bool pluginTranslatorMade();

// The launch and the close behind the exported entry points. The launch
// never lets an error out: any failure shows "Fatal Error", closes the run
// and answers -1.
int32_t launchLumbrix(const KrvnHost* host, const char* fileName);
void closeLumbrix();

}  // namespace lumbrix
