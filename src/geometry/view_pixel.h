// The size of one screen pixel in drawing units for the current view. The
// drawing window sets it whenever its view extents change; the plan
// intersection routines read it to decide when an intersection that looks
// tangent on screen is taken as tangent.
#pragma once

namespace krvn {

// Size of one pixel of the current view, in drawing units. Before any
// window has set it, it is 1.0.
double pixsize();

// Sets the pixel size. Values that are not finite or are negative are
// ignored (the previous value stays): a window without a usable view
// must not turn every later tolerance into NaN.
void SetPixSize(double size);

// A distance in drawing units as pixels of the current view (a view whose
// pixel size is 0 counts one unit to a pixel).
void DistToPixels(double& out, double distance);

// The screen-scale tolerance of the corner, fillet and trim geometry:
// min(1, pixsize()), that is one pixel but never more than one drawing
// unit, and its square.
double bnd_pixtol();
double bnd_pixtol2();
// The square of the same tolerance, under the name the trim routines use.
double pix_tol2();

}  // namespace krvn
