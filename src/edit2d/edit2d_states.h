// Binds the 2D editing commands: selection, erase, copy and move, change, the settings and list
// menus. The shell calls this once at start-up (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterEditingCommands();

}  // namespace krvn
