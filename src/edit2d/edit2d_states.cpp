#include "edit2d/edit2d_states.h"

#include "edit2d/change_command.h"
#include "edit2d/cleanup_menu.h"
#include "edit2d/copy.h"
#include "edit2d/corner_picks.h"
#include "edit2d/erase.h"
#include "edit2d/explode_layers.h"
#include "edit2d/grid_menus.h"
#include "edit2d/list_menus.h"
#include "edit2d/partial_erase.h"
#include "commands/selection.h"
#include "edit2d/selset_menu.h"
#include "edit2d/settings_menu.h"
#include "edit2d/style_replace.h"

namespace krvn {

void RegisterEditingCommands() {
  RegisterSelectionStates();
  RegisterEraseStates();
  RegisterPartialEraseStates();
  RegisterCopyMoveStates();
  RegisterCornerCommands();
  RegisterCleanupCommands();
  RegisterChangeStates();
  RegisterGridMenuStates();
  RegisterSettingsMenuStates();
  RegisterSelSetMenu();
  RegisterListMenuStates();
  RegisterExplodeLayersStates();
  RegisterStyleReplaceStates();
}

}  // namespace krvn
