// The macro's plotting states: plot_open (menu 2035) runs the plotter only
// as far as its printer checks and then settles the paper, plot_mode (menu
// 2036) runs it once more to plot a window of the drawing. Both take their
// arguments from the macro's stack and answer on it; the plot itself is
// plotting/batch/macro_plot.h.
#pragma once

namespace krvn {

void RegisterMacroPlotStates();

}  // namespace krvn
