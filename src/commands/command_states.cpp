#include "shell/command_states.h"

#include "attributes/assign/attribute_assign.h"
#include "attributes/identify/identify_command.h"
#include "attributes/symfields/symbol_fields.h"
#include "commands/angle_entry.h"
#include "commands/dialog_commands.h"
#include "commands/distance_entry.h"
#include "commands/drag_sets.h"
#include "commands/drag_shapes.h"
#include "commands/escape_input_state.h"
#include "commands/fill_menus.h"
#include "commands/input_adapters.h"
#include "commands/layer_delete_state.h"
#include "commands/layer_file_commands.h"
#include "commands/layer_file_states.h"
#include "commands/layer_preview.h"
#include "commands/layer_menus.h"
#include "commands/layer_request.h"
#include "commands/pick_state.h"
#include "commands/root_menu.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "commands/symbol_explode_state.h"
#include "commands/symbol_pick_state.h"
#include "commands/symbol_create_state.h"
#include "commands/symbol_insert_state.h"
#include "commands/symbol_place_state.h"
#include "commands/symbol_redefine_state.h"
#include "commands/symbol_make_state.h"
#include "commands/symbol_reload_state.h"
#include "commands/symbol_replace_state.h"
#include "commands/symbol_template_report_state.h"
#include "commands/symbol_template_states.h"
#include "commands/value_entry.h"
#include "commands/yes_no.h"
#include "dialogs/command_aliases.h"
#include "dialogs/sheet_preview.h"
#include "commands/template_settings.h"
#include "draw2d/arcs_tangent.h"
#include "draw2d/arcs_threepoint.h"
#include "draw2d/circle_input.h"
#include "draw2d/oblique_setup.h"
#include "draw2d/trunc_cone.h"
#include "draw2d/blocks_command.h"
#include "draw2d/incline_command.h"
#include "views3d/poly_edit.h"
#include "views3d/voids_command.h"
#include "draw2d/hide_command.h"
#include "draw2d/arc_calculator.h"
#include "draw2d/bezier_spline.h"
#include "draw2d/curve_records.h"
#include "draw2d/drawing_commands_ii.h"
#include "draw2d/polyline_edit.h"
#include "draw2d/polyline_input.h"
#include "draw2d/polyline_voids.h"
#include "draw2d/root_lines.h"
#include "processing3d/boolean/boolean_command.h"
#include "edit2d/change_command.h"
#include "edit2d/erase.h"
#include "edit2d/grid_menus.h"
#include "edit2d/settings_menu.h"
#include "edit2d/selset_menu.h"
#include "edit2d/explode_layers.h"
#include "attributes/links/hyperlink_menu.h"
#include "edit2d/list_menus.h"
#include "edit2d/partial_erase.h"
#include "commands/selection.h"
#include "edit2d/style_replace.h"
#include "edit2d/copy.h"
#include "edit2d/corner_picks.h"
#include "edit2d/cleanup_menu.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "exchange/clipboard/text_in_state.h"
#include "exchange/clipboard/text_settings_list.h"
#include "files/xref_place_state.h"
#include "files/password_menu.h"
#include "o2c/export/object_import_command.h"
#include "o2c/export/texture_origin_command.h"
#include "o2c/materials/material_pick.h"
#include "styles/hatch/hatch_command.h"
#include "styles/line_type_commands/line_type_command.h"
#include "text/commands/text_command.h"
#include "text/dimensions/dim_commands.h"
#include "text/paragraph/para_command.h"
#include "text/paragraph/spell_check.h"
#include "views3d/modelling_states.h"
#include "processing3d/polycut/cut_command.h"
#include "processing3d/ruled/ruled_command.h"
#include "processing3d/section/section_command.h"
#include "processing3d/site/tin_command.h"
#include "views3d/global_keys.h"
#include "commands/objsnap_menu.h"
#include "architecture/door_command.h"
#include "architecture/window_command.h"
#include "commands/display_switches.h"
#include "commands/point3d_entry.h"
#include "views3d/scale_choice.h"
#include "views3d/zoom_window.h"
#include "views3d/view_command_states.h"
#include "architecture/arch_menu.h"
#include "architecture/cutout.h"
#include "files/xls_object.h"
#include "architecture/wall_edit_menu.h"
#include "architecture/line_wall_cut.h"
#include "shading/quick/qs_command.h"
#include "shading/settings/shade_command.h"

namespace krvn {

void RegisterCommandStates() {
  RegisterStateProc(kMenuRoot, &RootMenu);
  RegisterIdentifyStates();
  RegisterAttribAssignStates();
  RegisterSymbolFieldStates();
  RegisterRootLines();
  RegisterDoorStates();
  RegisterWindowStates();
  RegisterStateMachineExports();
  RegisterValueEntryStates();
  RegisterYesNoStates();
  RegisterPickState();
  RegisterObjSnapMenu();
  RegisterDistanceEntryStates();
  RegisterAngleEntryStates();
  RegisterDragShapes();
  RegisterGlobalKeyState();
  RegisterDialogCommandState();
  RegisterShadeStates();
  RegisterQuickShadeStates();
  RegisterTextureOriginState();
  RegisterObjectImportState();
  RegisterMaterialPickState();
  RegisterDragSets();
  RegisterStatusExports();
  RegisterDisplaySwitchStates();
  RegisterPoint3DEntry();
  RegisterModellingStates();
  RegisterPolyCutStates();
  RegisterBooleanStates();
  RegisterSectionStates();
  RegisterSiteStates();
  RegisterRuledStates();
  RegisterZoomWindowStates();
  RegisterViewCommandStates();
  RegisterScaleChoiceStates();
  RegisterCurveStates();
  RegisterPolylineInputStates();
  RegisterPolylineVoidsStates();
  RegisterThreePointArcs();
  RegisterTangentArcs();
  RegisterCircleInput();
  RegisterTruncConeState();
  RegisterBlocksState();
  RegisterInclPolyState();
  RegisterVoidsState();
  RegisterPolyEditState();
  RegisterHideCommandStates();
  RegisterBezierSplineStates();
  RegisterArcCalculatorStates();
  RegisterObliqueSetUp();
  RegisterSelectionStates();
  RegisterEraseStates();
  RegisterHyperlinkStates();
  RegisterPartialEraseStates();
  RegisterCopyMoveStates();
  RegisterCornerCommands();
  RegisterCleanupCommands();
  RegisterLayerRequestStates();
  RegisterLayerMenuStates();
  RegisterTextStates();
  RegisterParagraphStates();
  RegisterSpellStates();
  RegisterSymbolPlaceStates();
  RegisterSymbolExplodeStates();
  RegisterSymbolPickStates();
  RegisterSymbolCreateStates();
  RegisterSymbolInsertStates();
  RegisterPolyEditStates();
  RegisterChangeStates();
  RegisterGridMenuStates();
  RegisterSettingsMenuStates();
  RegisterSelSetMenu();
  RegisterListMenuStates();
  RegisterExplodeLayersStates();
  RegisterStyleReplaceStates();
  RegisterXrefPlaceStates();
  RegisterPasswordMenu();
  RegisterHatchStates();
  RegisterFillStates();
  RegisterDimensionStates();
  RegisterDrawingCommandsII();
  RegisterInputAdapters();
  RegisterLineTypeStates();
  RegisterSymbolReplaceStates();
  RegisterSymbolReloadStates();
  RegisterSymbolTemplateStates();
  RegisterSymbolRedefineStates();
  RegisterSymbolTemplateReportStates();
  RegisterLayerDeleteStates();
  RegisterAliasStates();
  RegisterSheetPreviewStates();
  RegisterTemplateSettingsStates();
  RegisterLayerFileStates();
  RegisterLayerFileCommands();
  RegisterLayerPreviewStates();
  RegisterCutOutStates();
  RegisterWallEditMenu();
  RegisterArchMenu();
  RegisterLineWallCutStates();
  RegisterSymbolMakeStates();
  RegisterClipboardStates();
  RegisterTextInStates();
  text_sets::RegisterTextSettingsListState();
  RegisterXlsPlaceStates();
}

}  // namespace krvn
