// Binds the file commands the command loop runs: external reference placing and the drawing
// password. The shell calls this once at start-up (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterFileCommands();

}  // namespace krvn
