#include "core/math_constants.h"
#include "display/view_routines.h"

#include <array>
#include <cmath>
#include <numbers>

#include "database/extents.h"
#include "database/layers.h"
#include "geometry/vectors.h"
#include "display/view_window.h"

namespace krvn {

point crosshair_dir{1, 0, 0};

namespace {

constexpr double kEps = 1e-12;

// 2 pi is subtracted while above 2 pi, then added while below 0; 2 pi
// itself stays. Values that are not finite are left alone (no loop).
double Reduce(double a) {
  if (!std::isfinite(a)) return a;
  if (a > kTwoPi) a = std::fmod(a, kTwoPi);
  if (a < 0) a = std::fmod(a, kTwoPi) + kTwoPi;
  if (a >= kTwoPi && a != kTwoPi) a -= kTwoPi;
  return a;
}

// The view record: (x0, y0) and z.
struct ViewRecord2 {
  double x0, y0, z;
};
ViewRecord2 CurrentView() {
  const ViewTransform& t = view_xform;
  return {-t.offset_x / t.scale_x, -t.offset_y / t.scale_y, t.scale_x};
}

}  // namespace

bool betweenang(double angle, double start, double end) {
  angle = Reduce(angle);
  start = Reduce(start);
  end = Reduce(end);
  if (!std::isfinite(angle) || !std::isfinite(start) || !std::isfinite(end)) return false;
  if (std::fabs(start - end) < 2 * kEps && start != end) return true;
  if (end < start) end += kTwoPi;
  if (angle < start) angle += kTwoPi;
  return start <= angle && angle <= end;
}

double vec_angle(double dx, double dy) { return atan2_snap(dx, dy); }

void project(point a, point b, point& p) {
  const double ux = b.x - a.x, uy = b.y - a.y;
  const double d = ux * ux + uy * uy;
  if (d < 1e-24) {
    p = a;
    return;
  }
  const double t = (ux * (p.x - a.x) + uy * (p.y - a.y)) / d;
  p.x = a.x + t * ux;
  p.y = a.y + t * uy;
}

void pix_to_dwg(double& x, double& y, double px, double py) {
  const ViewRecord2 v = CurrentView();
  x = px / v.z + v.x0;
  y = py / v.z + v.y0;
}

void view_dwg_to_pix(double& px, double& py, double x, double y) {
  const ViewRecord2 v = CurrentView();
  px = (x - v.x0) * v.z;
  py = (y - v.y0) * v.z * screen_aspect();
}

void px_to_dwg_len(double& out, double length) { out = length / CurrentView().z; }

void dwg_to_px_len(double& out, double length) { out = length * CurrentView().z; }

void marker_pts(PointList4& list, point a, bool axis, point b) {
  std::array<point, 4> corners;
  rect_corners(corners, a, b, axis ? point{1, 0, 0} : crosshair_dir);
  list.count = 4;
  for (int i = 0; i < 4; ++i) list.pts[i] = corners[static_cast<size_t>(i)];
}

void box_pts9(point pts[9]) {
  PointList4 l;
  marker_pts(l, pts[0], false, pts[2]);
  pts[1] = l.pts[1];
  pts[3] = l.pts[3];
  pnt_mid(pts[0], pts[1], pts[4]);
  pnt_mid(pts[1], pts[2], pts[5]);
  pnt_mid(pts[2], pts[3], pts[6]);
  pnt_mid(pts[0], pts[3], pts[7]);
  pnt_mid(pts[0], pts[2], pts[8]);
}

void ell_quad_pts(const EntRecord& e, point out[4]) {
  const point c = e.ellipse.centre;
  const double a = e.ellipse.xrad, b = e.ellipse.yrad, r = e.ellipse.rotang;
  const double pi = std::numbers::pi;
  const double angles[4] = {r, r + pi, r + pi / 2, r - pi / 2};
  const double radii[4] = {a, a, b, b};
  for (int i = 0; i < 4; ++i) {
    out[i] = c;
    pnt_polar(c, radii[i], angles[i], out[i].x, out[i].y);
  }
}

bool isblank(std::string_view s) {
  for (char ch : s)
    if (ch != ' ') return false;
  return true;
}

bool lyr_is_layer(lgl_addr addr) {
  // The chain is bounded by the drawing's layer count so that a damaged
  // chain that loops cannot hang the test.
  const int32_t bound = numlayer() + 1;
  int32_t n = 0;
  for (lgl_addr a = lyr_first(); !isnil(a) && n <= bound; a = lyr_next(a), ++n)
    if (eq_lgl_addr(a, addr)) return true;
  return false;
}

}  // namespace krvn
