// Fills of closed entities as the entity dispatcher draws them: which
// entities carry a fill ("KV_FILL", "KV_IMG_1", "KV_IMG_2") and may have one,
// the outline traced into a polygon set in view coordinates, the solid or
// hatch-pattern brush or the image painted into it on the device the
// context draws on, and the record the display list keeps so that a replay
// paints the fill again without tracing. Knock-out areas (an entity's area
// in the background colour) and text masks go through the same routine
// with a fill attribute of their own.
#pragma once

#include <cstdint>

#include "database/attributes.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

class Tgpc_polygon;

// False only for a polygon or slab whose plane is not horizontal.
bool poly_is_plan(const EntRecord& e);

// Circles, arcs, ellipses and polylines; polygons and slabs whose polygon
// lies in a horizontal plane.
bool dl_ent_kind_fill(const EntRecord& e);
// 1 for a "KV_FILL" fill, 2 for an image, 0 for none (or a kind that cannot
// be filled); atr is the attribute found. An image attribute still stored
// with value type 2 is rewritten with type 8 on the way.
int32_t dl_fill_kind(const EntRecord& e, AtrRecord& atr);
bool dl_fill_test(const EntRecord& e, AtrRecord& atr);
bool dl_fill_test2(const EntRecord& e);

// Draws the entity's fill of the kind (1 colour or pattern, 2 image) with
// the fill attribute; true when the entity's own outline is still to be
// drawn. painted (when given) tells whether a fill reached the device.
bool ent_fill_attr_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, int32_t kind,
                        const AtrRecord& atr, bool* painted = nullptr);
// The fill step of draw_ent for a stored entity: the fill the entity
// carries, if any; true when the outline is to be drawn.
bool ent_fill_step(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m);

// The entity's outline, flattened and closed, as contours in the
// context's view coordinates; false for kinds that are not filled. The
// kind routines trace it with the knock-out and fill flags cleared.
bool fill_outline_trace(const PipeCtx& c, const EntRecord& e, const mat4& m, Tgpc_polygon& set);

}  // namespace krvn
