// Pointing at one segment or one vertex of a polyline (kind 25), seen from
// any view: the nearest segment or vertex of the outline and of its voids
// within the pick aperture, and which boundary it belongs to.
//
// A polyline stands for the solid it extrudes to, so its outline is tested
// twice, at its z base and at its z height, each copy taken through the
// polyline's matrix and the current view matrix: a pick on the top edge of
// an extruded polyline in a 3D view finds the same segment as one on its
// bottom edge. The tolerance is the pick aperture (Savevar PickBoxHalfSize
// pixels) in drawing units of the current view, squared.
//
// The vertex records handed back hold the stored coordinates, never the
// transformed ones: the editor writes them back, and view coordinates
// written into the chain would move the vertices in a 3D view or under a
// polyline matrix. The transformed points serve the distance test only.
//
// Every walk over a vertex chain stops at damage (a vertex that cannot be
// read, a link back to a vertex already met) with error 41 of the second
// message file, and the pick then fails.
#pragma once

#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"

namespace krvn {

// The vertices of one boundary of the active drawing in chain order, from
// its first vertex (nextPnt and isLast filled as polyvert_get fills them).
// False, with error 41 of the second message file on the error line, when
// the chain is damaged; an empty chain (nil first) is not.
bool pline_readbound(lgl_addr first, std::vector<PvertRecord>& verts);

// The segment nearest pt: vert is its start vertex; inVoid tells whether it
// belongs to a void, which is then read into voidRec; boundHead is the first
// vertex of its boundary. On a tie the earlier candidate stays (z base
// before z height, the outline before its voids). False when no segment
// lies within the aperture; the outputs are then untouched.
bool pline_pickseg(const EntRecord& pline, EntRecord& voidRec, point pt, PvertRecord& vert, bool withVoids,
                   bool& inVoid, lgl_addr& boundHead);
bool pline_pickseg1(const EntRecord& pline, EntRecord& voidRec, point pt, bool withVoids, bool& inVoid,
                    PvertRecord& vert);

// The vertex nearest pt by the plan distance to its own point; every
// vertex counts, the last one of an open chain too.
bool pline_pickvert(const EntRecord& pline, EntRecord& voidRec, point pt, lgl_addr& boundHead, bool& inVoid,
                    bool withVoids, PvertRecord& vert);
bool pline_pickvert1(const EntRecord& pline, EntRecord& voidRec, point pt, bool withVoids, bool& inVoid,
                     PvertRecord& vert);

// The outline's segment nearest pt (no voids); atTop is true when it was
// found on the z-height copy.
bool pline_pickoutline(const EntRecord& pline, point pt, PvertRecord& vert, bool& atTop);
bool pline_pickoutline1(const EntRecord& pline, point pt, bool& atTop, PvertRecord& vert);

// The void whose segments (stored points, the closing one included) come
// nearest pt within the aperture, read into voidRec.
bool pline_pickvoid(const EntRecord& pline, EntRecord& voidRec, point pt);

// The end points of a line, an arc, or a circle (its point at angle 0,
// twice); other kinds leave both untouched.
void ent_endpts(const EntRecord& e, point& start, point& end);

}  // namespace krvn
