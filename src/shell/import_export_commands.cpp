#include "shell/import_export_commands.h"

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "exchange/sketchup/skp_export_bridge.h"
#include "files/drawing_names.h"
#include "files/file_crunch.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "files/exchange_services.h"
#include "exchange/dwg/dwg_export_command.h"
#include "shell/font_metafiles.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "shell/symbol_browser_frame.h"
#include "shell/window_image.h"

namespace krvn {

namespace {

// Titles, type lists and default extensions.
constexpr int32_t kMsgImportTitle = 2772;
constexpr int32_t kMsgDwgExt = 2397;
constexpr int32_t kMsgExportTitle = 2775;
constexpr int32_t kMsgRayTraceFilter = 2854;
constexpr int32_t kMsgRayTraceExt = 2875;
constexpr int32_t kMsgStlFilter = 4071;
constexpr int32_t kMsgStlExt = 4074;
constexpr int32_t kMsgModelTitle = 4764;
constexpr int32_t kMsgModelExt = 4763;

// Zooms to the recalculated extents, as the View menu's item does.
constexpr int32_t kKeyZoomRecalcExtents = 6500;

using platform::BusyCursor;

std::string ExtensionOf(const std::string& name) {
  const std::string file = FileNameOf(name);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot);
}

std::string DrawingTitle() { return DwgFileTitle(); }

}  // namespace

void ImportCommand() {
  if (!ActiveAddrSpace()) return;
  ExchangeDialog d;
  d.title = msg_get(kMsgImportTitle);
  d.filter = ExchangeFilter({5037, 5038, 5039, 5040});
  d.filterIndex = Read_Ini_Integer("General", "Last Import Type", 2);
  d.defaultExt = msg_get(kMsgDwgExt);
  d.folder = GetPathFolder(PATH_DXF, true);
  d.save = false;
  std::string file;
  if (!RunExchangeDialog(d, file)) return;
  SetPathFolder(file, PATH_DXF, false);
  Write_Ini_Integer("General", "Last Import Type", d.filterIndex);

  if (IsAecFileExt(ExtensionOf(file), true)) {
    {
      TfFileCrunch crunch(MainWindow());
      crunch.ImportDrawing(file);
    }
    if (TFrameSymBrowse* browser = SymBrowser(); browser && browser->BrowserVisible()) browser->LoadSettings(true);
    if (ActiveDrawingWindow()) DispatchKey(kKeyZoomRecalcExtents);
    return;
  }
  // Another program's file: the exchange import, during which the main
  // window will not close.
  std::string line;
  getmsgline(line);
  const int hook = AppMessageHookMode();
  {
    ProgressStateHeld state(10);
    Exchange().ClearImportReport();
    Exchange().ImportFile(AnsiUpperCase(file));
  }
  if (hook == 0) RemoveAppMessageHook();
  else SetAppMessageHook(hook == 1);
  wrtmsg(line, true);
}

void DrawingExportCommand(int32_t tag) {
  if (tag < 1 || tag > 6) return;
  DwgExportCommand(tag % 2 == 1 ? kExportAllLayers : kExportLayersOn, (tag - 1) / 2 + 1);
}

void SceneExportCommand(int32_t tag) {
  if (!ActiveAddrSpace() || (tag != 1 && tag != 2)) return;
  const bool stl = tag == 2;
  const int32_t folder = stl ? PATH_O2C : PATH_KVRENDER;
  ExchangeDialog d;
  d.title = msg_get(kMsgExportTitle);
  d.filter = ExchangeFilter({stl ? kMsgStlFilter : kMsgRayTraceFilter});
  d.defaultExt = msg_get(stl ? kMsgStlExt : kMsgRayTraceExt);
  d.folder = GetPathFolder(folder, true);
  d.fileName = DrawingTitle();
  std::string file;
  if (!RunExchangeDialog(d, file)) return;
  if (!FileWritable(file, true)) return;
  const bool ok = stl ? Exchange().ExportStl(file) : Exchange().ExportRayTrace(file);
  if (ok) SetPathFolder(file, folder, false);
}

void ModelExportCommand() {
  if (!ActiveAddrSpace()) return;
  TSkpExportDialog asSymbols;
  ExchangeDialog d;
  d.title = msg_get(kMsgModelTitle);
  d.filter = ExchangeFilter({6712, 6711, 6710, 6709, 5836, 5831, 5832, 5654, 5655});
  d.defaultExt = msg_get(kMsgModelExt);
  d.folder = GetPathFolder(PATH_SKETCHUP, true);
  d.filterIndex = Read_Ini_Integer("SketchUp", "Last Export", 1);
  d.fileName = DrawingTitle();
  d.options = asSymbols.Frame();
  std::string file;
  if (!RunExchangeDialog(d, file)) return;
  const int32_t version = ModelExportVersion(d.filterIndex);
  const bool xrefsAsSymbols = asSymbols.SkpExportXrefsAsSymbols();
  if (!FileWritable(file, true)) return;
  if (Exchange().ExportModel(file, xrefsAsSymbols, version)) SetPathFolder(file, PATH_SKETCHUP, false);
  Write_Ini_Bool("SketchUp", "Export XRefs as Symbols", xrefsAsSymbols);
  Write_Ini_Integer("SketchUp", "Last Export", d.filterIndex);
}

void ViewerSceneHandOver() {
  if (!ActiveAddrSpace()) return;
  const std::string file = GetPathFolder(PATH_DXF, true) + DrawingTitle() + ".o2c";
  bool written = false;
  {
    BusyCursor busy;
    written = Exchange().WriteObjectViewerScene(file);
  }
  if (written) Exchange().RunViewer(file);
}

void ViewerImageHandOver() {
  // A shading window would hand over its own picture; the drawing windows
  // are the only children this system has.
  TDrawform* w = ActiveDrawingWindow();
  if (!w) return;
  const std::string file = GetPathFolder(PATH_DXF, true) + DrawingTitle() + ".bmp";
  bool written = false;
  {
    BusyCursor busy;
    written = SaveWindowImage(w->Surface(), file, w->Caption(), w);
  }
  if (written) Exchange().RunViewer(file);
}

MenuHandler ImportExportCommandHandler(TfTalvex*, const std::string& name) {
  if (name == "mImport") return [](QAction*) { ImportCommand(); };
  static const char* const kDrawingExports[] = {"mDwgAll", "mDwgOn", "mDxfAll", "mDxfOn", "mDwfAll", "mDwfOn"};
  for (int32_t i = 0; i < 6; ++i)
    if (name == kDrawingExports[i]) return [tag = i + 1](QAction*) { DrawingExportCommand(tag); };
  if (name == "mRay") return [](QAction*) { SceneExportCommand(1); };
  if (name == "mExportSTL") return [](QAction*) { SceneExportCommand(2); };
  if (name == "mExportskp") return [](QAction*) { ModelExportCommand(); };
  if (name == "mVRML")
    return [](QAction*) {
      if (ActiveAddrSpace()) Exchange().ExportVrml();
    };
  if (name == "mExporto2c" || name == "mExport3ds")
    return [tag = name == "mExport3ds" ? 1 : 0](QAction*) {
      if (ActiveAddrSpace()) Exchange().ExportObjectViewer(tag);
    };
  if (name == "mViewEz2D")
    return [](QAction*) {
      if (ActiveAddrSpace()) Exchange().ExportForViewer();
    };
  if (name == "mViewEz3D") return [](QAction*) { ViewerSceneHandOver(); };
  if (name == "mViewEzBmp" || name == "mShaderViewEzBmp") return [](QAction*) { ViewerImageHandOver(); };
  if (name == "mCHREMF") return [](QAction*) { FontMetafilesCommand(); };
  return nullptr;
}

}  // namespace krvn
