// Planes of polygon entities and polylines, and points brought onto a plane
// along the current view direction, for the 3D modelling, edit-plane, roof
// and section tools. Planes and degenerate input behave as in
// geometry/planes.h.
//
// The routines on polygon entities (kinds 14, 23, 28) read `nverts` vertices
// of the record, the count held within 0..256 so that a damaged record never
// reads past its vertex array.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"
#include "geometry/planes.h"

namespace krvn {

// ---- the view direction ------------------------------------------------------------

// Projects the view point p along the view direction onto the plane: p and
// p + (0, 0, 1000) are taken to world coordinates by the inverse of the
// current view matrix (CurInvMat, held by the view code).
bool pnt_onplane_view(point p, const Plane& plane, point& r);
// pnt_onplane_view onto the plane of the polygon (poly_plane).
bool pnt_onpoly_view(point p, const point* pts, int32_t n, point& r);

// ---- polygon entities ------------------------------------------------------------

// Twice the vector area by a triangle fan from vertex 1; (0, 0, 0) for fewer
// than 3 vertices.
void ent_polynormal(const EntRecord& e, point& N);
// The vector area by Newell's method.
void ent_areavec(const EntRecord& e, point& N);
// tan of the angle between the polygon's unit area vector and +z: 0 when
// horizontal, very large when vertical (and for a polygon with no area),
// negative when the vertices run clockwise in plan. Callers use the
// magnitude.
double ent_slope(const EntRecord& e);
// The highest (top) or lowest vertex z; -bigreal or +bigreal with no
// vertices.
double ent_zext(const EntRecord& e, bool top);
// Two consecutive vertices (the last and the first included) differ in z
// by less than half a unit.
bool ent_haslevel(const EntRecord& e);
// Kinds 14 and 23: the plane of the vertices is horizontal (the rotation
// onto +z keeps the z direction's z exactly 1 in magnitude). Every other
// kind: true.
bool ent_ishoriz(const EntRecord& e);
// The entity's own matrix keeps the z direction vertical.
bool ent_isplan(const EntRecord& e);
// Reverses the vertex order (edge flags following their edges) of a polygon
// entity when M mirrors, so that the polygon keeps its turning sense.
void ent_fixmirror(EntRecord& e, const mat4& M);
// The rotation angle of symbols, references and object entities (by their
// matrix), of texts, and of lines (plan direction p1 -> p2); 0 for other
// kinds.
double ent_angle(const EntRecord& e);

// ---- polylines ---------------------------------------------------------------------

// Brings the view point p onto the plane of polyline e (its first 255
// vertices taken by its own matrix): with more than 2 vertices and a hit,
// p becomes the hit in e's own coordinates; otherwise p is unchanged.
void pline_onplane(const EntRecord& e, point& p);
// True when polyline e has fewer than 2 vertices or its plane (of its first
// 255 vertices) faces the viewer as the current view does.
bool pline_viewplane(const EntRecord& e);

}  // namespace krvn
