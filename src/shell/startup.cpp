#include "shell/startup.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QSessionManager>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "controls/colour_palette_dialog.h"
#include "dialogs/layer_manager_dialog.h"
#include "architecture/walls.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/key_queue.h"
#include "core/program_folder.h"
#include "core/screen_config.h"
#include "shell/command_states.h"
#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "core/settings.h"
#include "controls/file_name_input.h"
#include "dialogs/undo_address_changes_window.h"
#include "dialogs/undo_history_window.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dwg/dxf_options.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "files/work_file_recovery.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "macro/api/api_exports.h"
#include "macro/machine/run_macro_command.h"
#include "o2c/player/player_available.h"
#include "plotting/plotting_services.h"
#include "plotting/setup/printer_routines.h"
#include "shading/settings/light_markers.h"
#include "processing3d/hidden_line/hide_run.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "display/display_hooks.h"
#include "shell/application.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "shell/exchange_builtins.h"
#include "commands/drawing_context.h"
#include "views3d/view_display.h"
#include "shell/file_handoff.h"
#include "shell/main_window.h"
#include "controls/message_dialogs.h"
#include "shell/shell_open.h"
#include "shell/splash_screen.h"
#include "o2c/export/file_preview_frame.h"
#include "o2c/export/scene_previews.h"
#include "o2c/materials/material_services.h"
#include "shell/startup_check.h"
#include "core/version_info.h"
#include "style_tables/linetypes/line_type_list_file.h"
#include "style_tables/linetypes/line_type_table.h"
#include "text/text_hooks.h"

namespace krvn {

namespace {

// The one update check of a run; it ends on its own.
QNetworkAccessManager* g_updateChecker = nullptr;

// The switches the main window's unit reads before anything else.
void ReadUnitSwitches() {
  SetCtrlScrollWheelZoom(Read_Ini_Bool("General", "CTRL_SCROLL_WHEEL_ZOOM", false));
}

// The installation cannot be used: one error dialog, then the program ends
// with exit code 0.
int ReportMissing(const std::string& missing) {
  platform::ShowMessageDialog(missing, platform::kMtError, platform::kMbOK);
  return 0;
}

}  // namespace

std::vector<std::string> HandOverArguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) {
    // The command line holds native names (UTF-8 bytes); the receiver, here
    // or in the running instance, takes program paths (Windows-1252), as a
    // dropped file arrives.
    std::string a = argv[i];
    std::error_code ec;
    if (!a.empty() && a[0] != '/') {
      const auto abs = std::filesystem::absolute(a, ec);
      if (!ec) a = abs.string();
    }
    out.push_back(a.empty() ? a : platform::FromNativePath(a));
  }
  return out;
}

void OpenRecoveredDrawings() {
  // Settles the recovery folder's entry on the folder of its own, so that
  // every copy the session keeps for recovery goes there.
  RecoveryFolder();
  for (const RecoveredDrawing& r : OfferLeftOverWorkFiles()) {
    // Back under the drawing's own name, so that Save writes the drawing;
    // the copy goes once the window holds the work. One whose drawing is
    // open already, or of no name, opens as the copy it is.
    if (r.drawingName.empty() || FindOpenDrawing(r.drawingName, false)) {
      OpenDrawing(r.copy, "", false, false);
    } else if (OpenDrawingWindow(r.copy, r.drawingName, false, true)) {
      if (TDrawform* w = FindDrawingWindow(r.drawingName)) w->HoldUnsavedWork();
      // A copy into the working file still running reads on from the file
      // it opened.
      platform::DeleteFile(r.copy);
    }
  }
}

bool PrepareUpdateCheck() {
  if (!Read_Ini_String("Update", "Initial 14").empty()) return false;
  TKVIniFile update(GetPathFolder(30, false) + "update.ini");
  // Ours names no address: no default of the maker's to fall back on.
  const std::string url = update.ReadString("Update Information", "URL", "");
  bool started = false;
  if (!url.empty()) {
    if (!g_updateChecker) g_updateChecker = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request{QUrl(QString::fromStdString(url))};
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(VersionText()));
    QNetworkReply* reply = g_updateChecker->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    started = true;
  }
  Write_Ini_String("Update", "Initial 14",
                   QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString());
  return started;
}

void InstallProgramServices() {
  InstallDialogHooks();
  InstallLayerManagerHooks();
  InstallCommandHooks();
  RegisterCommandExports();
  RegisterCommandStates();
  RegisterDialogStates();
  InstallDisplayHooks();
  InstallViewHooks();
  InstallDrawingWindowServices();
  InstallLineTypeHooks();
  InstallTextHooks();
  RegisterLineTypeExports();
  RegisterColourDialogExports();
  RegisterDrawingWindowContext();
  InstallFileHandoffTargets();
  InstallArchitecture();
  InstallMaterialTable();
  InstallScenePreviews();
  InstallFilePreviews();
  InstallExchangeBuiltins();
  InstallPlottingHooks();
  InstallShadingHooks();
  RegisterTessellationExports();
  RegisterHiddenLineExports();
  InstallMacroMachine();
  // The program's own edit and combo controls parse and format through the
  // exported converters, so they are there before any window opens, not
  // only once a macro runs.
  RegisterProgramExports();
  dxf::InstallDwgExchangeServices();
}

bool PrepareSession(std::string& missing) {
  // Every drawing window saves and restores these when it is switched.
  RegisterDrawingContext();
  try {
    if (!CheckSupportFiles(missing)) return false;
    ReadShellSwitches();
    ReadUnitSwitches();
    dxf::DxfReadStartSwitches();
    ReadPrinterDriverProtection();
    if (!LoadStartupData(missing)) return false;
    MatNoneLoad();
    // Line types of the older list file become line-type files once.
    ConvertDefaultLineTypeList();
  } catch (const std::exception& e) {
    // A settings file that cannot be written, for instance in a read-only installation.
    missing = e.what();
    return false;
  }
  return true;
}

int RunProgram(int argc, char** argv) {
  KrvnApplication app(argc, argv);
  // Dialogs before the main window (the splash screen, an error) must not end the run.
  app.setQuitOnLastWindowClosed(false);

  // Another instance running: the arguments go to it, and nothing shows.
  platform::SingleInstance instance(platform::InstanceName(ProductTitle(), ProductVersionText()));
  if (!instance.Claim()) {
    instance.HandOver(HandOverArguments(argc, argv));
    return 0;
  }
  InstallMessageDialogs();
  InstallDesktopLauncher();
  DetectPlayerAvailable();
  if (std::string failed; !SettleProgramFolder(failed)) return ReportMissing(failed);
  if (std::string missing; !PrepareSession(missing)) return ReportMissing(missing);
  ReadLayerManagerSettings();

  ShowSplashScreen();
  ReadDialogScale();
  CreateScreenConfig();

  TfTalvex mainWindow;
  TfUndoAddressChanges undoAddressChanges;
  TfUndoHistory undoHistory(&undoAddressChanges);
  instance.SetReceiver([&mainWindow](const std::string& text) { mainWindow.ReceiveArgument(text); });
  instance.SetActivator([&mainWindow] { mainWindow.ActivateFromSecondInstance(); });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow, [&mainWindow](QSessionManager& sm) {
    if (!mainWindow.QueryEndSession()) sm.cancel();
  });
  mainWindow.show();
  // What an earlier run that ended without closing its drawings left.
  OpenRecoveredDrawings();

  // The process's own arguments reach the same receiver as a second start's.
  for (const std::string& a : HandOverArguments(argc, argv)) mainWindow.ReceiveArgument(a);
  PrepareUpdateCheck();

  if (std::getenv(kCloseAfterShowVariable)) {
    QTimer::singleShot(0, &mainWindow, [&mainWindow] {
      std::printf("menu mode %d\n", mainWindow.MenuMode());
      std::fflush(stdout);
      mainWindow.close();
    });
  }
  app.setQuitOnLastWindowClosed(true);
  return app.exec();
}

}  // namespace krvn
