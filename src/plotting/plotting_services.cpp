#include "plotting/plotting_services.h"

#include <string>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/upcalls.h"
#include "plotting/batch/batch_run.h"
#include "plotting/batch/macro_plot.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/setup/print_setup.h"
#include "plotting/stamps/plot_stamper.h"

namespace krvn {

namespace {

class PlottingHooks : public PlotHooks {
 public:
  bool PlotLayoutAtCursor(std::string& name, lgl_addr& view) override {
    return krvn::PlotLayoutAtCursor(name, view);
  }
  bool LayoutHoverMode() override { return krvn::LayoutHoverMode(); }
  bool LayoutDetailAt(const point& at, point corners[4], int64_t& address, std::string& hint) override {
    return krvn::LayoutDetailAt(at, corners, address, hint);
  }
  std::string PlotStampsExpanded(const std::string& text) override {
    return GetPlotStamper().Expanded(text, kStampDrawing, false);
  }
  std::string PlotStampsDrawn(const std::string& text, bool printing) override {
    return GetPlotStamper().Expanded(text, kStampDrawing, printing);
  }
  void RefreshPlotStamps() override { krvn::RefreshPlotStamps(); }
  bool MacroPlotRunning() override { return MacroPlot().IsRunning(); }
};

}  // namespace

void InstallPlottingHooks() {
  static PlottingHooks hooks;
  SetPlotHooks(&hooks);
  RegisterPrintSetupContext();
  RegisterPlotPlacementContext();
  RegisterPlotterStates();
  RegisterBatchPlotting();
  RegisterMacroPlotting();
}

}  // namespace krvn
