// Point rows of curves for ruled surfaces: a point-list curve is sampled at
// a spacing close to the division size (or at its own divisions per
// segment), a polyline gives its vertices with the arcs of bulged segments
// divided into steps close to the division size.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"

namespace krvn {

using PointRow = std::vector<point>;

// The curve's cubic, counted from 1 as its records are: the point at t of
// the cubic through P[a-1] .. P[a+2] (indices wrap round in 1 .. n).
point LagrangePoint(const point* pts, int32_t n, int32_t a, double t);
point HermitePoint(point p0, point p1, point m0, point m1, double t);
// The incoming and outgoing tangents at knot p from the points a before it
// and b after it.
void KnotTangents(point a, point b, point p, double factor, point& in, point& out);

// Appends the points of one Hermite segment after p0 (the last is p1 up to
// rounding): steps close to size/50 in plan when size > 1e-12, otherwise
// divisions steps (at least one).
void SampleSegment(point p0, point p1, point m0, point m1, double size, int32_t divisions, PointRow& row);
// Drops points closer than size to the point kept before them, keeping the
// first and last.
void ThinRow(PointRow& row, double size);

PointRow DivideCurve18(const EntRecord& curve, double size);
PointRow DividePolyline(const EntRecord& polyline, double size);
// Appends the vertex's point at elevation z and, for a bulged segment not
// skipped, the arc's intermediate points.
void DivideVertexSegment(const PvertRecord& v, PointRow& row, bool skipArc, double z, double size);

}  // namespace krvn
