// Where a point lies with respect to a plan polygon, and the box and fence
// tests of segments. The entity tests that draw an entity and feed these
// with its points live in display/entity_inside.h.
//
// Boxes and fences are given in view coordinates; the segment tests carry
// their model points into them by the view matrix they are handed.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "geometry/matrix.h"

namespace krvn {

// 1 when p lies inside the plan polygon of n vertices (closed implicitly,
// only x and y count), 0 when it lies on its boundary (within 1e-12), -1
// outside. The extents take no part in the answer; they may be null. Any
// number of vertices is accepted; none, or a null array, gives -1.
//
// A run of vertices lying on the test ray (level with p, to its right)
// counts as one crossing when the outline comes to it from one side of the
// ray and leaves it to the other, and as none when it comes back to the
// side it came from: the run is a horizontal stretch of the outline, which
// the ray crosses exactly when the outline passes from below to above.
int32_t pnt_in_poly(point p, const point* verts, int32_t n, const point* min, const point* max);

// min.x < x < max.x and min.y < y < max.y, and with z also min.z < z < max.z.
bool pnt_inbox(const point& p, const point& min, const point& max, bool withZ);

// Whether the model segment p1-p2, carried into view coordinates by viewMat,
// meets a side of the box (exact end points count, collinear overlaps not).
bool seg_cross_box(const point& p1, const point& p2, const point& bmin, const point& bmax, const mat4& viewMat);
// Whether the model segment meets the axis-parallel rectangle that one of
// the fence's edges spans (each edge tested with seg_cross_box).
bool seg_cross_fence(const point& p1, const point& p2, const point* fence, int32_t n, const mat4& viewMat);
// The entry that takes copies of its two points.
bool seg_cross_fence2(point p1, point p2, const point* fence, int32_t n, const mat4& viewMat);

// Whether the model segment p1-p2, carried into view coordinates, meets the
// segment q1-q2 given in view coordinates (exact end points count).
bool line_cross_seg(const point& p1, const point& p2, const point& q1, const point& q2, const mat4& viewMat);

// Whether the plan segment a-b meets an edge of the polygon of n vertices
// (closed implicitly; exact end points count). The edges themselves are
// tested, not the rectangles they span, so a turned box does not reach past
// its corners.
bool seg_cross_poly(point a, point b, const point* poly, int32_t n);

}  // namespace krvn
