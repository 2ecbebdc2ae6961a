// Binds the attribute commands: identify, assign and symbol fields. The shell calls this once at
// start-up (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterAttributeCommands();

}  // namespace krvn
