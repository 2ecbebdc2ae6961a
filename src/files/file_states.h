// Binds the file commands the command loop runs: external reference placing, the drawing
// password and the layer-file commands. The shell calls this once at start-up
// (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterFileCommands();

}  // namespace krvn
