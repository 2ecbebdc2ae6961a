// Small operations on single entities that the edit commands, the entity
// properties window, the wall commands and the drawing audit call: the
// rotation and scale held in an entity's matrix, moving a group to the end
// of its layer, and flattening entities to elevation 0.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// Each angle into [0, 2 pi).
void ang3_norm(point& a);
// Each factor whose magnitude is below fuzz becomes 1.0.
void scale3_fix(point& s);
// The matrix becomes rotations about x, y and z by a.x, a.y, a.z, keeping
// its translation; any scaling is dropped. Unchanged when the angles are
// the matrix's own.
void ent_setrotation(EntRecord& e, point a);
// The matrix becomes the scaling by s and the rotations by a (the order by
// the setting "New Scale/Rotation"), keeping its translation.
void ent_setrotscale(EntRecord& e, point s, point a);
// Moves the entity's whole group to the end of its layer's chain, as one
// group, so that it is drawn over the other entities of the layer. False
// when the group cannot be had (locked layer).
bool ent_groupop(EntRecord& e);
// Doors, windows and cut-outs are fitted by the wall objects; the wall
// commands rely only on the result: 0.
int32_t wall_fitopenings_all(const EntRecord& wall);
// Puts the entity at elevation 0 and writes it. line: a 3D line becomes a
// 2D line; slab: polygons and slabs drop to their lowest point.
void ent_flatten(EntRecord& e, bool line, bool slab);
// ent_flatten on every entity of every layer of the active drawing but
// symbol and reference instances.
void ent_flattenall(bool line, bool slab);
// ent_flatten on every entity of every symbol definition of the active
// drawing; each definition is written afterwards.
void sym_flattenall(bool line);
// Every symbol and reference instance inserted at elevation 0.
void inst_zeroinsertion();

}  // namespace krvn
