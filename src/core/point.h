// Points in drawing units (1/32 inch). The same record serves as a position
// and as a vector; plan routines use x and y only.
#pragma once

#include <cmath>
#include <vector>

namespace krvn {

struct point {
  double x;
  double y;
  double z;
};
static_assert(sizeof(point) == 24, "point is three doubles");

struct Point2D {
  double x;
  double y;
};
static_assert(sizeof(Point2D) == 16, "Point2D is two doubles");

// Dynamic arrays of plan points and of reals (polygon-set contours and the
// like).
using ArrayPoint2D = std::vector<Point2D>;
using ArrayDouble = std::vector<double>;

inline void setpoint(point& p, double v) { p.x = p.y = p.z = v; }

inline bool pnt_finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The box min..max grown to hold p, without a branch per coordinate; the
// strict comparisons keep the zero that came first when -0.0 and +0.0 tie,
// and a NaN side stays NaN.
[[gnu::always_inline]] inline void pnt_grow_box(point p, point& min, point& max) {
  min.x = p.x < min.x ? p.x : min.x;
  min.y = p.y < min.y ? p.y : min.y;
  min.z = p.z < min.z ? p.z : min.z;
  max.x = p.x > max.x ? p.x : max.x;
  max.y = p.y > max.y ? p.y : max.y;
  max.z = p.z > max.z ? p.z : max.z;
}

}  // namespace krvn
