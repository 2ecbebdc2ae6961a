#include "files/file_states.h"

#include "files/layer_file_commands.h"
#include "files/password_menu.h"
#include "files/xls_object.h"
#include "files/xref_place_state.h"

namespace krvn {

void RegisterFileCommands() {
  RegisterXrefPlaceStates();
  RegisterPasswordMenu();
  RegisterLayerFileCommands();
  RegisterXlsPlaceStates();
}

}  // namespace krvn
