// Moving, rotating, scaling and transforming entities by a 4 x 4 matrix.
//
// Every kind keeps its own representation: plan kinds change their points,
// angles, radii and elevations, kinds placed by a matrix change that matrix,
// and text stays readable where the caller asks for it. What an entity owns
// follows it: polyline vertices and voids, polygon voids, attributes with a
// display position, the attached hatch and the clip box of instances.
//
// An operation either applies whole or not at all. Before anything is
// changed it reads every owned chain it will write; a chain that is damaged
// (an unreadable record, a loop, an end that disagrees with the owner's
// anchor) refuses the operation with message kMsgTransformDamaged, and a
// matrix, vector, angle or factor that is not a finite number refuses it with
// kMsgTransformNotFinite. A refused operation gives false and leaves the
// record and the drawing as they were. A singular matrix is legitimate: it
// flattens.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

// Message numbers (error line).
inline constexpr int32_t kMsgTransformNotFinite = 7990;
inline constexpr int32_t kMsgTransformDamaged = 7991;

// A plan rotation about the vertical axis through centre.
struct RotRecord {
  double cosa;
  double sina;
  point centre;
  double angle;  // radians, counter-clockwise positive
};
RotRecord MakeRotRecord(point centre, double angle);

// The parts of a transformation the plan kinds use: the image of the origin,
// the lengths of the images of the unit axes, and the plan angle of the image
// of the x axis (0 unless the matrix keeps the z axis vertical within 1e-12).
struct MatParts {
  point origin;
  point scales;
  double turn;
};
void mat_decompose(const mat4& M, MatParts& parts);
// Every element a finite number.
bool mat_finite(const mat4& M);

// Moves the entity by v: the record changes in memory, its owned records
// (vertices, voids, attributes, hatch) are written.
bool ent_movein(EntRecord& e, point v, bool hatch);
// Rotates about the vertical axis through r.centre (whose z becomes 0).
bool ent_rotatein(EntRecord& e, RotRecord& r, bool hatch);
// Scales about base by the factors s (x, y, z).
bool ent_scale(EntRecord& e, point base, point s, bool hatch);
// Transforms a kind of the transformable set (ent_transable) by M. update
// writes the record (ent_update) after the kind's change; attribute moves the
// display position of every shown attribute; hatch lets the hatch follow;
// matrix appends M to the matrix of symbol and reference instances; clip
// transforms their clip box; object is handed to the object's own transform.
bool ent_tranmat(EntRecord& e, const mat4& M, bool update, bool attribute, bool hatch, bool matrix, bool clip,
                 bool object);
// Transforms any kind by M. readableTest and keepReadable keep text
// readable; solid is stored in optbytes 3 of solid kinds and instances.
bool ent_tranany(EntRecord& e, const mat4& M, bool readableTest, bool keepReadable, uint8_t solid);
// Transforms a text (7, 15) so that it stays readable under mirroring, its
// text box staying where the transformation puts it.
void ent_trantext(EntRecord& e, const mat4& M, bool keepEnd);
// The same for a turning transformation: the vertical justification is kept.
void ent_trantextb(EntRecord& e, const mat4& M);
// The dimension's placed text (p4, txtangle2) transformed as a text entity,
// kept readable.
void dim_trantext(EntRecord& e, const mat4& M);
// Walls do not move their dependents themselves: 0, nothing changed.
int32_t ObjApplyXformToDependents(const EntRecord& wall, const mat4& M);

// ---- the thin entries of the macro interface ------------------------------------------------

bool ent_move(EntRecord& e, point v);
bool ent_rotate(EntRecord& e, point centre, double angle);
bool ent_enlarge(EntRecord& e, point base, point factors);
// attrs: shown attributes follow; update: the record is written.
bool ent_tran(EntRecord& e, const mat4& M, bool attrs, bool update);
bool ent_tranok(int32_t kind);

}  // namespace krvn
