// What the drawing of a reference instance adds around its content: the
// outline of its clip boundary and the light markers of the referenced
// drawings.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// Draws the clip boundary of a clipped, loaded instance that is not a self
// reference as a closed outline of plain lines in the current colour, each
// edge and the closing one, through the context's callbacks. Nothing in a
// view other than the plan view. With working the outline goes through the
// matrix m (the caller's working matrix), else it is drawn in plan
// coordinates as stored. mode is the drawing mode of the instance it
// belongs to, so that erasing the instance erases its outline.
void xref_draw_clip_outline(const EntRecord& inst, int32_t index, PipeCtx& c, bool working,
                            const mat4& m, PipeLineFn line, PipePointFn pt, int32_t mode = 1);

// The light markers of each loaded referenced drawing, through the
// instances that show it, each with the cross glyph.
void xref_draw_lights(bool on);
void xref_draw_lights_one(const EntRecord& inst, bool on, const mat4& m);

}  // namespace krvn
