#include "plotting/plotting_states.h"

#include "commands/dialog_commands_pdf.h"

namespace krvn {

void RegisterPlottingCommands() { RegisterPdfDialogCommands(); }

}  // namespace krvn
