// krvnwin: the program's entry. The start-up sequence and the message loop
// are the shell's; this file only sets the session up.
#include "commands/command_states.h"
#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "core/global_state.h"
#include "dialogs/file_name_input.h"
#include "dialogs/undo_history_window.h"
#include "display/display_hooks.h"
#include "shell/drawform.h"
#include "shell/file_handoff.h"
#include "shell/startup.h"
#include "styles/linetypes/line_type_table.h"
#include "text/truetype/ttf_fonts.h"

int main(int argc, char** argv) {
  // The session starts from the state every reset leaves, as a test case does.
  krvn::ResetGlobalState();
  krvn::InstallDialogHooks();
  krvn::InstallCommandHooks();
  krvn::RegisterCommandExports();
  krvn::RegisterCommandStates();
  krvn::RegisterDialogStates();
  krvn::InstallDisplayHooks();
  krvn::InstallDrawingWindowServices();
  krvn::InstallLineTypeHooks();
  krvn::InstallTextHooks();
  krvn::RegisterLineTypeExports();
  krvn::RegisterDrawingWindowContext();
  krvn::InstallFileHandoffTargets();
  return krvn::RunProgram(argc, argv);
}
