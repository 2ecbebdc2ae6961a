#include "architecture/architecture_states.h"

#include "architecture/arch_menu.h"
#include "architecture/cutout.h"
#include "architecture/door_command.h"
#include "architecture/line_wall_cut.h"
#include "architecture/wall_edit_menu.h"
#include "architecture/window_command.h"

namespace krvn {

void RegisterArchitectureCommands() {
  RegisterDoorStates();
  RegisterWindowStates();
  RegisterCutOutStates();
  RegisterWallEditMenu();
  RegisterArchMenu();
  RegisterLineWallCutStates();
}

}  // namespace krvn
