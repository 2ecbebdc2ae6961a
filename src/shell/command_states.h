// The states and exports the command machine itself provides, bound at
// start-up: the root menu (0), the escape-key input state (11), and the
// exports SetArgs and SetLocalSize. The program's start-up calls this once,
// after the global reset; so does the test fixture that drives commands.
#pragma once

namespace krvn {

void RegisterCommandStates();

}  // namespace krvn
