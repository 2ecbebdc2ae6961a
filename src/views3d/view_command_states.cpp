#include "views3d/view_command_states.h"

#include "views3d/clip_cube.h"
#include "views3d/compass_placement.h"
#include "views3d/elevation_views.h"
#include "views3d/flatten_view.h"
#include "views3d/goto_view.h"
#include "views3d/perspective_setup.h"
#include "views3d/plane_snap.h"
#include "views3d/quick_views.h"
#include "views3d/view_menu.h"
#include "views3d/view_rotation.h"
#include "views3d/walk_through.h"

namespace krvn {

void RegisterViewCommandStates() {
  RegisterPerspectiveSetUp();
  RegisterViewMenu();
  RegisterViewRotation();
  RegisterCompassPlacement();
  RegisterPlaneSnap();
  RegisterElevationViews();
  RegisterGotoView();
  RegisterFlattenView();
  RegisterQuickViews();
  RegisterWalkThrough();
  RegisterClipCube();
}

}  // namespace krvn
