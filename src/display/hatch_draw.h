// The hatch step of entity drawing: an associatively hatched entity has its
// hatch lines regenerated from its definition every time it is drawn, and
// its outline drawn only when the definition (or the knock-out, or the
// force-outline switch) asks for it.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

// Draws the entity's hatch when the context shows hatches; true when the
// entity's outline is to be drawn as well.
bool ent_hatch_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);

// Filled entities are redrawn with their outlines while this is on.
extern bool force_outline;

// The hatch command's origin marker: a point marker at the hatch origin
// while the command prompts. Showing it at another point takes it off the
// old one first; hiding it erases it where it was shown.
void hatch_origin_marker(bool show, point at);
bool hatch_origin_marker_shown();
// After a redraw took the window's picture back to the drawing: the marker
// is drawn again where it was shown (nothing when it is hidden).
void hatch_origin_marker_redraw();

}  // namespace krvn
