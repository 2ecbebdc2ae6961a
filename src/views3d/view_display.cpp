#include "views3d/view_display.h"

#include "core/drawing_state.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "views3d/clip_cube.h"
#include "views3d/compass.h"
#include "views3d/view_steps.h"

namespace krvn {

namespace {

class ViewDisplayHooks : public ViewHooks {
 public:
  void ViewSetup() override {
    view_install_current();
    Shell().SyncProjectionMenu();
  }
  void ClipOutlineRedrawn(bool drag) override {
    krvn::ClipOutlineRedrawn(drag);
    CompassRedrawn();
  }
};

ViewDisplayHooks g_viewHooks;

}  // namespace

void view_install_matrices() {
  mat4 ident;
  setident(ident);
  const int32_t mode = SvViewMode();
  if (mode == kViewPerspective) {
    view_matrix = CurViewMat;
    proj_matrix = CurClipMat;
  } else if (SvClipCubeOn()) {
    view_matrix = ident;
    proj_matrix = CurMat;
  } else {
    view_matrix = CurMat;
    proj_matrix = ident;
  }
  view_matrix2 = CurMat;
}

void view_install_current() {
  view_install_matrices();
  ApplyScaleTableView();
}

void InstallViewHooks() { SetViewHooks(&g_viewHooks); }

}  // namespace krvn
