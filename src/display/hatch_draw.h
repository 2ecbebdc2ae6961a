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

}  // namespace krvn
