#include <mutex>

#include "commands/drag_sets.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_adapters.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "commands/symbol_create_state.h"
#include "commands/value_entry.h"
#include "controls/colour_palette_dialog.h"
#include "commands/entity_highlight.h"
#include "display/entity_extent.h"
#include "display/entity_inside.h"
#include "display/fill_edits.h"
#include "display/redraw.h"
#include "draw2d/curve_records.h"
#include "draw2d/root_lines.h"
#include "edit2d/explode_layers.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "macro/api/api_exports.h"
#include "macro/api/message_boxes.h"
#include "macro/builtins/macro_builtins.h"
#include "o2c/export/texture_origins.h"
#include "processing3d/hidden_line/hide_run.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "commands/right_click_entity.h"
#include "style_tables/fills/fill_attributes.h"
#include "styles/hatch/hatch_macro_export.h"
#include "style_tables/linetypes/line_type_table.h"
#include "text/dimensions/dim_entity.h"
#include "text/input/input_style.h"
#include "commands/point3d_entry.h"
#include "views3d/view_projection.h"

namespace krvn {

namespace {

void RegisterEverySubsystem() {
  // Each subsystem's own registration, lowest layers first. Some of them
  // also register command states; doing that again changes nothing.
  RegisterLandedExports();
  RegisterDisplayExports();
  RegisterEntityTestExports();
  RegisterExtentExports();
  RegisterStateMachineExports();
  RegisterStatusExports();
  RegisterCommandExports();
  RegisterRequestExports();
  RegisterLabelExports();
  RegisterInputAdapters();
  RegisterDragShapes();
  RegisterDragSets();
  RegisterSymbolCreateStates();
  RegisterValueEntryStates();
  RegisterContextMenuExports();
  RegisterRootLines();
  RegisterCurveStates();
  RegisterExplodeLayersStates();
  RegisterInputStyleExports();
  RegisterDimensionExports();
  RegisterHatchExports();
  RegisterLineTypeExports();
  RegisterFillExports();
  RegisterPoint3DEntry();
  RegisterViewProjectionExports();
  RegisterTessellationExports();
  RegisterHiddenLineExports();
  RegisterColourDialogExports();
  RegisterHighlightExports();
  RegisterMacroBuiltinExports();
  RegisterSkpBridgeExports();
  RegisterTextureExports();
  // The export forms of this folder come last and hold their names against
  // later registrations of the internal routines.
  RegisterTextGeometryExports();
  RegisterMessageBoxExports();
  RegisterLayerEntityExports();
  RegisterViewSessionExports();
  RegisterCStringExports();
}

}  // namespace

void RegisterProgramExports() {
  static std::once_flag once;
  std::call_once(once, RegisterEverySubsystem);
}

}  // namespace krvn
