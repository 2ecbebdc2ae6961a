// The plotting subsystem as the layers below reach it: the plot seam the
// drawing window asks about layouts, stamps and macro plots, and the
// plotter's command states and contexts.
#pragma once

namespace krvn {

// Makes the plotting services the program's (start-up and test fixtures).
void InstallPlottingHooks();

}  // namespace krvn
