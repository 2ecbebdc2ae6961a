// Extents (the minimum and maximum corners of what is drawn) of single
// entities, text boxes, and the normalising, orienting and reversing of
// polygons that the fence selection and many editing commands rely on. The
// extents of modes, layers and the drawing are in database/extents.h.
//
// An empty accumulation is min (+bigreal, +bigreal, +bigreal) and max
// (-bigreal, -bigreal, -bigreal). Nothing here passes a coordinate that is not
// a finite number on: an entity whose extent would hold one has no extent,
// and a polygon with such a vertex is left as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

// ---- Boxes ------------------------------------------------------------------------------

// min := (+bigreal, +bigreal, +bigreal), max := (-bigreal, -bigreal, -bigreal).
void ext_empty(point& min, point& max);
// Component-wise minimum (maximum) of x, y and z into the accumulator.
// In line: walks over whole drawings fold one box per entity.
inline void pnt_min(point p, point& acc) {
  if (p.x < acc.x) acc.x = p.x;
  if (p.y < acc.y) acc.y = p.y;
  if (p.z < acc.z) acc.z = p.z;
}
inline void pnt_max(point p, point& acc) {
  if (p.x > acc.x) acc.x = p.x;
  if (p.y > acc.y) acc.y = p.y;
  if (p.z > acc.z) acc.z = p.z;
}
// All six values finite numbers.
bool ext_finite(const point& min, const point& max);

// ---- Single entities -------------------------------------------------------------------------

// ---- Text boxes --------------------------------------------------------------------------

// The width of one line of text in drawing units at the given height,
// aspect (character widths are divided by it; 0 counts as 1) and character
// spacing: the advances of a vector font's shapes scaled from its height
// units. Fonts that are not vector fonts are measured with the default
// vector font, which is also what draws them, so box and characters agree.
double txt_width(std::string_view text, int32_t font, double height, double aspect, double spacing);
// The offset of the insertion point from the bottom-left corner of a box of
// width w and height h for the horizontal (0 left, 1 centre, 2 right, 3
// aligned, 4 middle, 5 fit) and vertical (1 bottom, 2 middle, 3 top) codes.
point txt_just_offset(uint8_t halign, uint8_t valign, double w, double h);
// The four corners of a text box, around it: bottom-left, bottom-right,
// top-right, top-left. The sides follow the angle and the slanted up
// direction (-sin(angle - slant), cos(angle - slant)); negative widths and
// heights (mirrored texts) put the box on the other side. Every corner has
// the z of p.
void txt_corners(std::array<point, 4>& corners, uint8_t halign, uint8_t valign, double slant, double angle,
                 double height, point p, double width);
// The rectangle with the opposite corners a and b whose sides follow the
// direction u and its normal, around it: a, a + the part of b - a along u,
// b, a + the part across u. A zero direction gives a, a, b, b.
void rect_corners(std::array<point, 4>& corners, point a, point b, point u);

// The four corners of the text box of a text (7) or attribute text (15), in
// the order of txt_corners, with the z of z1. The font index is looked up
// and stored in e. With unrotated the box is taken at angle 0 about the
// insertion point; with transform the corners are mapped by the entity's own
// matrix. Aligned and fit texts (horizontal codes 3 and 5) are measured at
// aspect 1.
void txt_extent(EntRecord& e, std::array<point, 4>& corners, bool unrotated = false, bool transform = false);
void txt_extent(const EntRecord& e, std::array<point, 4>& corners, bool unrotated = false, bool transform = false);

// The reference points of a linear dimension: 0 and 1 the definition
// points, 2 and 3 their feet on the dimension line; with midpoints 4 and 5
// the middles of 0-1 and 2-3; with extension 6 to 9 the points 0, 1, 2 and
// 3 moved along the extension direction by the first, second, third and
// third extension lengths (paper lengths scaled by the plot scale for a
// scale-dependent dimension). Every point has the dimension's z.
void txt_box_pts(const EntRecord& e, std::array<point, 10>& pts, bool midpoints, bool extension);

// The first and second measured points of a dimension (kind 10) and their
// feet on the dimension line, in this order.
void dim_geometry(const EntRecord& e, std::array<point, 4>& pts);

// The entity's extent measured from its record alone, in drawing
// coordinates: what extents are without the display (and what the display
// keeps for kinds it cannot draw yet). False, with the box untouched, for a
// construction line, a paper-space entity unless forced, a dimension while
// dimensions are hidden and an extent that would not be finite; false with
// both corners at the origin for kinds that have no extent of their own (0,
// 28, 29, above 45) and for a curve without points; false with the empty box
// for an object entity.
bool ent_extent_record(const EntRecord& e, point& min, point& max, bool force);
// The entity's extent as the display measures it (DisplayHooks::EntExtent),
// in clip mode 0..3; the record's own measure while no display is set up.
bool ent_extent_measure(const EntRecord& e, point& min, point& max, int32_t clipMode, bool force);
// The entity's 3D extents for the upkeep of layer extents: with init they
// replace min and max, else they widen them. An entity without extent gives
// the empty accumulation (with init) or leaves min and max alone.
void ent_extentacc(const EntRecord& e, point& min, point& max, bool init);

// ---- Polygons ---------------------------------------------------------------------------------

// Convexity and orientation (1 counter-clockwise, -1 clockwise, 0 no turn)
// by the majority of the turns at the vertices.
void poly_orient(const point* v, int32_t n, bool& convex, int32_t& orientation);
// Normalises the polygon in place: counter-clockwise, starting at its lowest
// (then leftmost) vertex; min and max get its plan extents with the z of the
// new first vertex. Edge flags (n bytes, edge i from vertex i to i + 1, may
// be null) follow their edges. False, with the polygon unchanged and the
// empty accumulation in min and max, for n < 1 or a vertex that is not a
// finite point.
bool poly_fix_flags(point* v, int32_t n, point& min, point& max, uint8_t* flags);
bool poly_fix(point* v, int32_t n, point& min, point& max);
// Reverses the vertex order; each edge keeps its flag.
void pnts_reverse_flags(point* v, int32_t n, uint8_t* flags);
void pnts_reverse(point* v, int32_t n);

}  // namespace krvn
