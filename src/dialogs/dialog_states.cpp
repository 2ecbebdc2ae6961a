#include "dialogs/dialog_states.h"

#include "dialogs/command_aliases.h"
#include "dialogs/sheet_preview.h"
#include "commands/template_settings.h"

namespace krvn {

void RegisterDialogCommands() {
  RegisterAliasStates();
  RegisterSheetPreviewStates();
  RegisterTemplateSettingsStates();
}

}  // namespace krvn
