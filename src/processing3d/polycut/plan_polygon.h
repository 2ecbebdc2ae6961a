// Plan (x, y) tests of the polygon cut and of the 3D area: comparisons with
// a fixed tolerance of 0.1 drawing units, a point-in-polygon test that
// reports the boundary and steps around vertices on its ray, the class of a
// piece against an outline, edge-on-edge tests for edge visibility, and an
// ear-clipping triangulation whose tolerance grows until the polygon is
// reduced to triangles. z is never compared; it rides along.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

using PlanPoints = std::vector<point>;

// A piece of a cut or a triangulation. Pieces are growable: a remainder of
// a triangulation may hold more than a stored polygon's 256 vertices, and
// the caller decides what to do with it.
struct CutPiece {
  PlanPoints pts;
  int32_t Count() const { return static_cast<int32_t>(pts.size()); }
};
using CutPieceList = std::vector<CutPiece>;

inline constexpr double kPlanTol = 0.1;

double MaxReal(double a, double b);
double MinReal(double a, double b);
bool NearlyEqual(double a, double b);
bool SamePlanPoint(point p, point q);
// Whether the plan directions p1->p2 and p3->p4 differ by a multiple of pi.
bool DirectionsParallel(point p1, point p2, point p3, point p4);
// Whether the closed segments a-b and c-d meet; out gets the crossing.
bool SegmentsCross(point a, point b, point c, point d, point& out);
// 1 inside, 0 on the boundary (within 0.1), -1 outside.
int32_t PntInPolyTol(point p, const PlanPoints& poly);
// The class of the piece against the outline: 1 inside, 0 on, -1 outside.
int32_t ClassifyPiece(const point* piece, int32_t count, const PlanPoints& outline);
// 1 when a and b lie on one visible edge of the polygon record, -1 on a
// hidden one, 0 on none.
int32_t EdgeOnPolygonEdge(const EntRecord& polygon, point a, point b);
bool EdgeOnOutline(const PlanPoints& outline, point a, point b);
// Whether u-v crosses an edge of the polygon anywhere but at its own ends
// (indices vIndex and uIndex, matched within tol).
bool DiagonalBlocked(const PlanPoints& poly, point u, point v, double tol, int32_t vIndex, int32_t uIndex);
// Cuts ears off the polygon (consumed) into out; what the stages cannot
// reduce (after spike removal) is appended as one larger piece.
void EarClipTriangulate(PlanPoints& poly, CutPieceList& out);

}  // namespace krvn
