// The snap points of one candidate of the search under the cursor: the
// points the object-snap modes that are on yield for it, each offered to
// the search's chooser with its snap code.
//
// Two regimes: in plan views the 2D kinds and ellipses give their points in
// closed form from their own record, mode by mode in a fixed order, then
// from their nearest drawn segment; every other case works on the entity as
// the pipeline draws it (its drawn segment nearest the cursor, the nearest
// drawn segments of the other candidates, its drawn vertices).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "shell/snap_choice.h"

namespace krvn {

// What every offer of one candidate shares.
struct SnapOffer {
  point cursor;
  SnapChoice& choice;
  SnapSearchRecord& rec;
  const PipeCtx& ctx;
};

void SnapPointsOfCandidate(const SnapCandidateList& list, size_t index, point cursor, point searchPoint,
                           double aperture, const mat4& drawXform, PipeCtx& c, SnapSearchRecord& rec,
                           SnapChoice& choice);

// Offers (x, y, z), z the clip cube's lower z while the clip cube is on.
void OfferSnapPointAt(double x, double y, double z, point cursor, SnapChoice& choice, SnapSearchRecord& rec,
                      const PipeCtx& c, int32_t code);
// The first point when n >= 1, the second too when n = 2.
void OfferSnapPair(point a, point b, int32_t n, const SnapOffer& o, int32_t code);
// The curve's control point nearest the cursor (ties keep the first).
void OfferNearestControlPoint(const EntRecord& curve, const SnapOffer& o, int32_t code);
// The four points at the nominal angles 0, pi/2, pi and 3pi/2, each offered
// when its nominal angle lies on the arc from start to end.
void OfferQuadrantPoints(const point q[4], double start, double end, const SnapOffer& o);
// The closed-form plan intersections of candidate a with candidate b and
// their offset points.
void SnapIntersections2D(const EntRecord& a, const EntRecord& b, const SnapOffer& o);
// Curved and text kinds take no part in the intersections of drawn segments.
bool SegmentIntersectionExcluded(const EntRecord& e);
// The visible drawn segment of e nearest p (plan, drawing coordinates),
// longer than 3 pixels on screen. Replaces the caller's segment when the
// caller had none (first) or this one is strictly nearer; true when e has
// such a segment.
bool NearestDrawnSegment(const EntRecord& e, point p, double& bestDist, point& s1, point& s2, bool& first);

// The division points of the segment from `from` to `to` (points to + i (from
// - to) / n, i = 1 .. n - 1) near the cursor: only the indices next to the
// cursor's parameter and the two ends of the range, in increasing order, so
// that the cost never grows with n. Each comes with its label number (from
// the nearer end).
struct DivisionPoint {
  int64_t index;
  int32_t label;
};
int32_t DivisionIndices(double t, int32_t n, DivisionPoint out[8]);

}  // namespace krvn
