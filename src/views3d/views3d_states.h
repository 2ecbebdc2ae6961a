// Binds the view and 3D modelling commands. The shell calls this once at start-up
// (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterViewCommands();

}  // namespace krvn
