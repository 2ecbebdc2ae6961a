// Binds the object export commands: texture origin, object import and the material pick. The shell
// calls this once at start-up (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterO2cCommands();

}  // namespace krvn
