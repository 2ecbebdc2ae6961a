// Fences: closed outlines of up to 256 points that selection modes use to
// pick what lies inside, built from an outline widened by a distance, from
// the outline of a straight or a curved wall, and the search for the closed
// boundary around a point.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kFenceMaxPoints = 256;
// One centimetre in the internal unit: the wall forms widen their outline
// by it.
inline constexpr double kFenceMargin = 12.598425;

// The outline normalised (counter-clockwise from its lowest, then leftmost
// point) with every edge moved outward by width. Successive points that
// coincide in plan are taken as one first; the entries of out past the
// points kept repeat the last fence point, so the polygon is unchanged. A
// count above 256 is taken as 256; out holds at least count points.
void MakeFence(const point* points, int32_t count, point* out, double width);

// The six corners of a straight wall; count receives the fence's points.
void Plane_Wall_Fence(point p0, point p1, point p2, point p3, point p4, point p5, point* out, int32_t& count);

// A curved wall: its six corners and its two arcs; out holds 36 points.
struct RoundWallFence {
  point p[6];
  point centre1;
  double radius1, start1, end1;
  point centre2;
  double radius2, start2, end2;
  point* out;
  int32_t* count;
};
void Round_Wall_Fence(RoundWallFence r);

// The closed boundary around seed: a boundary result code (1 found, first
// and last naming its vertex chain; 0 nothing near; negative codes as the
// tracers give them, -5 a break).
int32_t boundary_search(point seed, lgl_addr& first, lgl_addr& last);

void RegisterFenceExports();

}  // namespace krvn
