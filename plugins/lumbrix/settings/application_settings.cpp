// The application settings file "LumbrixNX.ini" and the four switches the
// plug-in takes from the host's main settings file (read, never written).
#include <QAction>
#include <QFont>
#include <QMessageBox>
#include <cstdio>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/output/save_screenshot_dlg.h"
#include "lumbrix/settings/settings_values.h"
#include "lumbrix/view/graphics_panel.h"

namespace lumbrix {

using settings::IniReader;
using settings::IniWriter;

QString MainWindow::applicationSettingsFile() {
  const PluginConfig* config = state().config;
  return config ? config->supportFile(QStringLiteral("LumbrixNX.ini")) : QString();
}

void MainWindow::readApplicationSettings() {
  PluginConfig* config = state().config;
  GraphicsPanel* view = graphicsPanel_;
  const IniReader host(config ? settings::bytes(config->iniPath()) : std::string());
  const auto hostText = [&](const char* section, const char* key) {
    return settings::text(host.value(section, key));
  };

  if (host.has("General", "Reverse Scroll Wheel Zoom"))
    view->setInvertWheel(parseIniBool(hostText("General", "Reverse Scroll Wheel Zoom"), false));
  if (config && host.has("KeyFile", "IconSize")) {
    const int s = settings::parseInt(host.value("KeyFile", "IconSize"));
    config->setIconSize(s == 16 || s == 24 || s == 32 || s == 48 ? s : 16);
  }

  const IniReader app(settings::bytes(applicationSettingsFile()));
  std::printf("\n Setting location");
  std::fflush(stdout);
  if (config) {
    if (app.has("DEFAULT LOCATION", "COUNTRY") && app.has("DEFAULT LOCATION", "CITY")) {
      config->setCountry(settings::text(app.value("DEFAULT LOCATION", "COUNTRY")));
      config->setCity(settings::text(app.value("DEFAULT LOCATION", "CITY")));
    } else {
      config->setCountry(QStringLiteral("USA"));
      config->setCity(QStringLiteral("Zoro (CT)"));
    }
    config->loadTranslation(app.has("TRANSLATION", "QT TRANSLATION FILE")
                                ? settings::text(app.value("TRANSLATION", "QT TRANSLATION FILE"))
                                : QStringLiteral("Qt_Translation_English.qm"));
  }

  pzrWidgetAct->setChecked(app.has("PZR TOOL", "VISIBLE") && settings::parseInt(app.value("PZR TOOL", "VISIBLE")) != 0);

  QFont font = view->overlayFont();
  const int size = app.has("SHADOW STUDY RESULTS", "TEXT SIZE")
                       ? settings::parseInt(app.value("SHADOW STUDY RESULTS", "TEXT SIZE"))
                       : 12;
  if (size > 0) font.setPointSize(size);
  view->setOverlayFont(font);
  view->setShowSunInfo(!app.has("SHADOW STUDY RESULTS", "DISPLAY RESULTS ON SCREEN") ||
                       parseIniBool(settings::text(app.value("SHADOW STUDY RESULTS", "DISPLAY RESULTS ON SCREEN")), true));

  // The close rebuilds the file: keep what the screenshot dialog would
  // otherwise lose when it is not opened in this run.
  hasLaunchScreenshotFolder_ = app.has("SCREENSHOT", "LOCATION");
  launchScreenshotFolder_ = settings::text(app.value("SCREENSHOT", "LOCATION"));
  hasLaunchScreenshotType_ = app.has("SCREENSHOT", "TYPE");
  launchScreenshotType_ = settings::text(app.value("SCREENSHOT", "TYPE"));

  if (host.has("Lumbrix", "Force Solid Background"))
    forceSolidBackground = parseIniBool(hostText("Lumbrix", "Force Solid Background"), false);
  if (host.has("Lumbrix", "Force Ground Plane display for Shadow Study"))
    view->setSyncStudyAction(parseIniBool(hostText("Lumbrix", "Force Ground Plane display for Shadow Study"), true));
}

void MainWindow::writeApplicationSettings() {
  writeWindowState();
  const PluginConfig* config = state().config;
  IniWriter file(settings::bytes(applicationSettingsFile()));
  if (!file.create()) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Debug"), QStringLiteral("Failed to create LumbrixNX.ini file"),
                    QMessageBox::Ok);
    box.exec();
    return;
  }
  const GraphicsPanel* view = graphicsPanel_;
  file.section("DEFAULT LOCATION");
  file.set("DEFAULT LOCATION", "CITY", config ? config->city() : QString());
  file.set("DEFAULT LOCATION", "COUNTRY", config ? config->country() : QString());
  file.section("TRANSLATION");
  file.set("TRANSLATION", "QT TRANSLATION FILE", config ? config->translationFile() : QString());
  file.set("TRANSLATION", "EXPOSE INTERNATIONALIZATION TOOLS",
           state().exposeTranslationTools ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
  file.section("PZR TOOL");
  file.set("PZR TOOL", "VISIBLE", settings::formatFlag(pzrWidgetAct->isChecked()));
  file.section("SHADOW STUDY RESULTS");
  file.set("SHADOW STUDY RESULTS", "TEXT SIZE", settings::formatInt(view->overlayFont().pointSize()));
  const QString display = view->showSunInfo() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  file.set("SHADOW STUDY RESULTS", "DISPLAY RESULTS ON SCREEN", display);
  std::printf("\n isResultDisplayOn: %s", display.toLatin1().constData());
  std::fflush(stdout);
  if (saveScreenshotDlg) {
    file.section("SCREENSHOT");
    file.set("SCREENSHOT", "LOCATION", saveScreenshotDlg->folderPath());
    file.set("SCREENSHOT", "TYPE", saveScreenshotDlg->suffix());
  } else if (hasLaunchScreenshotFolder_ || hasLaunchScreenshotType_) {
    file.section("SCREENSHOT");
    if (hasLaunchScreenshotFolder_) file.set("SCREENSHOT", "LOCATION", launchScreenshotFolder_);
    if (hasLaunchScreenshotType_) file.set("SCREENSHOT", "TYPE", launchScreenshotType_);
  }
}

}  // namespace lumbrix
