#include "views3d/views3d_states.h"

#include "commands/display_switches.h"
#include "views3d/global_keys.h"
#include "views3d/modelling_states.h"
#include "views3d/poly_edit.h"
#include "views3d/scale_choice.h"
#include "views3d/view_command_states.h"
#include "views3d/voids_command.h"
#include "views3d/zoom_window.h"

namespace krvn {

void RegisterViewCommands() {
  RegisterGlobalKeyState();
  RegisterDisplaySwitchStates();
  RegisterModellingStates();
  RegisterZoomWindowStates();
  RegisterViewCommandStates();
  RegisterScaleChoiceStates();
  RegisterVoidsState();
  RegisterPolyEditState();
}

}  // namespace krvn
