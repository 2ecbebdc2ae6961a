#include "draw2d/draw2d_states.h"

#include "draw2d/arc_calculator.h"
#include "draw2d/arcs_tangent.h"
#include "draw2d/arcs_threepoint.h"
#include "draw2d/bezier_spline.h"
#include "draw2d/blocks_command.h"
#include "draw2d/circle_input.h"
#include "draw2d/curve_records.h"
#include "draw2d/drawing_commands_ii.h"
#include "draw2d/hide_command.h"
#include "draw2d/incline_command.h"
#include "views3d/oblique_setup.h"
#include "draw2d/polyline_edit.h"
#include "draw2d/polyline_input.h"
#include "draw2d/polyline_voids.h"
#include "draw2d/root_lines.h"
#include "draw2d/trunc_cone.h"

namespace krvn {

void RegisterDrawingCommands() {
  RegisterRootLines();
  RegisterCurveStates();
  RegisterPolylineInputStates();
  RegisterPolylineVoidsStates();
  RegisterThreePointArcs();
  RegisterTangentArcs();
  RegisterCircleInput();
  RegisterTruncConeState();
  RegisterBlocksState();
  RegisterInclPolyState();
  RegisterHideCommandStates();
  RegisterBezierSplineStates();
  RegisterArcCalculatorStates();
  RegisterObliqueSetUp();
  RegisterPolyEditStates();
  RegisterDrawingCommandsII();
}

}  // namespace krvn
