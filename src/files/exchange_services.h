// The formats of other programs as the shell's import and export commands
// meet them: one interface over the exchange formats (drawing interchange
// files, ray-trace scenes, STL, VRML, 3D models) and the object-viewer and
// meeting-viewer hand-overs. The exchange subsystem installs its
// implementation; until it does, the default one reports that the format is
// not available and changes nothing, so every command path runs through to
// its dialogs and settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace krvn {

struct EntRecord;
struct SymRec;

// "This format is not available yet."
inline constexpr int32_t kMsgFormatNotAvailable = 7482;

// Layer modes of the drawing export.
inline constexpr int32_t kExportAllLayers = 2;
inline constexpr int32_t kExportLayersOn = 1;

// What the export dialog hands to the drawing export besides the file.
struct DrawingExportOptions {
  bool flattenAll = false;
  bool useTable = false;
  bool explode3D = false;
  bool customLines = true;
  bool knockOutBorders = false;
  bool mergeSymbolLayers = false;
  bool selfXrefsOnly = false;
  int32_t xrefChoice = 0;  // 1 references exported as such, 2 bound as symbols
  int32_t unitType = -1;   // the unit type for the run; -1 the drawing's own
};

// The options panel an exchange service puts below the export's file
// dialog in place of the plain flatten box.
class DrawingExportPanel {
 public:
  virtual ~DrawingExportPanel() = default;
  virtual QWidget* Frame() = 0;
  // The answers as the panel shows them; called after the dialog's OK.
  virtual void Answers(DrawingExportOptions& options) = 0;
};

class ExchangeServices {
 public:
  virtual ~ExchangeServices() = default;
  // A file of another program into the active drawing (the name comes
  // upper-cased), fitted to its new extents afterwards. The import's
  // report list is cleared first.
  virtual void ClearImportReport() {}
  virtual bool ImportFile(const std::string& fileName);
  // The drawing as a DWG, DXF or DWF file: format code of the version
  // (0 for DWF), layer mode kExportAllLayers or kExportLayersOn.
  virtual bool ExportDrawing(const std::string& fileName, int32_t formatCode, int32_t layerMode,
                             const DrawingExportOptions& options);
  // The message refusing a drawing export of file type 1 (DWG), 2 (DXF) or
  // 3 (DWF) before any dialog; 0 lets it go on.
  virtual int32_t DrawingExportRefusal(int32_t) { return 0; }
  // The options panel of the drawing export's dialog; null keeps the
  // flatten box.
  virtual std::unique_ptr<DrawingExportPanel> NewDrawingExportPanel(bool) { return nullptr; }
  virtual bool ExportRayTrace(const std::string& fileName);
  virtual bool ExportStl(const std::string& fileName);
  // VRML 1.0 export with its own dialog.
  virtual void ExportVrml();
  // A 3D model file imported as a symbol of the active drawing, with the
  // model import's settings; false when no symbol resulted.
  virtual bool ImportModelSymbol(const std::string& fileName, SymRec& symbol);
  // An exchange file (an STL model) imported as a symbol of the active
  // drawing; an existing symbol of the name it gets is the result as it is.
  virtual bool ImportSymbolFile(const std::string& fileName, SymRec& symbol);
  // A scene file or a 3DS file imported as a symbol of the active drawing
  // by the object import (the scene import's settings); an existing symbol
  // of the file's path without extension is the result as it is.
  virtual bool ImportObjectSymbol(const std::string& fileName, SymRec& symbol);
  // Whether the file is a 3D model that ModelToDrawingFile takes; the
  // reference loader asks before it tries any other form.
  virtual bool IsModelFile(const std::string&) { return false; }
  // The model written as a drawing file, the active drawing left as it was.
  virtual bool ModelToDrawingFile(const std::string&, const std::string&) { return false; }
  // A 3D model file of the given version (2019 ... 2013, 8, 7).
  virtual bool ExportModel(const std::string& fileName, bool xrefsAsSymbols, int32_t version);
  // The object-viewer scene exporter: 0 an object-viewer scene, 1 a 3DS
  // file, each with the exporter's own dialog.
  virtual void ExportObjectViewer(int32_t tag);
  // The drawing's object-viewer scene written to fileName without asking.
  virtual bool WriteObjectViewerScene(const std::string& fileName);
  // The outside meeting viewer: whether it is installed, the drawing as a
  // DWG file for it (and the viewer started), the viewer started on a file.
  virtual bool ViewerInstalled() { return false; }
  virtual void ExportForViewer();
  virtual void RunViewer(const std::string& fileName);

  // Symbol instances turned back into references, and the symbol editing
  // windows. Without the exchange nothing is converted, no symbol opens for
  // editing and a symbol editor's save writes nothing (2).
  // The instance of a symbol made from a reference becomes that reference.
  virtual bool SymbolToXref(EntRecord&) { return false; }
  // The instance becomes a reference of the active drawing's own file.
  virtual bool SymbolToSelfXref(EntRecord&) { return false; }
  // The symbol written as the drawing file, the instance a reference of it.
  virtual bool SymbolToXrefFile(EntRecord&, const std::string&) { return false; }
  // The symbol opened as a drawing in a window of its own.
  virtual bool SymbolEditOpen(const SymRec&) { return false; }
  // A symbol editor's drawing written back as its symbol: 1 written, 2 not.
  virtual int32_t SymbolEditSave(const std::string&, bool) { return 2; }
  // A drawing window closing: the editing list forgets its name.
  virtual void SymbolEditForget(const std::string&) {}
  // The file name, upper case, of the drawing a symbol editor came from.
  virtual std::string SymbolEditOwner(const std::string&) { return {}; }
};

// The formats the program writes and reads itself, which an implementation
// answers with unless it overrides them. The subsystems that own them come
// above this interface, so start-up installs them; until then each reports
// that the format is not available.
struct ExchangeBuiltins {
  std::function<bool(const std::string&)> exportRayTrace;
  std::function<bool(const std::string&)> exportStl;
  std::function<void()> exportVrml;
  std::function<bool(const std::string&, SymRec&)> importSymbolFile;
  std::function<bool(const std::string&, SymRec&)> importObjectSymbol;
  std::function<void(int32_t)> exportObjectViewer;
  std::function<bool(const std::string&)> writeObjectViewerScene;
};
void SetExchangeBuiltins(ExchangeBuiltins builtins);

// The installed implementation, else the default.
ExchangeServices& Exchange();
// Installs an implementation the caller keeps alive; null puts the default
// back.
void SetExchangeServices(ExchangeServices* services);

}  // namespace krvn
