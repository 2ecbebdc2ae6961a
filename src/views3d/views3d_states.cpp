#include "views3d/views3d_states.h"

#include "commands/display_switches.h"
#include "database/upcalls.h"
#include "views3d/global_keys.h"
#include "views3d/modelling_states.h"
#include "views3d/poly_edit.h"
#include "views3d/scale_choice.h"
#include "views3d/view_command_states.h"
#include "views3d/view_steps.h"
#include "views3d/voids_command.h"
#include "views3d/zoom_window.h"

namespace krvn {

namespace {

// The keyboard's zoom, pan and plot-scale steps and the zoom to a window,
// for the states of the command machine and the commands below the views.
class KeyViewSteps : public ViewStepHooks {
 public:
  void ZoomStep(int32_t step) override { krvn::ZoomStep(step); }
  void PlotScaleStep(int32_t step) override { plotscale_step(step); }
  void KeyPan(int32_t key) override { krvn::KeyPan(key); }
  void ZoomWindow(point& p, point& q) override { krvn::ZoomWindow(p, q, false, true); }
};
KeyViewSteps g_viewSteps;

}  // namespace

void RegisterViewCommands() {
  // Installed with the commands: the states that take the steps are
  // registered with them, in the program and in the tests alike.
  SetViewStepHooks(&g_viewSteps);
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
