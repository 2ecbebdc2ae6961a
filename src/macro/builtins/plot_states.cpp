#include "macro/builtins/plot_states.h"

#include <cmath>
#include <string>

#include "commands/state_machine.h"
#include "core/folders.h"
#include "core/plot_settings.h"
#include "core/short_strings.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/machine_registers.h"
#include "macro/machine/record_transfers.h"
#include "platform/paths.h"
#include "plotting/batch/macro_plot.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_routines.h"

namespace krvn {

namespace {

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
      // Built in place: GCC 12 warns of a bounds overrun on the temporary a
      // concatenation would move from.
      m.errorText.assign(kKvmlError).append(kMacroPlotNotOpen);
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

void RegisterMacroPlotStates() {
  RegisterStateProc(kMenuMacroPlotOpen, &MacroPlotOpenProc);
  RegisterStateProc(kMenuMacroPlotMode, &MacroPlotModeProc);
}

}  // namespace krvn
