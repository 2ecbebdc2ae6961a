// The exchange services of the DWG/DXF import.
#include "exchange/dwg/dwg_exchange.h"

#include <string>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "exchange/dwg/export_dialog.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_dwg_file.h"
#include "exchange/dwg/symbol_xref_convert.h"
#include "exchange/sketchup/skp_export_bridge.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "files/file_crunch.h"
#include "database/export_form.h"
#include "files/exchange_services.h"
#include "exchange/dwg/dwg_export_command.h"

namespace krvn::dxf {

namespace {

class DwgExchangeServices : public ExchangeServices {
 public:
  bool ImportFile(const std::string& fileName) override { return ImportDwgFile(fileName); }
  bool ExportDrawing(const std::string& fileName, int32_t formatCode, int32_t layerMode,
                     const DrawingExportOptions& options) override {
    return DwgExportWithOptions(fileName, formatCode, layerMode, options);
  }
  int32_t DrawingExportRefusal(int32_t fileType) override {
    return fileType == 1 ? kMsgDwgNotWritten : fileType == 3 ? kMsgDwfNotWritten : 0;
  }
  std::unique_ptr<DrawingExportPanel> NewDrawingExportPanel(bool dwf) override {
    return std::make_unique<TAcadExportDialog>(dwf);
  }
  void ExportForViewer() override { DwgExportViewerFile(); }
  bool SymbolToXref(EntRecord& instance) override { return dxf::SymbolToXref(instance); }
  bool SymbolToSelfXref(EntRecord& instance) override { return dxf::SymbolToSelfXref(instance); }
  bool SymbolToXrefFile(EntRecord& instance, const std::string& fileName) override {
    return dxf::SymbolToXrefFile(instance, fileName);
  }
  bool SymbolEditOpen(const SymRec& symbol) override { return dxf::SymbolEditOpen(symbol); }
  int32_t SymbolEditSave(const std::string& symbolFile, bool toFile) override {
    return dxf::SymbolEditSave(symbolFile, toFile);
  }
  void SymbolEditForget(const std::string& fileName) override { dxf::SymbolEditForget(fileName); }
  std::string SymbolEditOwner(const std::string& symbolFile) override { return dxf::SymbolEditOwner(symbolFile); }
  bool ImportModelSymbol(const std::string& fileName, SymRec& symbol) override {
    SkpImportSettings settings;
    SkpImportOptions(kSkpModeSketchUp, settings);
    return SkpImportFile(fileName, settings, symbol);
  }
  bool IsModelFile(const std::string& fileName) override { return SkpFileIsModel(fileName, false); }
  bool ModelToDrawingFile(const std::string& fileName, const std::string& drawingFile) override {
    return SkpModelToDrawingFile(fileName, drawingFile);
  }
  bool ExportModel(const std::string& fileName, bool xrefsAsSymbols, int32_t version) override {
    return SkpExportFile(fileName, xrefsAsSymbols, version);
  }
};

// The macro built-in's export: the file name comes as a short string.
bool DwgExportRunEntry(const uint8_t* fileName, int32_t releaseCode, int32_t layerScope) {
  return DwgExportRun(api::ShortIn(fileName), releaseCode, layerScope);
}

}  // namespace

void InstallDwgExchangeServices() {
  static DwgExchangeServices services;
  SetExchangeServices(&services);
  // The file-crunch window's DWG and DXF items export the layers it ticks.
  TfFileCrunch::InterchangeExportHook() = [](int32_t kind) { return DwgExportCommand(1, kind); };
  KRVN_REGISTER_EXPORT_FORM("DwgExportRun", &DwgExportRunEntry,
                            "bool DwgExportRun(const uint8_t* fileName, int32_t releaseCode, int32_t layerScope)");
}

bool DwgExportWithOptions(const std::string& fileName, int32_t releaseCode, int32_t layerScope,
                          const DrawingExportOptions& options) {
  DwgExportAnswers answers;
  answers.useTable = options.useTable;
  answers.explode3D = options.explode3D;
  answers.customLines = options.customLines;
  answers.flatten = options.flattenAll;
  answers.knockOutBorders = options.knockOutBorders;
  answers.selfXrefsOnly = options.selfXrefsOnly;
  answers.mergeSymbolLayers = options.mergeSymbolLayers;
  answers.xrefChoice = options.xrefChoice;
  DwgExportSetOptions(answers);
  // The dialog's unit choice holds for the run only. A drawing in decimal
  // feet or decimal inches offered under its own item ("feet") keeps its
  // unit: the file's length unit is the same, and its dimensions then say
  // in the file what the drawing shows, not feet and inches.
  const int32_t unitType = SavevarUnitSystem();
  int32_t runType = options.unitType;
  if (runType >= 0 && (unitType == kUnitDecimalFeet || unitType == kUnitDecimalInch) &&
      ExportUnitItemOf(unitType, As1100ExportsAsMm()) == ExportUnitItemOf(runType, As1100ExportsAsMm()) &&
      ExportUnitRowOf(unitType, As1100ExportsAsMm()).scale == ExportUnitRowOf(runType, As1100ExportsAsMm()).scale)
    runType = unitType;
  if (runType >= 0) SetSavevarUnitSystem(runType);
  const bool ok = DwgExportRun(fileName, releaseCode, layerScope);
  SetSavevarUnitSystem(unitType);
  return ok;
}

}  // namespace krvn::dxf
