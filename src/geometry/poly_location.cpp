// Point-in-polygon by a ray cast towards +x, and the segment tests against
// boxes and fences.
#include "geometry/poly_location.h"

#include <cmath>

#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kSameValueTol = 1e-12;

point Plan(const point& p) { return point{p.x, p.y, 0}; }

bool FinitePlan(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The side of p-q that r lies on: 1 left, -1 right, 0 on the line. Exact
// when p-q is level or upright, as a box's sides are: one product is then
// zero and the other's sign is that of two exact differences.
int Turn(const point& p, const point& q, const point& r) {
  const double v = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  return (v > 0) - (v < 0);
}

// Whether segment a-b meets the side c-d of a box or a fence's edge, given
// the sides of a-b that c and d lie on. Segments that are parallel by the
// determinant the plan intersection uses never meet; otherwise meeting is
// decided by the sides the ends lie on, never by an intersection point:
// that point, of two nearly parallel segments, may be off by far more than
// the distance that keeps them apart.
bool MeetsSide(const point& a, const point& b, const point& c, const point& d, int tc, int td) {
  const double det = (a.y - b.y) * (d.x - c.x) - (b.x - a.x) * (c.y - d.y);
  if (!(std::fabs(det) >= fuzz2)) return false;
  if (tc * td > 0) return false;
  return Turn(c, d, a) * Turn(c, d, b) <= 0;
}

}  // namespace

int32_t pnt_in_poly(point p, const point* verts, int32_t n, const point* /*min*/, const point* /*max*/) {
  if (!verts || n < 1) return -1;
  const point at = Plan(p);
  // dis_from_seg gives the squared distance.
  for (int32_t i = 0; i < n; ++i) {
    const point a = Plan(verts[i]);
    const point b = Plan(verts[i + 1 < n ? i + 1 : 0]);
    if (dis_from_seg(a, b, at) < kSameValueTol * kSameValueTol) return 0;
  }
  // Vertices are taken relative to the test point as they are needed, so
  // no copy of the polygon is made whatever its size.
  auto rx = [&](int32_t i) { return verts[i].x - p.x; };
  auto ry = [&](int32_t i) { return verts[i].y - p.y; };
  auto next = [n](int32_t i) { return i + 1 < n ? i + 1 : 0; };
  int32_t crossings = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = next(i);
    const double yi = ry(i);
    const double yj = ry(j);
    if (yi == 0) continue;  // counted, if at all, by the edge that ends there
    if (yj == 0) {
      if (rx(j) < 0) continue;
      // The first vertex after j off the ray's line; the vertices between
      // lie on the ray with j (the point is not on the boundary, so the
      // whole run lies to its right).
      int32_t k = next(j);
      int32_t steps = 0;
      while (ry(k) == 0 && steps < n) {
        k = next(k);
        ++steps;
      }
      const double yk = ry(k);
      if (yk == 0) continue;
      if ((yk > 0) != (yi > 0)) ++crossings;
      continue;
    }
    if ((yi > 0) == (yj > 0)) continue;
    const double xi = rx(i);
    const double xj = rx(j);
    if (xi < 0 && xj < 0) continue;
    if (xi > 0 && xj > 0) {
      ++crossings;
      continue;
    }
    if (xi + (xj - xi) * yi / (yi - yj) >= 0) ++crossings;
  }
  return (crossings % 2) ? 1 : -1;
}

bool pnt_inbox(const point& p, const point& min, const point& max, bool withZ) {
  if (!(min.x < p.x && p.x < max.x && min.y < p.y && p.y < max.y)) return false;
  return !withZ || (min.z < p.z && p.z < max.z);
}

bool seg_cross_box(const point& p1, const point& p2, const point& bmin, const point& bmax, const mat4& viewMat) {
  point a;
  point b;
  pnt_xform(p1, a, viewMat);
  pnt_xform(p2, b, viewMat);
  if (!FinitePlan(a) || !FinitePlan(b)) return false;
  const point c1{bmin.x, bmin.y, 0};
  const point c2{bmax.x, bmax.y, 0};
  const point lowerRight{bmax.x, bmin.y, 0};
  const point upperLeft{bmin.x, bmax.y, 0};
  // Each corner's side of the segment is taken once for both sides that
  // meet there, so a segment through a corner meets one of them whichever
  // way the rounding of that corner's side goes.
  const int t1 = Turn(a, b, c1);
  const int t2 = Turn(a, b, c2);
  const int tr = Turn(a, b, lowerRight);
  const int tl = Turn(a, b, upperLeft);
  return MeetsSide(a, b, c1, lowerRight, t1, tr) || MeetsSide(a, b, c2, lowerRight, t2, tr) ||
         MeetsSide(a, b, c1, upperLeft, t1, tl) || MeetsSide(a, b, c2, upperLeft, t2, tl);
}

bool seg_cross_fence(const point& p1, const point& p2, const point* fence, int32_t n, const mat4& viewMat) {
  if (!fence) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (seg_cross_box(p1, p2, fence[i], fence[i + 1 < n ? i + 1 : 0], viewMat)) return true;
  }
  return false;
}

bool seg_cross_fence2(point p1, point p2, const point* fence, int32_t n, const mat4& viewMat) {
  return seg_cross_fence(p1, p2, fence, n, viewMat);
}

bool line_cross_seg(const point& p1, const point& p2, const point& q1, const point& q2, const mat4& viewMat) {
  point a;
  point b;
  pnt_xform(p1, a, viewMat);
  pnt_xform(p2, b, viewMat);
  const point c = Plan(q1);
  const point d = Plan(q2);
  if (!FinitePlan(a) || !FinitePlan(b) || !FinitePlan(c) || !FinitePlan(d)) return false;
  return MeetsSide(a, b, c, d, Turn(a, b, c), Turn(a, b, d));
}

bool seg_cross_poly(point a, point b, const point* poly, int32_t n) {
  if (!poly) return false;
  for (int32_t i = 0; i < n; ++i) {
    point r;
    if (intr_segs(Plan(a), Plan(b), Plan(poly[i]), Plan(poly[i + 1 < n ? i + 1 : 0]), r, 0)) return true;
  }
  return false;
}

}  // namespace krvn
