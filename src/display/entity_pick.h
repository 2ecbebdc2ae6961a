// Picking an entity with the cursor: the distance from a point to an entity
// as the user sees it, whether an entity belongs to a pick request, and the
// nearest acceptable entity within the pick aperture, found from the
// window's display list when it can serve the pick and by measuring the
// drawing's entities otherwise.
//
// Every distance here is a squared plan distance (x and y only), in the
// coordinates of the transform the caller passes. The simple 2D kinds in a
// plan view are measured by formula; everything else is drawn through the
// pipeline into two measuring callbacks, so that what is measured is what
// is drawn.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// The one-shot selection-set switch: while on, a selection-set request
// holds the next entity tested to the set; every test clears it.
extern bool ss_pick_once;

bool mode_accepts(const EntRecord& e, const ModeRecord& mode);
// Whether a walk of the mode (database/iteration_modes.h) meets the entity:
// its layer taken by the walk kind and the lock condition, a selection
// set's membership, the hidden dimensions, the attribute, box and fence
// tests and a macro's walk. A pick from the display list holds to it as
// well as to mode_accepts, so that it answers what a pick over the drawing
// answers. A chain walk is not judged here: true.
bool mode_walk_meets(const EntRecord& e, const ModeRecord& mode);
// Both: what a pick from the display list accepts.
bool mode_pick_accepts(const EntRecord& e, const ModeRecord& mode);

// What the measuring pass keeps (the owner of its context).
struct DistRecord {
  uint8_t first;  // 1 until the first distance arrives
  point p;
  double min;     // 1e10 at the start
};

// The distance of an entity that drew nothing.
inline constexpr double kDistNone = 1e10;

// Kinds 1 to 5 and 8 to 10: the kinds with a closed-form distance in plan.
bool ent_kind_2d(int32_t kind);

// Squared plan distance from p to the arc about centre from start to end
// (counter-clockwise, radians): to the circle where p's angle lies within
// the arc, else to the nearer end point.
double dis_from_arc(point p, point centre, double radius, double start, double end);

// The first value sets the minimum; later ones keep the smaller.
void dist_min_acc(double& min, DistRecord& r, double value);

// The measuring pass's line and point callbacks (owner: a DistRecord).
void dist_seg_cb(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                 TKVAddrSpace* space);
void dist_pt_cb(PipeCtx& c, point p, int32_t kind, const mat4& m, const PipePen& pen, int32_t mode);

// Squared plan distance from p to the entity as drawn with transform m;
// with centre on, circles and arcs also count their centre.
double ent_dist_pt(PipeCtx& c, const EntRecord& e, point p, bool centre, const mat4& m);

// Measures one entity and keeps it when it is nearer than the best so far
// (ties keep the entity met first). Point markers are taken two pixels
// nearer than they are, so that they win against lines through them.
void pick_candidate(PipeCtx& c, const EntRecord& e, point p, double& best, lgl_addr& bestAddr, bool& found);

// The entity of the mode nearest p within the pick aperture (Savevar
// PickBoxHalfSize pixels; 0 accepts the nearest at any distance). A pick
// that fails for distance writes message 101 when report is on.
bool ent_pick_near(EntRecord& e, point p, const ModeRecord& mode, int32_t reserved, bool report);

}  // namespace krvn
