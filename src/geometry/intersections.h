// Plan intersections of lines, segments, circles, circular arcs and
// elliptical arcs, and the circle through three points.
//
// All routines read x and y of their points only and write result points
// with z = 0 unless stated otherwise. A missing intersection is a count of 0
// or a false result; nothing raises. The circle routines preset their output
// points to the origin. Input that is not a number or infinite (and
// arithmetic that overflows) gives the same answer as no intersection, so
// callers never receive a NaN or infinite point.
//
// Circle tolerances scale with the size of the circles and are never below
// the size of a screen pixel (capped at one drawing unit), so that what looks
// tangent on screen counts as tangent.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// The squared pick tolerance: min(s², 1) for the pixel size s of the
// current view (pixsize).
double pixtol2();

// ---- lines and segments -------------------------------------------------------

// True and r := the intersection of the infinite lines p1-p2 and p3-p4
// (r.z = 0). False, r unchanged, when abs of the determinant (a product of
// two lengths) is below tol, that is when the lines are parallel.
bool intr_lines_tol(point p1, point p2, point p3, point p4, point& r, double tol);
// intr_lines_tol with tol = fuzz2.
bool intr_lines(point p1, point p2, point p3, point p4, point& r);
// True when the segments p1-p2 and p3-p4 meet: their lines intersect and the
// point passes between(.., tol) >= 0 on both. r.z is set to 0 first.
bool intr_segs(point p1, point p2, point p3, point p4, point& r, double tol);
// intr_segs with tol = 0: exact end points count, collinear segments do not.
bool interb(point p1, point p2, point p3, point p4, point& r);
// True when abs(cross product of the lines' direction coefficients) < tol.
bool lines_parallel(point p1, point p2, point p3, point p4, double tol);
// Intersection of the line through p1 at angle a1 with the line through p2
// at angle a2. r is set to the origin first; false when
// abs(sin(a2 - a1)) < 0.01 (nearly parallel).
bool intr_angang(point p1, point p2, point& r, double a1, double a2);
// 1 when p3 and p4 lie on the same side of the line p1-p2, -1 when on
// opposite sides, 0 when the product of their side values is below fuzz2
// in magnitude (or not a number).
int32_t sameside(point p1, point p2, point p3, point p4);

// ---- circles and arcs -----------------------------------------------------------
// Arcs run counter-clockwise from a1 to a2 (equal angles: a full circle).
// Results: a count of 0, 1 or 2; kept points always start at i1.

// Line (seg false) or segment (seg true) p1-p2 with the circle about c of
// radius r. Two points come in the order of the direction p1 -> p2, the one
// further along first. Result points keep c's z.
int32_t intr_lincrc(point c, double r, point p1, point p2, point& i1, point& i2, bool seg);
// intr_lincrc, then only the points on the arc from a1 to a2 are kept.
int32_t intr_linarc(point c, double r, double a1, double a2, point p1, point p2, point& i1,
                    point& i2, bool seg);
// Line or segment p1-p2 with the elliptical arc about c with semi-axes rx
// (along its own x direction, which lies at angle rot) and ry, from the
// parametric angle a1 to a2. Semi-axes below 0.001 give 0. Result points
// keep c's z.
int32_t intr_linell(point c, point p1, point p2, bool seg, point& i1, point& i2, double rx,
                    double ry, double a1, double a2, double rot);
// Two circles. Two points: i1 to the left of the direction c1 -> c2.
int32_t intr_crccrc(point c1, point c2, double r1, double r2, point& i1, point& i2);
// Circle c1, r1 with the arc about c2 of radius r2 from a1 to a2.
int32_t intr_crcarc(point c1, point c2, double r1, double r2, double a1, double a2, point& i1,
                    point& i2);
// The arc about c1 from a1 to a2 with the arc about c2 from b1 to b2.
int32_t intr_arcarc(point c1, point c2, double r1, double r2, double a1, double a2, double b1,
                    double b2, point& i1, point& i2);

// The arc filter of the arc routines: of the first count points (i1, then
// i2) keeps those whose angle about centre lies on the arc from start to end
// or within 0.001 radians of one of its ends; returns the new count, the
// kept points moved to the front.
int32_t arc_keep(point centre, int32_t count, point& i1, point& i2, double start, double end);

// 1 and the circle (c, r) through three points; 0 when there is none. Points
// collinear in space (or not finite) give 0 without writing c or r.
// Otherwise r := 0 and c := (p1.x, p1.y, 0) first; c then takes the centre
// whenever one could be computed, even when the radius is too small to count.
int32_t circ3pt(point p1, point p2, point p3, point& c, double& r);

}  // namespace krvn
