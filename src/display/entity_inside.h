// Whether an entity, as the drawing pipeline draws it in the current view,
// lies inside or crosses a selection box, a fence or a circle, and the
// nearest drawn segment among entities. Boxes, fences and circles are
// given in view coordinates. The window, crossing and fence walks of the
// iteration modes reach the box and fence tests through the display hooks.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// The user data of the point tests: what the pipeline hands over while it
// draws the entity is tested against the box, the fence or the circle.
struct PntTestRec {
  uint8_t fence;        // 1: against the fence polygon, 0: against the box
  uint8_t result;       // the running answer
  uint8_t every;        // 1: every point must pass, 0: one passing point decides
  uint8_t seen;         // the pipeline delivered a visible point
  point boxmin;         // in fence mode the fence's extents as the caller passed them
  point boxmax;
  int32_t nfence;
  point centre;
  double radsq;
  const point* fencepts;  // the caller's fence
};

// The user data of the nearest-segment search.
struct NearSegRec {
  point at;
  uint8_t none;  // no segment recorded yet
  double best;
  point p1;
  point p2;
  // The ends recorded are the clipped ones carried back by the inverse of
  // the drawing matrix, rather than the segment as drawn.
  uint8_t transform_back;
};

// Every drawn point lies within the circle (a point on it passes) and at
// least one was drawn. Null pointers or a radius that is not a non-negative
// number give false.
bool ent_incirc(const EntRecord* e, const point* centre, double radius);

// The entity lies strictly inside the box, or with crossing touches it.
// xref: a crossing test of an external-reference instance takes what its
// reference draws. ordered: the corners are in order already.
bool ent_inbox(const EntRecord& e, point corner1, point corner2, bool xref, bool crossing, bool ordered);

// Whether, in the current view, ent_inbox of a line, circle or arc that is
// not crossing is decided by ent_plan_extent alone lying strictly inside the
// box (the plan view without clip cube or paper-space marking).
bool inbox_by_plan_extent();
// The extent that test takes: 1 with the extent of a line, circle or arc, 0
// for one that has none, -1 for any other kind.
int32_t ent_plan_extent(const EntRecord& e, point& min, point& max);

// Whether, in the current view, a crossing ent_inbox of a line, circle or
// arc against the ordered box [lo, hi] takes one only when it has a plan
// extent (as ent_plan_extent gives it) that meets [reachMin, reachMax]: the
// box grown by one pixel, never more than one unit, which bounds the
// tolerance of the circle and arc test, and by what rounding may add. Only
// in the views inbox_by_plan_extent names whose view matrix leaves points
// where they are; false elsewhere, where no such bound is kept.
bool crossing_reach_box(const point& lo, const point& hi, point& reachMin, point& reachMax);

// The same for a fence of n points and its extents.
bool ent_infence(const EntRecord& e, const point* fence, int32_t n, bool crossing, const point& fmin,
                 const point& fmax);
// The entry the editing commands call.
bool ent_infence2(const EntRecord& e, const point* fence, int32_t n, bool crossing, const point& fmin,
                  const point& fmax);

// Whether a line (kinds 1, 8, 27) crosses a side of the box, or an edge of
// the fence; any other kind gives false.
bool line_cross_box(const EntRecord& e, const point& bmin, const point& bmax);
bool line_cross_fence(const EntRecord& e, const point* fence, int32_t n);
// Whether an edge of a polygon or slab outline (or of one of its voids,
// given as ring with the owner's kind) crosses the box or a fence edge's
// rectangle.
bool poly_cross_box(const EntRecord& ring, int32_t ownerKind, const point& bmin, const point& bmax);
bool poly_cross_fence(const EntRecord& ring, int32_t ownerKind, const point* fence, int32_t n);

// Draws the entity and, when one of its segments lies nearer the search
// point (view coordinates) than best or none is set, replaces best and the
// segment's end points and clears none. Segments of at most three pixels
// are passed over; on equal distances the earlier segment stays. With
// transformBack the end points are the visible part of the segment (cut by
// the clip cube), carried back into drawing coordinates.
void ent_nearseg(EntRecord e, point at, double& best, bool& none, point& p1, point& p2, bool transformBack = false);

// Registers the exported tests in the name registry.
void RegisterEntityTestExports();

}  // namespace krvn
