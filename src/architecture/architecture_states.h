// Binds the architectural commands: doors, windows, walls, cut-outs and spreadsheet objects. The
// shell calls this once at start-up (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterArchitectureCommands();

}  // namespace krvn
