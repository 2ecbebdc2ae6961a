// The single-entity draw and erase entries nearly every command uses: one
// entity through the drawing pipeline into the active window (and its
// display list), and on to the multi-view windows that follow the drawing.
// The redraw of whole drawings is in redraw.h.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

// Draws (1) or erases (0) one entity in the active window (exported).
void ent_draw_dl(const EntRecord& e, int32_t mode, bool list);
// The same keeping the entity listed (the properties window).
void ent_draw_dl_keep(const EntRecord& e, int32_t mode, bool list);
void draw_ent_pipe(PipeCtx& c, const EntRecord& e, int32_t mode, bool list);
// The entity's own coordinates are drawing coordinates (exported).
void ent_draw_2d(const EntRecord& e, int32_t mode);

// Every entity drawn or erased goes on to the multi-view windows that
// follow the drawing.
void mv_draw_ent(const EntRecord& e, int32_t mode, bool list);

}  // namespace krvn
