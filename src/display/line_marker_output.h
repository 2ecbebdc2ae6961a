// The two callbacks through which every drawing routine emits geometry: the
// line callback (transform and clip, then the entity's pen: overshoot, line
// weight as parallel strokes or device width, the clipboard's pen width,
// built-in and user line-type patterns) and the point callback (marker
// symbols). Both end in pipe_emit, which cuts by the clip polygon of an
// external reference or symbol and hands plain 2D segments to the
// context's line sink.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "display/pipeline.h"

namespace krvn {

class KVDispList;

void pipe_line_cb(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                  TKVAddrSpace* space);
// The display list that pipe_line_cb, with this context and pen, would
// hand each segment to unchanged but for the plan transform (no filter,
// clip, pattern, weight, overshoot or other sink on the way): null when a
// segment must go through it. Segments then go to the list directly,
// transformed as pipe_line_cb transforms them (pipe_plan_xform).
KVDispList* pipe_line_cb_list(const PipeCtx& c, const PipePen& pen);
void pipe_plan_xform(const PipeCtx& c, point& p1, point& p2, const mat4& m);
// Without line type, weight or overshoot: one segment of width 1.
void pipe_line(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
               TKVAddrSpace* space);
void pipe_poly_cb(PipeCtx& c, point p, int32_t kind, const mat4& m, const PipePen& pen, int32_t mode);

void pipe_emit(const PipeCtx& c, point p1, point p2, int32_t mode, int32_t width, int32_t colour);
// True when the segment was taken (cut by the clip polygon and its inside
// pieces emitted, or dropped); false leaves it to the caller.
bool pipe_clip_emit(const PipeCtx& c, point p1, point p2, int32_t mode, int32_t width, int32_t colour);
uint8_t pipe_default_sink(void* owner, point p1, point p2, int32_t mode, int32_t width, int32_t colour);

struct MarkerShape {
  int32_t count;
  point from[4];
  point to[4];
};
// The segments of a marker of the kind with size unit s around the centre;
// every vertex keeps the centre's z. Kind 9 and unknown kinds have none.
MarkerShape marker_shape(int32_t kind, double s, point centre);
void pipe_marker(const PipeCtx& c, point p, int32_t kind, int32_t mode, int32_t colour);

// Periods of a line-type pattern laid along one segment beyond which the
// segment is first cut to the window, and then drawn solid: no value from
// a drawing or a macro can make a pattern loop endlessly.
inline constexpr double kMaxPatternPeriods = 1.0e5;

}  // namespace krvn
