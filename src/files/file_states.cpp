#include "files/file_states.h"

#include "files/password_menu.h"
#include "files/xref_place_state.h"

namespace krvn {

void RegisterFileCommands() {
  RegisterXrefPlaceStates();
  RegisterPasswordMenu();
}

}  // namespace krvn
