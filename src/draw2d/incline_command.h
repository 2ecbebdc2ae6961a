// The inclined polygons and slabs (menu 1015): roof-like faces whose first
// edge lies at the Z base and whose opposite side lies at the Z height, or
// at a slope given as rise over run, angle or percentage. Seven shapes
// define the outline by picked points: a parallelogram, a symmetric
// trapezoid, a trapezoid with a free side, a triangle rising to its apex, a
// triangle falling to it, a vertical band, and a triangle through three 3D
// points. The building half is draw2d/incline_builder.h.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "draw2d/incline_builder.h"

namespace krvn {

// The entry state of a shape (3, 6, 9, 13, 16, 19, 25 for shapes 0..6).
int32_t inclpoly_entry_state(int32_t shape);
// Makes a shape current and restarts it at its entry state; nothing when
// it is current already and force is clear.
void inclpoly_shape_set(InclPolyState& s, int32_t shape, bool force);
void inclpoly_guides(const InclPolyState& s, int32_t mode);
void inclpoly_labels();
void inclpoly_key(InclPolyState& s, int32_t key);
void inclpoly_drag(const point& cursor, uint8_t draw);
int32_t inclpoly_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterInclPolyState();

}  // namespace krvn
