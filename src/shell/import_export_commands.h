// The File menu's import item and export items and the View menu's
// hand-over of the drawing to the outside meeting viewer: the file dialogs
// around the exchange services (files/exchange_services.h), what each
// remembers (its filter index in the main INI file, its folder in the
// folder table), which format code it passes on, the overwrite question,
// and the command progress state while the dialog shows (3) and while an
// import or drawing export runs (10: the main window will not close then).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "shell/menu_items.h"

class QWidget;

namespace krvn {

class TfTalvex;

// Messages of the dialogs' option boxes.
inline constexpr int32_t kMsgFlattenAllEntities = 7483;
inline constexpr int32_t kMsgExportXRefsAsSymbols = 7484;

// A dialog's type list from message texts, each "description|patterns",
// joined by "|"; "??" in a text becomes the program's major version "21".
std::string ExchangeFilter(std::initializer_list<int32_t> messages);
// The DWG/DXF format code of the export dialog's filter index.
int32_t DrawingExportFormatCode(int32_t filterIndex);
// The 3D model version of the model export dialog's filter index.
int32_t ModelExportVersion(int32_t filterIndex);

// One file dialog of these commands. filterIndex goes in as the entry to
// select and comes back as the chosen one; options is a frame shown below
// the dialog's controls, which stays the caller's.
struct ExchangeDialog {
  std::string title;
  std::string filter;
  std::string defaultExt;
  std::string folder;
  std::string fileName;
  int32_t filterIndex = 1;
  bool save = true;
  QWidget* options = nullptr;
};
// Runs the dialog in progress state 3; true with the chosen program path.
bool RunExchangeDialog(ExchangeDialog& d, std::string& chosen);

// File > Import: a drawing goes to the file-crunch window's import, any
// other file to the exchange import.
void ImportCommand();
// File > Export > DWG, DXF, DWF (tags 1 to 6: DWG all layers, DWG layers
// that are on, DXF all, DXF on, DWF all, DWF on).
void DrawingExportCommand(int32_t tag);
// The drawing export of a layer mode and file type (1 DWG, 2 DXF, 3 DWF):
// the file dialog with the exporter's options, then the export.
bool DwgExportCommand(int32_t layerMode, int32_t fileType);
// File > Export: ray-trace scene (tag 1) or STL (tag 2).
void SceneExportCommand(int32_t tag);
// File > Export: the 3D model file.
void ModelExportCommand();
// View > meeting viewer: the drawing's object-viewer scene, and the active
// window's visible image, each written to the export folder and shown.
void ViewerSceneHandOver();
void ViewerImageHandOver();

// The handler of an import or export item, or of the in-house font
// conversion (shell/font_metafiles.h), by its component name; empty for
// other items.
MenuHandler ImportExportCommandHandler(TfTalvex* owner, const std::string& name);

}  // namespace krvn
