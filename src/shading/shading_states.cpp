#include "shading/shading_states.h"

#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "shading/glshade/shade_window.h"
#include "shading/lumbrix_nx/lumbrix_delegate.h"
#include "shading/lumbrix_nx/rendering_settings_dialog.h"
#include "shading/deferred_shade_states.h"
#include "shading/quick/qs_command.h"
#include "shading/settings/shade_command.h"
#include "database/shade_settings.h"

namespace krvn {

namespace {

constexpr int32_t kCmdShadeView = 108;
constexpr int32_t kCmdSunShading = 1053;
constexpr int32_t kCmdRenderingSettings = 1093;

int32_t ShadingCommand(DialogCommandRecord& r) {
  const int32_t command = r.command;
  r.command = 0;
  if (command == kCmdRenderingSettings) {
    ShowRenderingSettings();
    return kResultDone;
  }
  if (command == kCmdSunShading) {
    // The unwind cancels and pops this frame too and leaves the root
    // waiting: the result must pop nothing more, only wait again.
    return SunShadingEndingCommand() ? kResultWait : kResultDone;
  }
  GLLights lights;
  GLShadeSettings settings;
  ReadGLShadeSettings(lights, settings);
  ShadeModel(lights, settings);
  return kResultDone;
}

}  // namespace

void RegisterShadingCommands() {
  RegisterShadeStates();
  RegisterQuickShadeStates();
  for (const int32_t command : {kCmdShadeView, kCmdSunShading, kCmdRenderingSettings})
    AddDialogCommands(command, command, {&ShadingCommand});
  RegisterDeferredShadeStates();
}

}  // namespace krvn
