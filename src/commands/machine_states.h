// Binds the command machine itself: the root menu (0), the escape-key input state (11), the value,
// distance, angle and yes/no entries, picking, dragging, the layer and symbol commands, and the
// exports SetArgs and SetLocalSize. The shell calls this once at start-up (shell/command_states.h),
// after the global reset.
#pragma once

namespace krvn {

void RegisterCommandMachine();

}  // namespace krvn
