#include "plotting/plotting_states.h"

#include "plotting/pdf/pdf_dialog_commands.h"

namespace krvn {

void RegisterPlottingCommands() { RegisterPdfDialogCommands(); }

}  // namespace krvn
