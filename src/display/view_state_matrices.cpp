// The view matrices come from the matrix in force of the current view;
// until the projections keep separate flat and cube forms, all three are
// that matrix. The view box is the screen box of the last view set-up.
#include "display/view_state_matrices.h"

#include "database/views.h"
#include "display/view_window.h"

namespace krvn {

ViewStateRec CurrentViewState() {
  ViewStateRec r;
  r.ViewMatrix = CurMat;
  r.ViewMatrixFlat = CurMat;
  r.ViewMatrixCube = CurMat;
  r.box = ViewBoxRec{ScreenBox.top, ScreenBox.bottom, ScreenBox.right, ScreenBox.left};
  return r;
}

}  // namespace krvn
