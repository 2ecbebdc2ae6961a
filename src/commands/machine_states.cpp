#include "commands/machine_states.h"

#include "commands/angle_entry.h"
#include "commands/dialog_commands.h"
#include "commands/distance_entry.h"
#include "commands/drag_sets.h"
#include "commands/drag_shapes.h"
#include "commands/input_adapters.h"
#include "commands/layer_delete_state.h"
#include "commands/layer_menus.h"
#include "commands/layer_preview.h"
#include "commands/layer_request.h"
#include "commands/objsnap_menu.h"
#include "commands/pick_state.h"
#include "commands/root_menu.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "commands/symbol_create_state.h"
#include "commands/symbol_explode_state.h"
#include "commands/symbol_insert_state.h"
#include "commands/symbol_make_state.h"
#include "commands/symbol_pick_state.h"
#include "commands/symbol_place_state.h"
#include "commands/symbol_redefine_state.h"
#include "commands/symbol_reload_state.h"
#include "commands/symbol_replace_state.h"
#include "commands/symbol_template_report_state.h"
#include "commands/symbol_template_states.h"
#include "commands/value_entry.h"
#include "commands/yes_no.h"

namespace krvn {

void RegisterCommandMachine() {
  RegisterStateProc(kMenuRoot, &RootMenu);
  RegisterStateMachineExports();
  RegisterValueEntryStates();
  RegisterYesNoStates();
  RegisterPickState();
  RegisterObjSnapMenu();
  RegisterDistanceEntryStates();
  RegisterAngleEntryStates();
  RegisterDragShapes();
  RegisterDialogCommandState();
  RegisterDragSets();
  RegisterStatusExports();
  RegisterLayerRequestStates();
  RegisterLayerMenuStates();
  RegisterSymbolPlaceStates();
  RegisterSymbolExplodeStates();
  RegisterSymbolPickStates();
  RegisterSymbolCreateStates();
  RegisterSymbolInsertStates();
  RegisterInputAdapters();
  RegisterSymbolReplaceStates();
  RegisterSymbolReloadStates();
  RegisterSymbolTemplateStates();
  RegisterSymbolRedefineStates();
  RegisterSymbolTemplateReportStates();
  RegisterLayerDeleteStates();
  RegisterLayerPreviewStates();
  RegisterSymbolMakeStates();
}

}  // namespace krvn
