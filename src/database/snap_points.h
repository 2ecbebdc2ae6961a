// Object snaps: precise points on a picked entity from the cursor position r
// (in drawing units) and the previous input point q0, the last point the
// current command accepted. q0 is held in view coordinates and taken to the
// world through the inverse of the current view matrix before it is
// compared with geometry; it is also the answer whenever an entity has no
// snap point of the kind asked for.
#pragma once

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// The last point the current command accepted; the command loop sets it.
extern point PrevInputPoint;

// A point of e near r: the foot on a line (the infinite line), the point of
// a circle or arc towards r, the nearest control point of a curve, a point
// entity's point, the best over a symbol's entities, else the foot on the
// outline edge nearest r.
void snap_nearest(const EntRecord& e, point r, point& p);
// The foot of the perpendicular from q0 onto e.
void snap_perp(const EntRecord& e, point r, point& p);
// The point of a circle or arc (or polyline arc segment) where a tangent
// from q0 touches it; the one nearer r.
void snap_tangent(const EntRecord& e, point r, point& p);
// The quadrant point of a circle, arc or ellipse nearest r, among those on
// the curve.
void snap_quadrant(const EntRecord& e, point r, point& p);
// The plan centroid of a polyline's vertex chain at mid height, through the
// polyline's matrix.
void pline_centroidpt(const EntRecord& e, point& p);
// The area centroid of a polygon in plan (z 0). A polygon without area
// gives the mean of its vertices.
void poly_centroid(const EntRecord& e, point& p);
// True and the end points of an elliptical arc; false (both the origin) for
// a full or degenerate ellipse.
bool ell_endpts(const EntRecord& e, point& ps, point& pe);

}  // namespace krvn
