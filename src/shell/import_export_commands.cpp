#include "shell/import_export_commands.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "dialogs/controls/file_name_input.h"
#include "dialogs/controls/file_select_dialogs.h"
#include "exchange/sketchup/skp_export_bridge.h"
#include "files/drawing_names.h"
#include "files/file_crunch.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "files/exchange_services.h"
#include "shell/font_metafiles.h"
#include "dialogs/controls/form_dpi.h"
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
constexpr int32_t kMsgDxfExt = 1873;
constexpr int32_t kMsgDwfFilter = 4275;
constexpr int32_t kMsgDwfExt = 4274;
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

// An option box below a dialog's controls, set from its INI value.
struct OptionFrame {
  std::unique_ptr<QFrame> frame;
  QCheckBox* box = nullptr;

  OptionFrame(const char* objectName, int32_t caption, bool checked) : frame(std::make_unique<QFrame>()) {
    auto* layout = new QVBoxLayout(frame.get());
    box = new QCheckBox(platform::Cp1252ToQString(msg_get(caption)), frame.get());
    box->setObjectName(objectName);
    box->setChecked(checked);
    layout->addWidget(box);
    frame->adjustSize();
  }
};

std::string DrawingTitle() { return DwgFileTitle(); }

}  // namespace

std::string ExchangeFilter(std::initializer_list<int32_t> messages) {
  std::string filter;
  for (int32_t n : messages) {
    std::string text = msg_get(n);
    for (size_t at = text.find("??"); at != std::string::npos; at = text.find("??", at + 2)) text.replace(at, 2, "21");
    if (text.empty()) continue;
    if (!filter.empty()) filter += "|";
    filter += text;
  }
  return filter;
}

int32_t DrawingExportFormatCode(int32_t filterIndex) {
  switch (filterIndex) {
    case 1: return 32;
    case 2: return 27;
    case 3: return 24;
    case 4: return 21;
    case 5: return 18;
    case 7: return 14;
    case 8: return 13;
    case 9: return 12;
    default: return 15;
  }
}

int32_t ModelExportVersion(int32_t filterIndex) {
  static const int32_t kVersions[] = {2019, 2018, 2017, 2016, 2015, 2014, 2013, 8, 7};
  return filterIndex >= 1 && filterIndex <= 9 ? kVersions[filterIndex - 1] : 2015;
}

bool RunExchangeDialog(ExchangeDialog& d, std::string& chosen) {
  chosen.clear();
  ProgressStateHeld state(3);
  const int32_t dpi = DpiSetAwareness(1);
  bool ok = false;
  {
    TFrameFileDialog dialog(MainWindow());
    dialog.SaveMode = d.save;
    // Overwriting is asked by the command, once the name is known.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setWindowTitle(platform::Cp1252ToQString(d.title));
    const QStringList filters = NameFilters(d.filter);
    dialog.setNameFilters(filters);
    if (d.filterIndex >= 1 && d.filterIndex <= filters.size()) dialog.selectNameFilter(filters[d.filterIndex - 1]);
    if (!d.defaultExt.empty()) dialog.setDefaultSuffix(platform::Cp1252ToQString(d.defaultExt));
    if (!d.folder.empty()) dialog.setDirectory(QString::fromStdString(platform::ToNativePath(d.folder)));
    if (!d.fileName.empty()) dialog.selectFile(platform::Cp1252ToQString(d.fileName));
    if (d.options) dialog.SetFrame(d.options, 2);
    if (dialog.Execute()) {
      chosen = CurrentDialogFile(dialog);
      const int32_t index = static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
      if (index >= 1) d.filterIndex = index;
      ok = !chosen.empty();
    }
  }
  DpiSetAwareness(dpi);
  return ok;
}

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

bool DwgExportCommand(int32_t layerMode, int32_t fileType) {
  if (!ActiveAddrSpace() || fileType < 1 || fileType > 3) return false;
  const int32_t format = fileType - 1;  // 0 DWG, 1 DXF, 2 DWF
  if (const int32_t refusal = Exchange().DrawingExportRefusal(fileType)) {
    wrterri(refusal, true);
    return false;
  }
  std::unique_ptr<DrawingExportPanel> panel = Exchange().NewDrawingExportPanel(format == 2);
  std::unique_ptr<OptionFrame> flatten;
  if (!panel)
    flatten = std::make_unique<OptionFrame>("CBFlattenAll", kMsgFlattenAllEntities,
                                            Read_Ini_Bool("DXF_DWG", "Flatten All Entities", false));
  ExchangeDialog d;
  d.title = msg_get(kMsgExportTitle);
  d.filterIndex = Read_Ini_Integer("DXF_DWG", "Last Export", 2);
  d.folder = GetPathFolder(PATH_DXF, true);
  d.fileName = DrawingTitle();
  d.options = panel ? panel->Frame() : flatten->frame.get();
  if (format == 0) {
    d.filter = ExchangeFilter({6693, 5807, 5549, 5121, 5119, 2847, 2776, 2777, 2778});
    d.defaultExt = msg_get(kMsgDwgExt);
  } else if (format == 1) {
    d.filter = ExchangeFilter({6694, 5808, 5550, 5122, 5120, 2848, 2779, 2780, 2781});
    d.defaultExt = msg_get(kMsgDxfExt);
  } else {
    d.filter = ExchangeFilter({kMsgDwfFilter});
    d.defaultExt = msg_get(kMsgDwfExt);
    d.filterIndex = 1;
  }
  std::string file;
  if (!RunExchangeDialog(d, file)) return false;
  int32_t code = 0;
  if (format != 2) {
    Write_Ini_Integer("DXF_DWG", "Last Export", d.filterIndex);
    code = DrawingExportFormatCode(d.filterIndex);
  }
  DrawingExportOptions options;
  if (panel) panel->Answers(options);
  else options.flattenAll = flatten->box->isChecked();
  Write_Ini_Bool("DXF_DWG", "Flatten All Entities", options.flattenAll);
  if (!FileWritable(file, true)) return false;
  bool ok = false;
  {
    ProgressStateHeld state(10);
    ok = Exchange().ExportDrawing(file, code, layerMode, options);
  }
  // The exporter may have put its own key filter in place.
  if (ActiveDrawingWindow()) SetAppMessageHook(true);
  if (ok) SetPathFolder(file, PATH_DXF, false);
  return ok;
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
