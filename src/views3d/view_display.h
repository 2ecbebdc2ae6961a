// What the store's view upcalls do in the program: a view made current is
// put in force on the active drawing window, its window at its scale and its
// matrices where the drawing pipeline reads them, so that the canvas shows
// the projection the view record holds and not the plan beneath it.
#pragma once

namespace krvn {

// The current view's matrices into the pipeline's globals:
//  - parallel, oblique and plan: the view matrix is the model-to-view
//    matrix every entity is drawn through;
//  - perspective: the view matrix takes the model to eye space and the
//    second matrix (the picture-plane projection) becomes the projection;
//  - clip cube: segments are clipped in model space and then projected, so
//    the matrix in force is the projection and the view matrix the identity.
void view_install_matrices();

// The current view in force: matrices, then the window from the scale
// table's corner and scale (when the window has an area), then the screen box.
void view_install_current();

// Installs the program's answer to the store's view upcalls.
void InstallViewHooks();

}  // namespace krvn
