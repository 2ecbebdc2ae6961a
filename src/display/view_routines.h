// Small routines the drawing code and the commands share: angle tests,
// projection onto a line, conversions between window pixels and drawing
// units, rectangles that follow the cross-hair, the reference points of
// boxes and ellipses, and the test whether an address is one of the
// drawing's layers.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// The direction of the rotated cross-hair; the cursor set-up sets it.
extern point crosshair_dir;

// Whether the angle lies on the counter-clockwise arc from start to end
// (exported).
bool betweenang(double angle, double start, double end);
// The direction of (dx, dy), components below 1e-6 taken as 0.
double vec_angle(double dx, double dy);
// P becomes the foot of the perpendicular from P to the line AB in plan; z
// stays. A and B closer than 1e-12 give A (exported).
void project(point a, point b, point& p);

// Window pixels and drawing units of the active view: x0, y0 the drawing
// coordinates of the pixel origin, z the pixels per drawing unit, and the
// screen aspect on vertical pixel distances.
void pix_to_dwg(double& x, double& y, double px, double py);
void view_dwg_to_pix(double& px, double& py, double x, double y);
void px_to_dwg_len(double& out, double length);
void dwg_to_px_len(double& out, double length);

struct PointList4 {
  int32_t count;
  point pts[4];
};
// The rectangle with opposite corners A and B whose sides follow the x
// axis (axis on) or the cross-hair, its corners in order around it.
void marker_pts(PointList4& list, point a, bool axis, point b);
// From corners 0 and 2: corners 1 and 3 of the cross-hair rectangle, the
// edge midpoints 4 to 7 and the centre 8.
void box_pts9(point pts[9]);
// The ends of the ellipse's two axes.
void ell_quad_pts(const EntRecord& e, point out[4]);

// Empty after trimming blanks.
bool isblank(std::string_view s);
// The address is one of the active drawing's layers.
bool lyr_is_layer(lgl_addr addr);

}  // namespace krvn
