// Macro plotting: a macro opens the plotting system with plot_open (menu
// 2035), which runs the plotter only as far as its printer checks and then
// settles the paper, and plots a window of the drawing with plot_mode (menu
// 2036), which runs the plotter once more to plot. While either runs,
// TMacroPlot answers the plotter's questions as the second batch source.
// The macro's other plot built-ins choose the printer, the pen table and
// the layout sheet and list the installed printers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"
#include "database/iteration_modes.h"

namespace krvn {

inline constexpr int32_t kMenuMacroPlotOpen = 2035;
inline constexpr int32_t kMenuMacroPlotMode = 2036;
inline constexpr const char* kPrinterInfoFile = "KRVNPrinterInfo.TXT";
inline constexpr const char* kKvmlError = "KVML ERROR: ";
inline constexpr const char* kMacroPlotNotOpen = "You must call plot_open before calling plot_mode!";
inline constexpr const char* kMacroPlotPrinterLocked =
    "You cannot change printers when KVML plotting system is open.";

class TMacroPlot {
 public:
  // What plot_open starts from.
  void Reset();
  bool IsOpen() const { return open_; }
  // A plotter run started here is in progress and the macro still runs; a
  // question after the macro has ended clears it.
  bool IsRunning();
  bool IsActive() const { return active_; }
  void SetActive(bool on) { active_ = on; }
  void Close() { open_ = false; }

  // The plot built-ins.
  bool SetPenTable(const std::string& name);
  // The printer for the next plot; false with the error text.
  bool SetPrinter(const std::string& name, std::string& error);

  // Resolves the paper code and requested sizes (drawing units) against
  // the current printer; false when the printer cannot take it.
  bool ResolvePaper(int32_t code, double length, double width);

  bool open_ = false;
  bool stop_ = false;
  bool active_ = false;
  ModeRecord mode{};
  bool preview_ = true;
  std::string plotFile;
  bool plotToFile = false;
  int32_t penWidth = 1;
  int32_t copies = 0;
  point paper1{0, 0, 0}, paper2{0, 0, 0};
  point window1{0, 0, 0}, window2{0, 0, 0};
  int32_t paperCode = 0;
  int32_t customLength = 0;
  int32_t customWidth = 0;
  int32_t printerIndex = -1;
  std::string printerName;
  std::string penTable;
  double angle = 0;
  point centre{0, 0, 0};
  std::string errorText;
};

// The one macro plot.
TMacroPlot& MacroPlot();

// The installed printers' names, each cut to 80 characters, at most 50.
std::vector<std::string> MacroPlotPrinterNames();

// Binds menus 2035 and 2036 and the macro's batch source.
void RegisterMacroPlotting();

}  // namespace krvn
