#include "shell/command_states.h"

#include "architecture/architecture_states.h"
#include "attributes/attribute_states.h"
#include "commands/machine_states.h"
#include "dialogs/dialog_states.h"
#include "draw2d/draw2d_states.h"
#include "edit2d/edit2d_states.h"
#include "exchange/exchange_states.h"
#include "files/file_states.h"
#include "o2c/o2c_states.h"
#include "plotting/plotting_states.h"
#include "processing3d/processing3d_states.h"
#include "shading/shading_states.h"
#include "shell/multi_view.h"
#include "shell/shell_dialog_commands.h"
#include "styles/style_states.h"
#include "text/text_states.h"
#include "commands/point3d_entry.h"
#include "views3d/global_keys.h"
#include "views3d/views3d_states.h"

namespace krvn {

void RegisterCommandStates() {
  RegisterCommandMachine();
  RegisterAttributeCommands();
  RegisterDrawingCommands();
  RegisterArchitectureCommands();
  RegisterViewCommands();
  RegisterShadingCommands();
  RegisterO2cCommands();
  RegisterPoint3DEntry();
  RegisterProcessing3dCommands();
  RegisterEditingCommands();
  RegisterTextCommands();
  RegisterFileCommands();
  RegisterStyleCommands();
  RegisterDialogCommands();
  RegisterExchangeCommands();
  SetMultiViewKeyHandler(&MultiViewCommand);
  RegisterPlottingCommands();
  RegisterShellDialogCommands();
}

}  // namespace krvn
