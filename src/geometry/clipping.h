// Clipping line segments against an axis-parallel box.
#pragma once

#include "core/point.h"

namespace krvn {

// Outcode bits of a point against a box. A point on a boundary is inside;
// per axis at most one bit is set.
enum : unsigned char {
  kClipXMin = 1,
  kClipXMax = 2,
  kClipYMin = 4,
  kClipYMax = 8,
  kClipZMin = 16,
  kClipZMax = 32,
};

// Cohen-Sutherland. True when part of the segment p1-p2 lies in the box; p1
// and p2 are then moved onto that part. False when it lies wholly outside
// (p1 and p2 may have been moved by then). Only x and y take part unless in3d;
// without it z is neither tested nor changed. A segment with a NaN or
// infinite coordinate among those tested has no drawable part: false.
bool clip(point& p1, point& p2, double xmin, double ymin, double zmin, double xmax,
          double ymax, double zmax, bool in3d);

// Turns p1 and p2 into the part of their infinite line that lies in the
// window's visible box (lower corner boxlo, upper corner boxhi). ref and
// width are the window's view-extents reference point and width (right
// minus left); they size the line so that it crosses the whole window.
// Coincident points give the degenerate segment at their midpoint. Result
// as clip (plan only).
bool infline_clip(point& p1, point& p2, point ref, double width, point boxlo, point boxhi);

}  // namespace krvn
