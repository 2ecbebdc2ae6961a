// Planes and lines in space that the 3D modelling, edit-plane, roof and
// section tools share.
//
// A plane is A x + B y + C z + D = 0 with a normal (A, B, C) that is not
// normalised. Like the rest of the geometry library nothing here raises:
// degenerate input has a fixed answer, given with each routine. Points are
// taken by value so that results may alias arguments.
//
// Polygon arrays hold up to 256 points; a negative count is taken as 0.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "geometry/matrix.h"

namespace krvn {

struct Plane {
  double A;
  double B;
  double C;
  double D;
};
static_assert(sizeof(Plane) == 32, "a plane is four doubles");

// ---- planes and points ------------------------------------------------------------

// The plane through three points: (A, B, C) := (p2 - p1) x (p3 - p1) and D so
// that p1 lies on it. Collinear points give (0, 0, 0, 0).
void calcplane(point p1, point p2, point p3, Plane& plane);
// The point at 3D distance d from p1 towards p2; r := p1 when the points are
// closer than 1e-6. Not a projection, despite the name.
void proj_pnt(point p1, point p2, double d, point& r);
// The foot of the perpendicular from p onto the plan line a-b, r.z := a.z.
// When a and b coincide in plan there is no line: r := a.
void proj_pnt2(point p, point a, point b, point& r);
// u . (v x w), the determinant of the rows u, v, w.
double vec_triple(point u, point v, point w);
// All three components of crossprod(p1, p2, p3) below fuzz in magnitude.
bool collinear3(point p1, point p2, point p3);
// Two points spanning, with o := p, the plane through p with normal n:
// ph := p + h and pv := p + n x h for a vector h perpendicular to n. The
// choice of h tests the components of n against 0.12, so pass a unit or
// near-unit normal.
void plane_axes(point n, point p, point& o, point& pv, point& ph);

// ---- polygons -----------------------------------------------------------------------

// (1/64) times twice the vector area of the polygon; (0, 0, 0) for two points
// or fewer.
void poly_normal(const point* pts, int32_t n, point& N);
// The plane of poly_normal through the mean of the points (D := -0 for no
// points).
void poly_plane(const point* pts, int32_t n, Plane& plane);
// Sets p.z to the height of the polygon's plane at (p.x, p.y). The plane
// goes through vertex 1 and the end of the first triple of consecutive
// vertices that turns in plan. A vertical plane, one that cannot be formed,
// or a height that is not a number gives vertex 1's z. No points: p
// unchanged.
void poly_zat(point& p, const point* pts, int32_t n);

// ---- lines in space ---------------------------------------------------------------

// Intersection of the line a-b with the plane. False, r := a, when a and b
// are the same point within tol or when the line lies within about 1e-4
// radians of parallel to the plane.
bool line_plane(point a, point b, const Plane& plane, double tol, point& r);
// Closest approach of the lines p1-p2 and q1-q2: r := the point of the first
// line nearest to the second (written whenever the lines have directions and
// are not parallel); true when the lines meet there (squared gap below
// fuzz).
bool lines3d_meet(point p1, point p2, point q1, point q2, point& r);
// intr_segs(p1, p2, p3, p4, r, 0), with r.z interpolated along p1-p2 when
// the segments meet.
bool intr_segs3d(point p1, point p2, point p3, point p4, point& r);
// When p3-p4 is parallel to p1-p2 and touches it within tol, p1-p2 is
// extended over it and the result is true; otherwise nothing changes.
bool seg_merge(point& p1, point& p2, point p3, point p4, double tol);

// ---- mirrored placement --------------------------------------------------------------

// R := M when s > 0; otherwise R := F x M, F reflecting across the plan
// perpendicular bisector of a-b.
void mat_flipbisector(point a, point b, double s, const mat4& M, mat4& R);

}  // namespace krvn
