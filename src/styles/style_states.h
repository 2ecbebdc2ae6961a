// Binds the style commands: hatching, line types and fills. The shell calls this once at start-up
// (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterStyleCommands();

}  // namespace krvn
