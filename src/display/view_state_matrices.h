// The current view state as the 3D processing reads it: the view matrix
// (world to view), its flat form for the parallel projections, the form
// that takes the clip cube's coordinates along, and the view box (the
// visible rectangle in view coordinates). One accessor over the view
// matrices the drawing keeps, so that the hidden-line engine, the shading
// and the quick shader take the same ones.
#pragma once

#include "geometry/matrix.h"

namespace krvn {

// The first four fields of the view box record.
struct ViewBoxRec {
  double top;
  double bottom;
  double right;
  double left;
};

struct ViewStateRec {
  mat4 ViewMatrix;
  mat4 ViewMatrixFlat;
  mat4 ViewMatrixCube;
  ViewBoxRec box;
};

ViewStateRec CurrentViewState();

}  // namespace krvn
