// Entity point streams: every entity turned into the stream of its
// characteristic points (vertices, end points, ring points, and for object
// snapping midpoints, points at the snap distance and division points),
// each handed to a point callback with its class in the context's
// point_class. Object snapping, the box and circle selection tests and the
// extents consume them.
//
// Classes: 1 vertices, end points and ring points; 2 midpoints; -1 points
// at the snap distance from an end; -2 points at the snap distance from a
// midpoint; 11 + min(k, n - k) the k-th division point of n parts.
//
// With the context's snap_filter on, the drawing's object-snap modes choose
// what is produced (end points: classes 1 and -1; midpoints: 2 and -2;
// divisions). With it off, the class-1 points only.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// The point callback: the point in the entity's coordinates, the matrix
// that places it and the caller's extra value; the class is c.point_class.
using PipePtStreamFn = void (*)(PipeCtx& c, point& p, const mat4& m, int32_t extra);

// A kind's point routine.
using EntPtsFn = void (*)(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn);

int32_t divide_class(int32_t k, int32_t n);

// A straight segment P1-P2 at zA, with a height when |zB - zA| > 1e-5 (its
// top edge at zB).
void seg_pts_emit(point p1, point p2, PipeCtx& c, double zA, double zB, int32_t extra, const mat4& m,
                  PipePtStreamFn fn);
// The arc of radius r from a0 to a1 at z 0 and its copy at z h, in steps
// of 2 pi / steps, under the primitive matrix.
void arcband_pts_emit(PipeCtx& c, int32_t extra, const mat4& m, bool closed, PipePtStreamFn fn, bool keyPoints,
                      bool refPoints, bool ring, int32_t steps, double h, double a1, double a0, double r,
                      const mat4& prim);
// A flat arc: the band of height 0 with the context's switches and
// seg_count x curve_quality steps.
void arcflat_pts_emit(PipeCtx& c, int32_t extra, const mat4& m, PipePtStreamFn fn, double r, double a0, double a1,
                      const mat4& prim);

// The cursor lies in the second view of a split drawing window, as the
// cursor snap found it last: the distance snap gives no points there.
extern bool cursor_in_second_view;

// The point routine of a kind; null for the kinds that stream nothing (yet).
EntPtsFn ent_pts_routine(int32_t kind);

// Streams one entity through its kind's routine.
void ent_draw_pts(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn);

}  // namespace krvn
