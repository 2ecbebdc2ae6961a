#include "text/text_states.h"

#include "text/commands/text_command.h"
#include "text/dimensions/dim_commands.h"
#include "text/paragraph/para_command.h"
#include "text/paragraph/spell_check.h"
#include "text/text_dialog_commands.h"

namespace krvn {

void RegisterTextCommands() {
  RegisterTextStates();
  RegisterParagraphStates();
  RegisterSpellStates();
  RegisterDimensionStates();
  RegisterTextDialogCommands();
}

}  // namespace krvn
