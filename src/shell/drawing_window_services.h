// The services the command machine, the database and the files ask of the
// drawing windows and the main window around them (the shell's menu hooks,
// the command shell, the xref file hooks and the status displays), installed
// once at start-up (and by tests).
#pragma once

namespace krvn {

void InstallDrawingWindowServices();
void RemoveDrawingWindowServices();

}  // namespace krvn
