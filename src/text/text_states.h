// Binds the text commands: text, paragraphs, spelling and dimensions. The shell calls this once at
// start-up (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterTextCommands();

}  // namespace krvn
