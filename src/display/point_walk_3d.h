// The entry of the point streams: one entity, of any kind, streamed as its
// characteristic points in the caller's coordinates. Symbol and reference
// instances are walked member by member with the instance's matrix in front
// of the caller's, under the nesting limit and clip rules of the drawing
// walkers; object entities stream the entities they generate. Paper-space
// entities stream nothing.
//
// The context's owner, when a selection test runs the stream, is its state
// bytes: 0 window or polygon, 1 all inside, 2 mode flag, 3 point seen.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "display/pipeline.h"
#include "display/point_streams.h"
#include "geometry/matrix.h"

namespace krvn {

void ent_draw_3d(PipeCtx& c, const EntRecord& e, int32_t extra, PipePtStreamFn fn, const mat4& m);
void sym_points(PipeCtx& c, const EntRecord& inst, int32_t extra, PipePtStreamFn fn, const mat4& m);
void xref_points(PipeCtx& c, const EntRecord& inst, int32_t extra, PipePtStreamFn fn, const mat4& m);

}  // namespace krvn
