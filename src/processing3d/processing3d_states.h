// Binds the 3D processing commands: cuts, sections, the site model and ruled surfaces. The shell
// calls this once at start-up (shell/command_states.h), after the global reset.
#pragma once

namespace krvn {

void RegisterProcessing3dCommands();

}  // namespace krvn
