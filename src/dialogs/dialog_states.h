// Binds the states of the dialogs that belong to no one subsystem: command aliases, the sheet
// preview and the template settings. The shell calls this once at start-up
// (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterDialogCommands();

}  // namespace krvn
