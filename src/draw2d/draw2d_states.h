// Binds the 2D drawing commands: lines, arcs, circles, curves, polylines and the blocks. The shell
// calls this once at start-up (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterDrawingCommands();

}  // namespace krvn
