#include "shading/shading_states.h"

#include "shading/deferred_shade_states.h"
#include "shading/quick/qs_command.h"
#include "shading/settings/shade_command.h"

namespace krvn {

void RegisterShadingCommands() {
  RegisterShadeStates();
  RegisterQuickShadeStates();
  RegisterDeferredShadeStates();
}

}  // namespace krvn
