// Binds the clipboard commands and the text import. The shell calls this once at start-up
// (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterExchangeCommands();

}  // namespace krvn
