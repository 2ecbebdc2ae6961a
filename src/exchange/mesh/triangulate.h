// Polygon triangulation by ear clipping, for writers that take only
// triangles (the VRML writer): a planar polygon or slab, with or without
// voids, is cut into triangles in its own plane, each void joined to the
// outline by a bridge, and every triangle handed on as a three-vertex
// polygon record in world coordinates with its edge-visible bytes (slab
// triangles keep the slab's extrusion).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// Messages on the error line when the clipping finds no ear (2063) or ends
// without the last triangle (2064).
inline constexpr int32_t kMsgTriangulateNoEar = 2063;
inline constexpr int32_t kMsgTriangulateUnfinished = 2064;

using TriangleCallback = std::function<void(const EntRecord& triangle)>;

// The triangles of the polygon (kind 14) or slab (kind 23), in the order
// found; the number of triangles handed on. Self-intersecting or
// degenerate outlines end with message 2063 or 2064, triangles handed on
// before that staying handed on. A record whose vertices are not finite or
// whose count lies outside 1..256 gives none.
int32_t Triangulate(const EntRecord& polygon, const TriangleCallback& cb);

// One ring given directly: its vertices and the visible byte of the edge
// that leaves each.
struct TriangleRing {
  std::vector<point> pts;
  std::vector<uint8_t> flags;
};
// The same for an outline (rings.front()) and voids given as rings, with
// the kind, properties and extrusion of source: for outlines longer than a
// polygon record holds.
int32_t TriangulateRings(const EntRecord& source, const std::vector<TriangleRing>& rings, const TriangleCallback& cb);

// Newell's area vector of the count vertices: half the sum over each vertex
// p and its predecessor q of ((q.z + p.z)(q.y - p.y), (q.x + p.x)(q.z - p.z),
// (q.y + p.y)(q.x - p.x)).
point PolyAreaNormal(const point* vertices, int32_t count);

}  // namespace krvn
