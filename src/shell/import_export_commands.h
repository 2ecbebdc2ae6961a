// The File menu's import item and export items and the View menu's
// hand-over of the drawing to the outside meeting viewer: the file dialogs
// around the exchange services (files/exchange_services.h), what each
// remembers (its filter index in the main INI file, its folder in the
// folder table), which format code it passes on, the overwrite question,
// and the command progress state while the dialog shows (3) and while an
// import or drawing export runs (10: the main window will not close then).
#pragma once

#include <cstdint>
#include <string>

#include "exchange/exchange_dialog.h"
#include "shell/menu_items.h"

namespace krvn {

class TfTalvex;

// File > Import: a drawing goes to the file-crunch window's import, any
// other file to the exchange import.
void ImportCommand();
// File > Export > DWG, DXF, DWF (tags 1 to 6: DWG all layers, DWG layers
// that are on, DXF all, DXF on, DWF all, DWF on), by DwgExportCommand
// (exchange/dwg/dwg_export_command.h).
void DrawingExportCommand(int32_t tag);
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
