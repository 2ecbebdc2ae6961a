#include "plotting/batch/macro_plot.h"

#include <cmath>
#include <cstdio>

#include "commands/state_machine.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "plotting/batch/batch_services.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/plotter/plotter_settings.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/print_setup_dialog.h"
#include "plotting/setup/printer_routines.h"

namespace krvn {

namespace {

constexpr int32_t kCustomPaperCode = 256;
constexpr double kTwoPi = 6.283185307179586;

void ResetMacroPlot() { MacroPlot() = TMacroPlot(); }
KRVN_GLOBAL_RESET(&ResetMacroPlot);

// What the macro plot tells TBatcher: it drives only while a plotter run
// (or the print setup) started here is in progress.
class MacroSource : public MacroPlotSource {
 public:
  bool IsOpen() override { return MacroPlot().IsActive(); }
  bool OwnerRunning() override { return MacroPlot().IsRunning(); }
  void Close() override { MacroPlot().SetActive(false); }
  int32_t PrinterIndex() override { return MacroPlot().printerIndex; }
  std::string PrinterName() override { return MacroPlot().printerName; }
  int32_t PaperCode() override { return MacroPlot().paperCode; }
  int32_t PaperWidth() override { return MacroPlot().customWidth; }
  int32_t PaperLength() override { return MacroPlot().customLength; }
  bool Preview() override { return MacroPlot().preview_; }
  bool StopAfterChecks() override { return MacroPlot().stop_; }
  bool PlotToFile() override { return MacroPlot().plotToFile; }
  std::string PenTableName() override { return MacroPlot().penTable; }
  void SetErrorText(const std::string& text) override { MacroPlot().errorText = text; }
  std::string PlotFileName() override { return MacroPlot().plotFile; }
  MacroPlotRequest PlotRequest() override {
    TMacroPlot& m = MacroPlot();
    MacroPlotRequest r;
    r.low = m.window1;
    r.high = m.window2;
    r.origin = m.paper1;
    r.paperWidth = std::fabs(m.paper2.x - m.paper1.x);
    r.paperHeight = std::fabs(m.paper2.y - m.paper1.y);
    r.angle = m.angle;
    // A whole number of turns turns about nothing.
    const double turns = m.angle / kTwoPi;
    r.centre = std::fabs(turns - std::trunc(turns)) < 1e-6 ? point{0, 0, 0} : m.centre;
    r.selection = &m.mode;
    r.copies = m.copies;
    return r;
  }
};

// The printer's section of the printer information file.
void SavePrinterInfo(const std::vector<platform::PrinterPaper>& papers) {
  const std::string name = platform::CurrentPrinterName();
  const std::string section = name + " : " + platform::CurrentPrinterLocation();
  try {
    TKVIniFile ini(PathInFolder(INSTALL_DIR, kPrinterInfoFile));
    ini.EraseSection(section);
    ini.WriteString(section, "Korvane_InternalName", name);
    const std::vector<std::string> bins = platform::PrinterBins();
    for (size_t i = 0; i < bins.size(); ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "Bin_%.3d", static_cast<int>(i + 1));
      ini.WriteString(section, key, bins[i]);
    }
    for (const platform::PrinterPaper& p : papers) {
      char key[16], value[64];
      std::snprintf(key, sizeof key, "Size_%.4d", static_cast<int>(p.code));
      std::snprintf(value, sizeof value, "%.4g x %.4g", p.width / 254.0, p.length / 254.0);
      ini.WriteString(section, key, value);
    }
  } catch (const std::exception&) {
    // The information file is a convenience: a folder that cannot be
    // written does not stop the plot.
  }
}

}  // namespace

TMacroPlot& MacroPlot() {
  static TMacroPlot plot;
  return plot;
}

void TMacroPlot::Reset() {
  active_ = false;
  stop_ = false;
  errorText.clear();
  preview_ = true;
  mode_init(mode);
  mode_lyr(mode, kWalkAllLayers);
  plotFile.clear();
  plotToFile = false;
  penWidth = 1;
  paper1 = paper2 = window1 = window2 = centre = point{0, 0, 0};
  angle = 0;
  paperCode = 0;
  customLength = 0;
  customWidth = 0;
  penTable.clear();
  printerIndex = -1;
  printerName.clear();
}

bool TMacroPlot::IsRunning() {
  if (!active_) return false;
  if (!Macros().MacroActive()) active_ = false;
  return active_;
}

bool TMacroPlot::SetPenTable(const std::string& name) {
  const std::string trimmed = TrimBlanks(name);
  if (trimmed.empty()) return false;
  for (const std::string& file : {trimmed, PathInFolder(PATH_SUPPORT, trimmed)})
    if (platform::FileExists(file)) {
      penTable = file;
      return true;
    }
  return false;
}

bool TMacroPlot::SetPrinter(const std::string& name, std::string& error) {
  if (open_) {
    error = std::string(kKvmlError) + kMacroPlotPrinterLocked;
    return false;
  }
  const int32_t index = PrinterIndexByName(name);
  if (index < 0) {
    error = "Printer '" + name + "' not found";
    return false;
  }
  printerIndex = index;
  printerName = platform::PrinterList()[static_cast<size_t>(index)];
  // The print setup takes the macro's printer and confirms itself.
  active_ = true;
  ShowPrintSetup();
  active_ = false;
  error.clear();
  return true;
}

bool TMacroPlot::ResolvePaper(int32_t code, double length, double width) {
  if (code == 0) return true;
  const std::vector<platform::PrinterPaper> papers = platform::PrinterPapers();
  int32_t smallest = 0, largest = 0;
  const bool custom = platform::CustomPaperLimits(smallest, largest);
  if (Read_Ini_Bool("KVML", "SavePrinterInfo", true)) SavePrinterInfo(papers);
  if (code != kCustomPaperCode) {
    for (const platform::PrinterPaper& p : papers)
      if (p.code == code) {
        paperCode = code;
        customLength = customWidth = 0;
        return true;
      }
    return false;
  }
  // Drawing units (32 an inch) into tenths of a millimetre.
  const double wantW = width * 254.0 / 32.0, wantL = length * 254.0 / 32.0;
  if (!std::isfinite(wantW) || !std::isfinite(wantL)) return false;
  for (const platform::PrinterPaper& p : papers)
    if (std::fabs(p.width - wantW) <= 0.1 && std::fabs(p.length - wantL) <= 0.1) {
      paperCode = p.code;
      customLength = customWidth = 0;
      return true;
    }
  if (!custom) return false;
  const double minW = smallest & 0xFFFF, minL = (smallest >> 16) & 0xFFFF;
  const double maxW = largest & 0xFFFF, maxL = (largest >> 16) & 0xFFFF;
  if (wantW < minW || wantW > maxW || wantL < minL || wantL > maxL) return false;
  paperCode = kCustomPaperCode;
  customWidth = static_cast<int32_t>(std::nearbyint(wantW));
  customLength = static_cast<int32_t>(std::nearbyint(wantL));
  return true;
}

std::vector<std::string> MacroPlotPrinterNames() {
  std::vector<std::string> names;
  for (const std::string& name : platform::PrinterList()) {
    if (names.size() >= 50) break;
    names.push_back(name.substr(0, 80));
  }
  return names;
}

void RegisterMacroPlotting() {
  static MacroSource source;
  SetMacroPlotSource(&source);
}

}  // namespace krvn
