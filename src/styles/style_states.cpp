#include "styles/style_states.h"

#include "styles/fill_commands/fill_menus.h"
#include "styles/hatch/hatch_command.h"
#include "styles/line_type_commands/line_type_command.h"

namespace krvn {

void RegisterStyleCommands() {
  RegisterHatchStates();
  RegisterLineTypeStates();
  RegisterFillStates();
}

}  // namespace krvn
