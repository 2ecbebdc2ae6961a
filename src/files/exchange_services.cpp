#include "files/exchange_services.h"

#include <utility>

#include "core/messages.h"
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
ExchangeBuiltins g_builtins;

}  // namespace

bool ExchangeServices::ImportFile(const std::string&) { return NotAvailable(); }
bool ExchangeServices::ExportDrawing(const std::string&, int32_t, int32_t, const DrawingExportOptions&) {
  return NotAvailable();
}
bool ExchangeServices::ExportRayTrace(const std::string& fileName) {
  return g_builtins.exportRayTrace ? g_builtins.exportRayTrace(fileName) : NotAvailable();
}
bool ExchangeServices::ExportStl(const std::string& fileName) {
  return g_builtins.exportStl ? g_builtins.exportStl(fileName) : NotAvailable();
}
void ExchangeServices::ExportVrml() {
  if (g_builtins.exportVrml) g_builtins.exportVrml();
  else NotAvailable();
}
bool ExchangeServices::ImportSymbolFile(const std::string& fileName, SymRec& symbol) {
  return g_builtins.importSymbolFile ? g_builtins.importSymbolFile(fileName, symbol) : NotAvailable();
}
bool ExchangeServices::ImportObjectSymbol(const std::string& fileName, SymRec& symbol) {
  return g_builtins.importObjectSymbol ? g_builtins.importObjectSymbol(fileName, symbol) : NotAvailable();
}
bool ExchangeServices::ImportModelSymbol(const std::string&, SymRec&) { return NotAvailable(); }
bool ExchangeServices::ExportModel(const std::string&, bool, int32_t) { return NotAvailable(); }
void ExchangeServices::ExportObjectViewer(int32_t tag) {
  if (g_builtins.exportObjectViewer) g_builtins.exportObjectViewer(tag);
  else NotAvailable();
}
bool ExchangeServices::WriteObjectViewerScene(const std::string& fileName) {
  return g_builtins.writeObjectViewerScene ? g_builtins.writeObjectViewerScene(fileName) : NotAvailable();
}
void ExchangeServices::ExportForViewer() { NotAvailable(); }
void ExchangeServices::RunViewer(const std::string&) { NotAvailable(); }

void SetExchangeBuiltins(ExchangeBuiltins builtins) { g_builtins = std::move(builtins); }

ExchangeServices& Exchange() { return g_installed ? *g_installed : g_default; }

void SetExchangeServices(ExchangeServices* services) { g_installed = services; }

}  // namespace krvn
