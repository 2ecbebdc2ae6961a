// The shell's commands of the dialog command dispatcher: the drawing
// exports (114, 3017, 3018), the scale correction of the multi-view windows
// (3005), and a model, scene or STL file imported as a symbol and placed
// (5005 to 5007).
#pragma once

namespace krvn {

void RegisterShellDialogCommands();

}  // namespace krvn
