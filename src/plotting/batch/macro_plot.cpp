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
#include "macro/machine/host_bridge.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/record_transfers.h"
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

// ---- menu 2035, plot_open ----

struct MacroPlotOpenState {
  int32_t sub;
  int32_t lengthAddr;
  int32_t widthAddr;
  int32_t paper;
  EvmStringArg error;
  double length;
  double width;
};
static_assert(sizeof(MacroPlotOpenState) == 40);

// Sub-states: 1 first plotter run back, 2 second plotter run to start, 3
// second run back, 0 the answer.
int32_t PlotOpenAnswer(MacroPlotOpenState& s) {
  TMacroPlot& m = MacroPlot();
  if (m.open_) {
    double first = 0, second = 0;
    PaperSizeByIndex(SavevarPlotPaperIndex(), first, second, false, SavevarPlotCustomWidth(),
                     SavevarPlotCustomLength());
    evm_wrreal(s.lengthAddr, first);
    evm_wrreal(s.widthAddr, second);
  }
  evm_wrstr(s.error.address, m.errorText, s.error.capacity());
  evm_pushbool(m.open_);
  return kResultDone;
}

int32_t MacroPlotOpenProc(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(MacroPlotOpenState);
    return kResultDone;
  }
  auto& s = *static_cast<MacroPlotOpenState*>(*record);
  TMacroPlot& m = MacroPlot();
  if (action == kActionCancel) {
    m.active_ = false;
    m.stop_ = false;
    return kResultDone;
  }
  if (action == kActionEnter) {
    s.error = evm_popstrarg();
    const EvmStringArg file = evm_popstrarg();
    const int16_t output = evm_popint();
    const int16_t penWidth = evm_popint();
    s.widthAddr = evm_poplong();
    s.lengthAddr = evm_poplong();
    s.paper = evm_popint();
    const int16_t copies = evm_popint();
    m.Reset();
    m.stop_ = true;
    const std::string fileName = TrimBlanks(evm_rdstr(file.address, file.capacity()));
    if (!fileName.empty()) {
      const size_t slash = fileName.find_last_of("\\/");
      const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash);
      if (!folder.empty() && !platform::FolderExists(folder)) ForceFolder(folder);
      if (!folder.empty() && !platform::FolderExists(folder)) m.errorText = "Unable to create output directory: " + folder;
      else m.plotFile = fileName;
    }
    m.preview_ = output == 1;
    m.plotToFile = output == 2 && !m.plotFile.empty();
    m.penWidth = std::max<int32_t>(1, penWidth);
    s.length = evm_rdreal(s.lengthAddr);
    s.width = evm_rdreal(s.widthAddr);
    m.copies = copies;
    if (EvmRegs.evm_errorshown) {
      m.active_ = false;
      return kResultDone;
    }
    m.active_ = true;
    s.sub = 1;
    return kMenuPlotter;
  }
  // Back from a plotter run.
  if (s.sub == 1) {
    m.active_ = false;
    m.open_ = m.errorText.empty();
    if (m.open_ && !m.ResolvePaper(s.paper, s.length, s.width)) {
      m.open_ = false;
      m.errorText = "Paper Size Not Supported";
    }
    if (!m.open_) return PlotOpenAnswer(s);
    // The printer takes the paper in a second run.
    m.stop_ = true;
    m.active_ = true;
    s.sub = 3;
    return kMenuPlotter;
  }
  if (s.sub == 3) {
    m.active_ = false;
    m.stop_ = false;
    m.open_ = m.errorText.empty();
  }
  return PlotOpenAnswer(s);
}

// ---- menu 2036, plot_mode ----

struct MacroPlotModeState {
  int32_t sub;
  int32_t savedCopies;
  int32_t errorAddr;
  int32_t modeAddr;
};
static_assert(sizeof(MacroPlotModeState) == 16);

// The error argument's capacity, kept beside the 16-byte record.
int32_t& PlotModeErrorCapacity() {
  static int32_t capacity = 0;
  return capacity;
}

int32_t PlotModeAnswer(MacroPlotModeState& s) {
  TMacroPlot& m = MacroPlot();
  evm_wrstr(s.errorAddr, m.errorText, PlotModeErrorCapacity());
  evm_wrmode(m.mode, s.modeAddr);
  evm_pushbool(m.errorText.empty());
  return kResultDone;
}

int32_t MacroPlotModeProc(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(MacroPlotModeState);
    return kResultDone;
  }
  auto& s = *static_cast<MacroPlotModeState*>(*record);
  TMacroPlot& m = MacroPlot();
  if (action == kActionCancel) {
    if (s.sub == 2) PrintCopies = s.savedCopies;
    m.active_ = false;
    return kResultDone;
  }
  if (action == kActionEnter) {
    const EvmStringArg error = evm_popstrarg();
    s.errorAddr = error.address;
    PlotModeErrorCapacity() = error.capacity();
    const bool keepAspect = evm_popbool();
    const double angle = evm_popreal();
    const point centre = evm_rdpnt(evm_poplong());
    const point window2 = evm_rdpnt(evm_poplong());
    const point window1 = evm_rdpnt(evm_poplong());
    point paper2 = evm_rdpnt(evm_poplong());
    const point paper1 = evm_rdpnt(evm_poplong());
    s.modeAddr = evm_poplong();
    if (EvmRegs.evm_errorshown) return kResultDone;
    m.angle = angle;
    m.centre = centre;
    m.window1 = window1;
    m.window2 = window2;
    const double pw = paper2.x - paper1.x, ph = paper2.y - paper1.y;
    const double ww = window2.x - window1.x, wh = window2.y - window1.y;
    if (keepAspect && std::fabs(pw) >= 0.1 && std::fabs(ww) >= 0.1) {
      const double a1 = std::fabs(ph) / std::fabs(pw), a2 = std::fabs(wh) / std::fabs(ww);
      if (a1 >= 1e-10 && a2 >= 1e-10) {
        if (a2 > a1) paper2.x = paper1.x + ph / a2;
        else paper2.y = a2 * pw + paper1.y;
      }
    }
    m.paper1 = paper1;
    m.paper2 = paper2;
    if (std::fabs(paper2.x - paper1.x) > 0.1 && std::fabs(paper2.y - paper1.y) > 0.1 && std::fabs(ww) > 0.1 &&
        std::fabs(wh) > 0.1)
      SetSavevarLayoutMode(false);
    evm_rdmode(m.mode, s.modeAddr);
    if (!m.open_) {
      m.errorText = std::string(kKvmlError) + kMacroPlotNotOpen;
      return PlotModeAnswer(s);
    }
    m.errorText.clear();
    m.stop_ = false;
    s.savedCopies = PrintCopies;
    if (m.copies > 0) PrintCopies = m.copies;
    m.active_ = true;
    s.sub = 2;
    return kMenuPlotter;
  }
  if (s.sub == 2) {
    m.active_ = false;
    PrintCopies = s.savedCopies;
    // One plot_mode for each plot_open.
    m.open_ = false;
    s.sub = 0;
  }
  return PlotModeAnswer(s);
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
  RegisterStateProc(kMenuMacroPlotOpen, &MacroPlotOpenProc);
  RegisterStateProc(kMenuMacroPlotMode, &MacroPlotModeProc);
}

}  // namespace krvn
