#include "commands/command_states.h"

#include "commands/escape_input_state.h"
#include "commands/root_menu.h"
#include "commands/state_machine.h"
#include "commands/value_entry.h"

namespace krvn {

void RegisterCommandStates() {
  RegisterStateProc(kMenuRoot, &RootMenu);
  RegisterStateProc(kMenuEscapeInput, &EscapeInputState);
  RegisterStateMachineExports();
  RegisterValueEntryStates();
}

}  // namespace krvn
