#include "shell/exchange_services.h"

#include "core/messages.h"
#include "shading/glshade/raytrace_export.h"
#include "exchange/mesh/stl_file.h"
#include "exchange/mesh/vrml_export.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "o2c/export/object_import.h"
#include "o2c/export/scene_export_run.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

// Every service the program does not have yet answers the same way: a
// report, and nothing written or changed.
bool NotAvailable() {
  platform::ShowMessageDialog(msg_get(kMsgFormatNotAvailable), platform::kMtInformation, platform::kMbOK);
  return false;
}

ExchangeServices g_default;
ExchangeServices* g_installed = nullptr;

}  // namespace

bool ExchangeServices::ImportFile(const std::string&) { return NotAvailable(); }
bool ExchangeServices::ExportDrawing(const std::string&, int32_t, int32_t, const DrawingExportOptions&) {
  return NotAvailable();
}
bool ExchangeServices::ExportRayTrace(const std::string& fileName) { return RayTraceExportFile(fileName); }
bool ExchangeServices::ExportStl(const std::string& fileName) { return StlExportFile(fileName); }
void ExchangeServices::ExportVrml() { VrmlExportCommand(); }
bool ExchangeServices::ImportSymbolFile(const std::string& fileName, SymRec& symbol) {
  return StlImportCommand(fileName, symbol);
}
bool ExchangeServices::ImportObjectSymbol(const std::string& fileName, SymRec& symbol) {
  SkpImportSettings settings;
  SkpImportOptions(kSkpModeViewer, settings);
  bool scratch = false;
  return ImportO2cSymbol(fileName, settings, symbol, scratch);
}
bool ExchangeServices::ImportModelSymbol(const std::string&, SymRec&) { return NotAvailable(); }
bool ExchangeServices::ExportModel(const std::string&, bool, int32_t) { return NotAvailable(); }
void ExchangeServices::ExportObjectViewer(int32_t tag) { ExportObjectViewerScene(tag); }
bool ExchangeServices::WriteObjectViewerScene(const std::string& fileName) {
  return WriteObjectViewerSceneFile(fileName);
}
void ExchangeServices::ExportForViewer() { NotAvailable(); }
void ExchangeServices::RunViewer(const std::string&) { NotAvailable(); }

ExchangeServices& Exchange() { return g_installed ? *g_installed : g_default; }

void SetExchangeServices(ExchangeServices* services) { g_installed = services; }

}  // namespace krvn
