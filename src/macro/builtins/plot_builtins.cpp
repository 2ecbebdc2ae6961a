// The macro language's plot built-ins (function table entries 129 to 138):
// the layout sheet to plot, layout mode, the pen table, the printer and the
// list of installed printers. plot_open and plot_mode are macro input
// states of the plotting subsystem (menus 2035 and 2036); their entries
// store those numbers.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "macro/builtins/builtin_dispatch.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "plotting/batch/batch_run.h"
#include "plotting/batch/macro_plot.h"
#include "plotting/layout/layout_mode.h"
#include "plotting/layout/layout_settings.h"

namespace krvn {

namespace evm_plot {

namespace {

// The width of one name of plot_printers' array: a short string of 80.
constexpr int32_t kPrinterNameSlot = 81;
constexpr int32_t kPrinterNameSlots = 50;

bool Failed() { return EvmRegs.evm_errorshown; }

std::string ReadArg(const EvmStringArg& s) { return evm_rdstr(s.address, s.capacity()); }

}  // namespace

void BuiltinPlotSetSheetName(int32_t&) {
  const EvmStringArg name = evm_popstrarg();
  if (Failed()) return;
  int32_t sheet = 0;
  const bool found = FindSheetByName(ReadArg(name), sheet);
  if (found) {
    SetSavevarLayoutSheet(sheet);
    SetSavevarLayoutMode(true);
  }
  evm_pushbool(found);
}

void BuiltinPlotSetSheet(int32_t&) {
  const int16_t n = evm_popint();
  if (Failed()) return;
  const bool ok = n >= 1 && n <= 256;
  if (ok) {
    SetSavevarLayoutSheet(n - 1);
    SetSavevarLayoutMode(true);
  }
  evm_pushbool(ok);
}

void BuiltinPlotSheetName(int32_t&) {
  const EvmStringArg name = evm_popstrarg();
  const int16_t n = evm_popint();
  if (Failed()) return;
  const bool ok = n >= 1 && n <= 256;
  if (ok) evm_wrstr(name.address, SheetDisplayName(n - 1), name.capacity());
  if (!Failed()) evm_pushbool(ok);
}

void BuiltinPlotLayoutOff(int32_t&) {
  const bool flag = evm_popbool();
  if (Failed()) return;
  SetSavevarLayoutMode(!flag);
}

void BuiltinPlotClose(int32_t&) { MacroPlot().Close(); }

void BuiltinPlotPenTable(int32_t&) {
  const EvmStringArg name = evm_popstrarg();
  if (Failed()) return;
  evm_pushbool(MacroPlot().SetPenTable(ReadArg(name)));
}

void BuiltinPlotPrinter(int32_t&) {
  const EvmStringArg error = evm_popstrarg();
  const EvmStringArg name = evm_popstrarg();
  if (Failed()) return;
  std::string text;
  const bool ok = MacroPlot().SetPrinter(ReadArg(name), text);
  evm_wrstr(error.address, text, error.capacity());
  if (!Failed()) evm_pushbool(ok);
}

// The array comes by address alone: only the names there are, inside the
// fifty slots the macro declares, are written, and nothing when the slots
// would leave the macro's memory.
void BuiltinPlotPrinters(int32_t&) {
  const int32_t countAddr = evm_poplong();
  const int32_t namesAddr = evm_poplong();
  if (Failed()) return;
  const std::vector<std::string> names = MacroPlotPrinterNames();
  const int32_t count = static_cast<int32_t>(names.size());
  // More printers than slots fill the fifty slots; only those must fit.
  const int32_t written = std::min(count, kPrinterNameSlots);
  uint8_t probe = 0;
  if (written > 0 && !evm_read(&probe, namesAddr + written * kPrinterNameSlot - 1, 1)) return;
  for (int32_t i = 0; i < written && !Failed(); ++i)
    evm_wrstr(namesAddr + i * kPrinterNameSlot, names[static_cast<size_t>(i)], kPrinterNameSlot - 1);
  if (!Failed()) evm_wrint(countAddr, static_cast<int16_t>(count));
}

}  // namespace evm_plot

void RegisterPlotBuiltins() {
  using namespace evm_plot;
  RegisterEvmEntries({
      {2, 129, &BuiltinPlotSetSheetName},
      {2, 130, &BuiltinPlotSetSheet},
      {2, 131, &BuiltinPlotSheetName},
      {2, 132, &BuiltinPlotLayoutOff},
      {2, 135, &BuiltinPlotClose},
      {2, 136, &BuiltinPlotPenTable},
      {2, 137, &BuiltinPlotPrinter},
      {2, 138, &BuiltinPlotPrinters},
  });
}

}  // namespace krvn
