#include "shell/shell_dialog_commands.h"

#include <string>

#include "commands/dialog_commands.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "files/exchange_services.h"
#include "exchange/dwg/dwg_export_command.h"
#include "shell/import_export_commands.h"
#include "shell/multi_view.h"

namespace krvn {

namespace {

constexpr int32_t kCmdDxfExport = 114;
constexpr int32_t kCmdDwgExport = 3017;
constexpr int32_t kCmdDwgExportLayersOn = 3018;
constexpr int32_t kCmdMultiViewScale = 3005;
constexpr int32_t kCmdModelSymbol = 5005;
constexpr int32_t kCmdObjectSymbol = 5006;
constexpr int32_t kCmdExchangeSymbol = 5007;
constexpr int32_t kPromptMultiViewScale = 5667;

int32_t ExportCommand(DialogCommandRecord& r) {
  const int32_t command = r.command;
  r.command = 0;
  switch (command) {
    case kCmdDxfExport: DwgExportCommand(kExportAllLayers, 2); break;
    case kCmdDwgExport: DwgExportCommand(kExportAllLayers, 1); break;
    case kCmdDwgExportLayersOn: DwgExportCommand(kExportLayersOn, 1); break;
    default: break;
  }
  return kResultDone;
}

int32_t AskMultiViewScale(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  m.intValue = Prefs.ScaleCorrectionPercentage;
  int32_t next = kResultDone;
  callGetint(kPromptMultiViewScale, &m.intValue, 3, 0, &m.intReq, &next);
  return next;
}

int32_t TakeMultiViewScale(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  // A scale of no percent is asked again.
  if (m.intValue < 1) return kCmdMultiViewScale;
  Prefs.ScaleCorrectionPercentage = m.intValue;
  Write_Ini_Integer("MultiView Windows", "Scale Correction Percentage", m.intValue);
  if (TMViewClass* views = MultiViews()) views->RedrawAll();
  return 0;
}

// The file named by the pending text imported as a symbol (a 3D model, a
// scene or 3DS file by the object import, an STL file by the exchange
// import) and placed; nothing to place when the import gave no symbol.
int32_t PlaceImportedSymbol(DialogCommandRecord& r) {
  DialogCommandMore& m = r.more;
  const int32_t command = r.command;
  r.command = 0;
  const std::string file = pending_text;
  if (file.empty() || file.size() > 255) return kResultDone;
  ExchangeServices& exchange = Exchange();
  const bool imported = command == kCmdModelSymbol    ? exchange.ImportModelSymbol(file, m.symbol)
                        : command == kCmdObjectSymbol ? exchange.ImportObjectSymbol(file, m.symbol)
                                                      : exchange.ImportSymbolFile(file, m.symbol);
  if (!imported) return kResultDone;
  int32_t next = kResultDone;
  menuSymPlace(&m.symbol, point{0, 0, 0}, &m.place, &next);
  return next;
}

}  // namespace

void RegisterShellDialogCommands() {
  AddDialogCommands(kCmdDxfExport, kCmdDxfExport, {&ExportCommand});
  AddDialogCommands(kCmdDwgExport, kCmdDwgExportLayersOn, {&ExportCommand});
  AddDialogCommands(kCmdMultiViewScale, kCmdMultiViewScale, {&AskMultiViewScale, &TakeMultiViewScale});
  AddDialogCommands(kCmdModelSymbol, kCmdExchangeSymbol, {&PlaceImportedSymbol});
}

}  // namespace krvn
