// Where the scene export is started from: the view export shown in the
// object viewer or the quick viewer, the exports with a save dialog, and
// the export without a dialog to the DXF folder.
#include <QtGui/QGuiApplication>

#include <chrono>
#include <thread>

#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "o2c/export/scene_export.h"
#include "o2c/export/scene_export_run.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/quick_viewer.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "commands/active_drawing.h"
#include "exchange/exchange_dialog.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

bool g_viewRunning = false;

}  // namespace

void TViewVazez::Show(const std::string& file, const std::string& title, bool quick, bool deleteFile,
                      bool viewerOption) {
  if (!platform::FileExists(file)) return;
  if (quick) {
    auto* form = new TFo2cQuickForm(Shell().MainWidget());
    form->setAttribute(Qt::WA_DeleteOnClose);
    TFo2cQuickForm::Register(form);
    if (!title.empty()) form->setWindowTitle(QString::fromStdString(title));
    form->show();
    form->LoadFile(file);
    if (deleteFile) platform::DeleteFile(file);
    return;
  }
  auto viewer = std::make_unique<TfObjViewer>(nullptr);
  viewer->SetRememberView(viewerOption);
  viewer->LoadObjectFile(file, false);
  if (!title.empty()) viewer->setWindowTitle(viewer->windowTitle() + QString::fromStdString(" : " + title));
  viewer->Execute();
  viewer.reset();
  if (deleteFile) platform::DeleteFile(file);
}

bool TViewVazez::ViewExport(const std::vector<EntRecord>* entities, bool open, bool quick, bool viewerOption) {
  if (!Shell().HasActiveDrawing() || !PlayerAvailable || !ActiveAddrSpace()) return false;
  const std::string file = GetPathFolder(PATH_SWAP, true) + DwgFileTitle() + ".o2c";
  if (platform::FileExists(file)) platform::DeleteFile(file);
  Export(file, entities);
  if (open) Show(file, DwgFileTitle(), quick, true, viewerOption && !entities && !usedSelection_);
  return platform::FileExists(file);
}

void TViewVazez::Run(bool viewerOption, bool quick, const std::vector<EntRecord>* entities) {
  if (g_viewRunning || !readSettings_) return;
  g_viewRunning = true;
  ownsRun_ = true;
  platform::BusyCursor busy;
  ViewExport(entities, true, quick, viewerOption);
}

bool TViewVazez::Running() { return g_viewRunning; }

void TViewVazez::EndRun() {
  if (ownsRun_) g_viewRunning = false;
  ownsRun_ = false;
}

bool TViewVazez::ExportWithDialog(bool threeDs) {
  if (!ActiveAddrSpace()) return false;
  ExchangeDialog d;
  d.save = true;
  d.defaultExt = msg_get(threeDs ? kMsg3dsSaveExt : kMsgSceneSaveExt);
  d.title = msg_get(threeDs ? kMsg3dsSaveTitle : kMsgSceneSaveTitle);
  d.filter = msg_get(threeDs ? kMsg3dsSaveFilter : kMsgSceneSaveFilter);
  d.folder = GetPathFolder(PATH_O2C, true);
  d.fileName = DwgFileTitle();
  std::string file;
  if (!RunExchangeDialog(d, file)) return false;
  SetPathFolder(file, PATH_O2C, false);
  settings.threeDs = threeDs;
  return Export(file);
}

bool TViewVazez::ExportToDxfFolder(std::string& file) {
  file.clear();
  if (!ActiveAddrSpace()) return false;
  // Cut to a fixed width the name could lose its folder's end or its
  // extension: it is kept whole.
  file = GetPathFolder(PATH_DXF, true) + DwgFileTitle() + ".o2c";
  return Export(file);
}

// ---- the entries of the menus ------------------------------------------------------------------

void ObjectViewerCommand(bool quick, const std::vector<EntRecord>* entities) {
  if (!ActiveAddrSpace()) return;
  const int32_t pause = Read_Ini_Integer("o2cViewer", "Launch Pause", 750);
  if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(pause, 10000)));
  TViewVazez v(true);
  v.Run(SvViewerRememberLastView(), quick, entities);
}

bool ObjectViewerMenuCommand() {
  if (!PlayerAvailable) return false;
  ObjectViewerCommand((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0);
  return true;
}

void ExportObjectViewerScene(int32_t tag) {
  TViewVazez v(true);
  v.ExportWithDialog(tag == 1);
}

bool WriteObjectViewerSceneFile(const std::string& fileName) {
  TViewVazez v(false);
  return v.Export(fileName);
}

namespace {

constexpr int32_t kCmdObjectViewer = 1039;
constexpr int32_t kCmdQuickViewer = 3049;

int32_t ViewerCommand(DialogCommandRecord& r) {
  const bool quick =
      r.command == kCmdQuickViewer || (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
  r.command = 0;
  ObjectViewerCommand(quick);
  return kResultDone;
}

}  // namespace

void RegisterViewerDialogCommands() {
  AddDialogCommands(kCmdObjectViewer, kCmdObjectViewer, {&ViewerCommand});
  AddDialogCommands(kCmdQuickViewer, kCmdQuickViewer, {&ViewerCommand});
}

}  // namespace krvn
