// The walk along an arc that the curved 3D primitives share, for their
// wireframes and their point streams alike, so that a streamed point lies
// on a drawn line: the point at the start angle; then, while the running
// angle (held as a double, compared with no tolerance) is below the end
// less one step, the previous point rotated by the step; finally the exact
// point at the end angle. The cosine and sine of the step are taken once.
#pragma once

#include <cmath>

#include "core/point.h"

namespace krvn {

// Steps of a full circle from a count; a count of nought or less (a
// damaged record) walks in one step rather than dividing by zero.
inline double RingStep(int32_t count) { return 6.28318530717958647692 / (count < 1 ? 1 : count); }

// Calls visit(point, index) for each point of the arc of radius r about
// the origin at z, from a0 to a1 in steps of s; stop() is asked after each
// step and ends the walk early when it answers true. Returns the number of
// points visited.
template <typename Visit, typename Stop>
int32_t ArcWalk(double r, double z, double a0, double a1, double s, Visit visit, Stop stop) {
  int32_t i = 0;
  point p{r * std::cos(a0), r * std::sin(a0), z};
  visit(p, i++);
  const double cs = std::cos(s), sn = std::sin(s);
  double angle = a0;
  while (angle < a1 - s) {
    angle += s;
    p = point{p.x * cs - p.y * sn, p.x * sn + p.y * cs, z};
    visit(p, i++);
    if (stop()) return i;
  }
  visit(point{r * std::cos(a1), r * std::sin(a1), z}, i++);
  return i;
}

}  // namespace krvn
