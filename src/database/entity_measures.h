// Areas, perimeters, centroids and volumes of drawing entities: polyline
// vertex chains with straight and arc segments (and the voids of a
// polyline), single segments, and the 3D solid kinds.
//
// Chains are measured in plan (x and y) and always as a closed loop: the
// last vertex's segment runs back to the first. Areas are signed,
// counter-clockwise positive; an arc segment adds the area between its chord
// and its arc.
//
// Bad data gives a fixed answer, never a NaN: a loop holding a point or a
// bulge that is not a finite number measures as nothing (area, perimeter and
// moments 0), and the boolean operations then answer false. An arc segment
// whose bulge is not a finite number counts as straight.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"

namespace krvn {

// ---- segments and loops held in memory ------------------------------------------

// Twice the signed area that one segment adds to its loop: the shoelace term
// x1 y2 - x2 y1 plus, for an arc, twice the signed area between chord and
// arc.
double pvseg_area2(const PvertRecord& seg);
// pvseg_area2 / 2.
void pvseg_area(const PvertRecord& seg, double& area);
// Plan length of the segment: the chord, or radius times sweep for an arc.
void pvseg_len(const PvertRecord& seg, double& len);

// The same measures over the segments of a loop, as polyvert_readchain reads
// a chain.
double pverts_area(const std::vector<PvertRecord>& loop);
double pverts_perim(const std::vector<PvertRecord>& loop);
// Area A and first moments (Mx, My) of the loop, arcs replaced by chords of
// at most 5 degrees.
void pverts_moments(const std::vector<PvertRecord>& loop, double& A, double& Mx, double& My);

// ---- vertex chains of the active drawing --------------------------------------------

// Signed area enclosed by the chain that starts at first (last is not used).
double polyvert_area(lgl_addr first, lgl_addr last);
// Length of the closed loop.
double polyvert_perim(lgl_addr first, lgl_addr last);

// Accumulates the chain's area and first moments into the caller's sums:
// with set they are replaced, else with add increased, else decreased (z of
// the moments 0). centroid := moments / area, the origin when the area is 0.
// An outline is passed with set, its voids with add or without as their
// orientation requires.
void pline_centroid(lgl_addr first, lgl_addr last, double& area, point& moments, point& centroid, bool set,
                    bool add);

// ---- polylines (kind 25) with their voids --------------------------------------------
// The chains are read from the record's own address space.

// Net area of a closed polyline, keeping the outline's sign, each void (when
// asked) reducing its magnitude. False, area 0, unless e is a closed
// polyline.
bool pline_netarea(const EntRecord& e, double& area, bool subtractVoids);
// Outline perimeter (an open polyline's without its closing segment) and,
// when asked and the polyline is closed, the sum of its voids' perimeters.
// False, both 0, unless e is a polyline.
bool pline_perims(const EntRecord& e, double& outline, double& voids, bool withVoids);
// outline + voids of pline_perims.
bool pline_perimall(const EntRecord& e, double& total, bool withVoids);
// |(z1 - z2) * net area|; false, volume 0, unless pline_netarea succeeds.
bool pline_volume(const EntRecord& e, double& volume, bool subtractVoids);
// The segment nearest to p (numbered from 1; the closing segment only when
// the polyline is closed); dist is the squared plan distance as
// disfrompolyvert gives it. The first of equals wins. With no segment
// counted, segno 0 and dist 2147483647.0. False unless e is a polyline.
bool pline_nearseg(const EntRecord& e, point p, PvertRecord& best, int32_t& segno, double& dist);
// The vertex nearest to p in plan (first of equals); v untouched when the
// chain has none.
void pline_nearvert(const EntRecord& e, point p, PvertRecord& v);

// ---- solids -----------------------------------------------------------------------------
// Volume and surface area. Radii are scaled by the entity matrix's uniform
// 3D scale, heights by the length of its image of the unit z vector; sizes
// are taken by magnitude, so a solid built downwards measures as one built
// upwards. A record of another kind gives 0 and 0.

// Cylinder (16), or a circle (2) extruded from z1 to z2 (unscaled).
void cyl_measure(const EntRecord& e, double& volume, double& surface);
void cone_measure(const EntRecord& e, double& volume, double& surface);    // 17
void tcone_measure(const EntRecord& e, double& volume, double& surface);   // 24
void sphere_measure(const EntRecord& e, double& volume, double& surface);  // 20
void torus_measure(const EntRecord& e, double& volume, double& surface);   // 19
void box_measure(const EntRecord& e, double& volume, double& surface);     // 22
// Slab (23) with its voids, each face measured in its own plane.
void slab_measure(const EntRecord& e, double& volume, double& surface);

}  // namespace krvn
